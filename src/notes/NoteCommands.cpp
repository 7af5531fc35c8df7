/*
 * Turns the note window's Save and close into changes of the notes map and the data file.
 * StoreNote and DeleteNote each work out the data path afresh and stop at once when that path is
 * the one marked unwritable. Otherwise they pass a single NoteChange to ChangeNotesFile. On
 * success the notes-changed hook runs; on failure ShowTransactionProblem picks the message. The
 * unwritable mark and the hook are file-level state shared by every call, and
 * DataFolderProblemAtStart only probes a write, leaving the map alone.
 */
#include "notes/NoteCommands.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <cerrno>
#include <filesystem>
#include <optional>

void HandOverNote(const CAlarm& note)
{
    // A whole new CurrentNote is assigned, so no field of a note handed over earlier lingers.
    g_currentNote = CurrentNote{note.m_text, note.m_alarm, note.m_key, note.m_rect, note.type(), note.count()};
}

std::string NoteKeyFromTime(std::time_t t)
{
    std::tm local{};
    // Local time, so the same instant gives a different key under a different time zone.
    localtime_r(&t, &local);
    char buffer[32];
    // Two digits each for year, month, day, hour, minute and second: 12 characters, well inside
    // the buffer; n is 0 only when strftime fails, giving an empty key.
    const size_t n = std::strftime(buffer, sizeof buffer, "%y%m%d%H%M%S", &local);
    return std::string(buffer, n);
}

std::string FreeNoteKey(const NotesMap& map, std::time_t now)
{
    // Each taken key moves the candidate on by one second; the map is finite,
    // so this ends after at most map.size() + 1 steps.
    for (std::time_t t = now;; ++t) {
        std::string key = NoteKeyFromTime(t);
        // find returns a pointer to the stored note; null means the key is free.
        if (!map.find(key))
            return key;
    }
}

std::string NotesDataPath(const Platform& platform)
{
    // SharedDataLocation is read again on every call, so a change of the shared setting applies
    // from the next save or delete on.
    return ComputeDataPaths(platform, SharedDataLocation(platform)).data;
}

namespace {

std::string WriteProblem(const std::string& path, bool createFolder)
{
    std::string refused;
    // createFolder is passed through to the probe; refused receives the path that refused the
    // write, and the message names it.
    const WriteResult probe = ProbeFileWrite(path, &refused, createFolder);
    return probe.ok() ? std::string() : FileErrorMessage(probe.error, refused, probe.detail);
}

} // namespace

std::string DataFileWriteProblem(const std::string& path)
{
    // The folder is never made from here: only DataFolderProblemAtStart may ask the probe to make
    // it.
    return WriteProblem(path, false);
}

std::string DataFolderProblemAtStart(const Platform& platform)
{
    const bool shared = SharedDataLocation(platform);
    const std::string path = ComputeDataPaths(platform, shared).data;
    // A file already marked unwritable had its reason given when it failed to load, so nothing is
    // added here.
    if (path == UnwritableDataFile())
        return {};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    // The error_code form of exists: an unreachable folder makes it return false instead of
    // throwing, and is passed over the same way.
    if (shared && !std::filesystem::exists(folder, ec))
        return {};
    // An installed program makes its data folder at start: one it could not make says why.
    const bool made = !shared && !InstalledShareDir(platform.programPath()).empty();
    // made is true only for a private data location of an installed program, so only then may the
    // probe create the missing folder.
    const std::string reason = WriteProblem(path, made);
    if (reason.empty())
        return {};
    // The message language follows the resources, like every other message in this file.
    if (IsEnglishResources())
        return "Notes cannot be saved in the folder " + folder + ":\n" + reason +
               "\nUntil this is mended, a note you save stays in its window.";
    return "Les notes ne pourront pas être enregistrées dans le dossier " + folder + " :\n" + reason +
           "\nJusqu'à ce que ce soit réparé, une note que vous enregistrez reste dans sa fenêtre.";
}

namespace {

// Empty means no file is marked, so no path is ever refused while it stays empty.
std::string s_unwritableDataFile;

// The refusal of a write to the data file marked unwritable, shown; true when refused.
bool RefuseUnwritable(Platform& platform, const std::string& path, QObject* owner)
{
    // Only an exact string match with the marked path refuses; a path spelled differently for the
    // same file is not caught.
    if (s_unwritableDataFile.empty() || path != s_unwritableDataFile)
        return false;
    ShowDiskProblem(platform, owner, UnwritableDataFileMessage(path));
    return true;
}

} // namespace

