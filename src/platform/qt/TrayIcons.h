#pragma once
// The program's icons by resource id, for the tray. The picture set lives in res/Icons.h; until
// that header is part of the build, TrayIcons.cpp supplies plain coloured squares.

#if __has_include("res/Icons.h")
#include "res/Icons.h"
#else
#include <QIcon>
QIcon SabloIcon(int id);
#endif
