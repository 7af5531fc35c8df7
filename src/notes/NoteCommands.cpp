#include "notes/NoteCommands.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "res/Strings.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

void HandOverNote(const CAlarm& note)
{
    g_currentNote = CurrentNote{note.m_text, note.m_alarm, note.m_key, note.m_rect, note.type(), note.count()};
}

std::string NoteKeyFromTime(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, "%y%m%d%H%M%S", &local);
    return std::string(buffer, n);
}

std::string FreeNoteKey(const NotesMap& map, std::time_t now)
{
    // Each taken key moves the candidate on by one second; the map is finite,
    // so this ends after at most map.size() + 1 steps.
    for (std::time_t t = now;; ++t) {
        std::string key = NoteKeyFromTime(t);
        if (!map.find(key))
            return key;
    }
}

std::string NotesDataPath(const Platform& platform)
{
    return ComputeDataPaths(platform, SharedDataLocation(platform)).data;
}

bool DataFileWritable(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return false;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    if (errno != ENOENT)
        return false;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                                         : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void ShowDiskProblem(Platform& platform, QObject* owner)
{
    platform.messageBox("Pb on disk ?", "Sablo", MB_OK, owner);
}

bool StoreNote(Platform& platform, NotesMap& map, const CAlarm& note, QObject* owner)
{
    NoteChange change;
    change.kind = NoteChange::Store;
    change.note = note;
    const std::string path = NotesDataPath(platform);
    const NotesTransactionResult result = ChangeNotesFile(map, path, change);
    if (result.ok())
        return true;
    ShowTransactionProblem(platform, result, path, owner);
    return false;
}

bool DeleteNote(Platform& platform, NotesMap& map, const std::string& key)
{
    NoteChange change;
    change.kind = NoteChange::Remove;
    change.key = key;
    change.mode = OpenMode::ExistingOnly;
    const std::string path = NotesDataPath(platform);
    const NotesTransactionResult result = ChangeNotesFile(map, path, change);
    if (result.status == NotesTransactionResult::Missing || result.status == NotesTransactionResult::LockTimeout ||
        result.status == NotesTransactionResult::CannotRead)
        ShowTransactionProblem(platform, result, path, nullptr);
    return result.ok();
}

void ShowTransactionProblem(Platform& platform, const NotesTransactionResult& result, const std::string& path,
                            QObject* owner)
{
    if (result.status == NotesTransactionResult::LockTimeout) {
        const std::string text = IsEnglishResources()
            ? "The notes file " + path + " is in use by another program.\nNothing was saved: try again in a moment."
            : "Le fichier des notes " + path + " est utilisé par un autre programme.\n"
              "Rien n'a été enregistré : réessayez dans un instant.";
        platform.messageBox(text, "Sablo", MB_OK | MB_ICONEXCLAMATION, owner);
    } else if (result.status == NotesTransactionResult::CannotRead) {
        platform.messageBox(LoadErrorMessage(result.load, path), "Sablo", MB_OK | MB_ICONSTOP, owner);
    } else {
        ShowDiskProblem(platform, owner);
    }
}
