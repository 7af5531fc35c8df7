#include "gui/note/RunNoteWindow.h"

#include "core/Globals.h"
#include "gui/note/CNote.h"
#include "notes/NoteCommands.h"

std::function<void()> g_refillNotesList;

namespace {

// Note windows running, nested ones included.
int s_running = 0;

// What a note window changes in the process-wide state, taken when it opens and put
// back when it closes.
struct SharedState {
    CurrentNote currentNote = g_currentNote;
    bool viewMode = g_viewMode;
    bool openExisting = g_openExisting;
    bool trayEnabled = g_trayEnabled;
    bool noteWindowOpen = g_noteWindowOpen;
    bool noteVisible = g_noteVisible;
    bool repeatArmed = g_repeatArmed;
    std::string musicPath = g_musicPath;

    void restore(bool underAnother) const
    {
        g_currentNote = currentNote;
        g_viewMode = viewMode;
        g_openExisting = openExisting;
        g_trayEnabled = trayEnabled;
        g_noteWindowOpen = noteWindowOpen;
        g_noteVisible = noteVisible;
        // The window's destroy stops the repetition; the repetition of a window still
        // on screen under it goes on.
        if (underAnother)
            g_repeatArmed = repeatArmed;
        g_musicPath = musicPath;
    }
};

} // namespace

int RunNoteWindow(Platform& platform, NotesMap& notes, NoteWindowMode mode, const CAlarm* note, QWidget* parent)
{
    const SharedState found;
    if (mode != NoteWindowMode::New && note) {
        HandOverNote(*note);
        g_openExisting = true;
        g_viewMode = mode == NoteWindowMode::View;
    } else {
        g_currentNote = CurrentNote{};
        g_openExisting = false;
        g_viewMode = false;
    }
    int result = 0;
    const bool underAnother = s_running > 0;
    ++s_running;
    {
        CNote window(platform, notes, parent);
        g_trayEnabled = false;
        g_noteWindowOpen = true;
        g_noteVisible = true;
        result = window.exec();
    }
    --s_running;
    found.restore(underAnother);
    if (g_listOpen && g_listWindow && g_refillNotesList)
        g_refillNotesList();
    return result;
}
