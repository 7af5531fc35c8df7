#pragma once
// The program's pictures: icons by resource id, button bitmaps by name.

#include <QIcon>
#include <QPixmap>
#include <QString>

// Icon 128, 154, 158, 159, 168, 195, 196, 198, 208, 283; a null icon for any other id.
QIcon SabloIcon(int id);
// A button bitmap such as "SAVEU" (name in capitals + U, D, F or X) at its own
// size; a null pixmap when there is no such bitmap.
QPixmap SabloBitmap(const QString& name);
