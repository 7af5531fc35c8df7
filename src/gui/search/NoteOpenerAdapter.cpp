// TO BE REPLACED together with NoteOpenerAdapter.h (see there).
#include "gui/search/NoteOpenerAdapter.h"

#include "core/Globals.h"
#include "notes/NoteCommands.h"

int RunNoteWindow(Platform& platform, NotesMap& notes, NoteWindowMode mode, const CAlarm* note, QWidget* parent)
{
    const bool viewMode = g_viewMode, openExisting = g_openExisting, trayEnabled = g_trayEnabled;
    g_viewMode = mode == NoteWindowMode::View;
    // An Edit or View call with a null note opens empty, as New does; a note is handed over only
    // when one is given.
    g_openExisting = mode != NoteWindowMode::New && note;
    if (g_openExisting)
        HandOverNote(*note);
    const int result = RunNoteWindow(platform, notes, parent);
    // The flags go back once the modal window returns, including g_trayEnabled, so the window's
    // changes to it do not reach the caller.
    g_viewMode = viewMode;
    g_openExisting = openExisting;
    g_trayEnabled = trayEnabled;
    return result;
}
