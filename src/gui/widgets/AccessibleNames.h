#pragma once
// The names a screen reader says for the controls of a window.

#include <QString>

class QWidget;

// The words of a caption: without the "&" of its mnemonic ("&&" stays one "&") and without what
// follows a tab (the key shown beside a menu item).
QString AccessibleText(const QString& caption);

// Names a control and the parts of it that take the focus: the box and the field of a date
// picker, the text field inside a date or time field, the grid of a month calendar.
void SetAccessibleName(QWidget* control, const QString& name);

// Makes a line drawn between controls (a frame shaped as a horizontal or vertical line) a
// separator for screen readers, which otherwise call it a frame, as they call a window. Done
// once for the process.
void InstallAccessibleLines();
