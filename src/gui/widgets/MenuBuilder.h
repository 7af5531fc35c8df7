#pragma once
// Menus from menu templates. Each command action carries its command id as
// QAction::data() (an int); "&" marks the mnemonic and the text after "\t" is
// shown in the shortcut column.

#include "res/ResourceScript.h"

#include <QString>

class QAction;
class QMenu;
class QWidget;

// A menu holding the template's top-level items (popups become submenus).
QMenu* BuildMenu(const MenuTemplate& menu, QWidget* parent = nullptr);
// The template's index-th top-level popup as a menu of its own; null when missing.
QMenu* BuildPopupMenu(const MenuTemplate& menu, int index, QWidget* parent = nullptr);

// The action of a command, searched through submenus; null when absent.
QAction* FindMenuCommand(const QMenu* menu, int commandId);
bool SetMenuItemText(QMenu* menu, int commandId, const QString& text);
// Shows the item in bold as the menu's default item; false when absent.
bool SetDefaultMenuItem(QMenu* menu, int commandId);
