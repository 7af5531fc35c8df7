#pragma once
// What every dialog and message box of the program asks of the window manager: the buttons a
// dialog has (close, never minimise or maximise), room for its whole title, and a place above a
// window kept on top (a note, the converter) that is on screen when it opens, with the keyboard.

#include <QString>
#include <Qt>

class QObject;
class QWidget;

// The frame's flags of a dialog: a title bar (or no frame at all) and, when asked, a close
// button; never the minimise and maximise buttons.
Qt::WindowFlags DialogWindowFlags(bool caption, bool closeButton);

// The width a window needs for the window manager to show its title whole: the title in a bold
// title font at least as large as the desktop's own, and room beside it for the frame's icon and
// close button. 0 for an empty title.
int TitleRoomWidth(const QString& title);

// A visible window kept above the others, other than except; null when there is none.
QWidget* TopmostWindowShown(const QWidget* except);

// From now on until owner goes, for every dialog and message box of the program:
// - one that opens while a window kept on top is on screen is kept on top as well, so that it
//   comes above that window (the newest of a band is its highest), and it takes the keyboard;
//   a dialog opened over ordinary windows is left as it is;
// - one that the window manager minimises comes back at once. Dialogs ask for no minimise
//   button, but some window managers give every window one, and a minimised dialog of a
//   program that lives in the tray, with no task bar entry, could not be found again while
//   its modal loop holds the program.
void ManageDialogWindows(QObject* owner);