void MarkDataFileUnwritable(const std::string& path) { s_unwritableDataFile = path; }
const std::string& UnwritableDataFile() { return s_unwritableDataFile; }
void ClearUnwritableDataFile() { s_unwritableDataFile.clear(); }

std::string UnwritableDataFileMessage(const std::string& path)
{
    if (IsEnglishResources())
        return "The notes file " + path + " did not load whole and no copy of it could be kept: "
               "it may still hold notes that could not be read, so Sablo does not write it until "
               "the program ends. Copy or repair this file, then start Sablo again.";
    return "Le fichier de notes " + path + " n'a pas pu être lu en entier et aucune copie n'a pu en "
           "être gardée : il peut contenir encore des notes illisibles, aussi Sablo ne l'écrit plus "
           "jusqu'à la fin du programme. Copiez ou réparez ce fichier, puis relancez Sablo.";
}

void ShowDiskProblem(Platform& platform, QObject* owner, const std::string& reason)
{
    // With an empty reason the box shows just the title line.
    platform.messageBox(reason.empty() ? "Pb on disk ?" : "Pb on disk ?\n\n" + reason, "Sablo", MB_OK, owner);
}

namespace {
std::function<void()>& NotesChangedHook()
{
    // A function-local static, so the hook exists before any caller sets it, whatever the order of
    // static initialisation.
    static std::function<void()> hook;
    return hook;
}
void TellNotesChanged()
{
    // An empty std::function is skipped, since calling one throws std::bad_function_call.
    if (NotesChangedHook())
        NotesChangedHook()();
}
} // namespace

void SetNotesChangedHook(std::function<void()> hook)
{
    NotesChangedHook() = std::move(hook);
}

bool StoreNote(Platform& platform, NotesMap& map, const CAlarm& note, QObject* owner)
{
    const std::string path = NotesDataPath(platform);
    // The refusal comes before ChangeNotesFile, so a marked file is never even opened.
    if (RefuseUnwritable(platform, path, owner))
        return false;
    NoteChange change;
    change.kind = NoteChange::Store;
    change.note = note;
    // On a write failure the transaction takes the change back: map and file agree.
    const NotesTransactionResult result = ChangeNotesFile(map, path, change);
    if (result.ok()) {
        // The hook runs only after the file was written; a failed save never triggers it.
        TellNotesChanged();
        return true;
    }
    ShowTransactionProblem(platform, result, path, owner);
    return false;
}

bool DeleteNote(Platform& platform, NotesMap& map, const std::string& key, QObject* owner)
{
    const std::string path = NotesDataPath(platform);
    if (RefuseUnwritable(platform, path, owner))
        return false;
    std::optional<CAlarm> removed;
    // A copy of the note is kept before the transaction so that it can be put back if the write
    // fails; an empty key is never looked up.
    if (const CAlarm* old = key.empty() ? nullptr : map.find(key))
        removed = *old;
    NoteChange change;
    change.kind = NoteChange::Remove;
    change.key = key;
    // A missing file is not made again here: the note stays until it can be deleted.
    change.mode = OpenMode::ExistingOnly;
    const NotesTransactionResult result = ChangeNotesFile(map, path, change);
    if (result.ok()) {
        TellNotesChanged();
        return true;
    }
    // The file still holds the note: so does the map.
    if (removed && !map.find(key))
        map[key] = *removed;
    ShowTransactionProblem(platform, result, path, owner);
    return false;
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
    } else if (result.status == NotesTransactionResult::WriteFailed) {
        ShowDiskProblem(platform, owner, WriteErrorMessage(result.write, path));
    } else if (result.status == NotesTransactionResult::Missing) {
        // Missing carries no WriteResult of its own: one is made with ENOENT so that the message
        // reads as a file that cannot be opened because it does not exist.
        WriteResult missing;
        missing.status = WriteResult::CannotOpen;
        missing.error = ENOENT;
        ShowDiskProblem(platform, owner, WriteErrorMessage(missing, path));
    } else {
        // Any other status shows the transaction's own detail text.
        ShowDiskProblem(platform, owner, result.detail);
    }
}
