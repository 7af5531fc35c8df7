/*
 * Keeps the text of a note being written in its own file beside the data file and appends that
 * file's path to a list file; a later start takes the list, keeping only paths whose files still
 * exist, removes it, and turns those paths into one message in the resources' language.
 */
#include "notes/UnsavedNotes.h"

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "res/Strings.h"

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

std::string readAll(const std::string& path)
{
    // Binary mode keeps the CR LF line ends and every byte exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

std::string UnsavedNotesListPath(const std::string& dataPath)
{
    return dataPath + ".unsaved";
}

std::string KeepUnsavedNoteText(const std::string& dataPath, const std::string& text, std::time_t now)
{
    const std::string base = dataPath + ".unsaved-" + FileNameTimeStamp(now);
    std::string path;
    // Tries base.txt, then base-2.txt up to base-1000.txt and takes the first free name; when all
    // are taken, path stays empty and nothing is written.
    for (int n = 1; n <= 1000; ++n) {
        const std::string candidate = (n == 1 ? base : base + "-" + std::to_string(n)) + ".txt";
        if (!FileOps::fileExists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.empty() || !WriteFileAtomically(path, text).ok())
        return {};
    const std::string list = UnsavedNotesListPath(dataPath);
    std::string names = FileOps::fileExists(list) ? readAll(list) : std::string();
    // When an existing list's last line lacks its newline, one is added so the new path starts on
    // its own line.
    if (!names.empty() && names.back() != '\n') names += '\n';
    names += path + '\n';
    // Without the list the file is still there; only the next start's word about it is lost.
    (void)WriteFileAtomically(list, names);
    return path;
}

std::vector<std::string> TakeUnsavedNoteFiles(const std::string& dataPath)
{
    const std::string list = UnsavedNotesListPath(dataPath);
    std::vector<std::string> files;
    if (!FileOps::fileExists(list)) return files;
    std::istringstream lines(readAll(list));
    // Empty lines and paths whose files are gone are left out, and the list is then removed, so
    // each kept file is named by one start only.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && FileOps::fileExists(line)) files.push_back(line);
    ::unlink(list.c_str());
    return files;
}

std::string UnsavedNotesMessage(const std::vector<std::string>& files)
{
    const bool one = files.size() == 1;
    std::string text;
    if (IsEnglishResources())
        text = one ? "Sablo was stopped while a note was being written. Its text was kept in:"
                   : "Sablo was stopped while notes were being written. Their texts were kept in:";
    else
        text = one ? "Sablo a été arrêté pendant qu'une note était en cours d'écriture. Son texte a été gardé dans :"
                   : "Sablo a été arrêté pendant que des notes étaient en cours d'écriture. Leurs textes ont été gardés dans :";
    for (const std::string& file : files) text += "\n" + file;
    return text;
}
