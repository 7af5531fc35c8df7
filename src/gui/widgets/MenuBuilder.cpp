/*
 * Turns menu templates into QMenu trees and finds command actions in them again by the int command
 * id stored in each action's data. Fill walks the template items recursively, so BuildMenu and
 * BuildPopupMenu build the same structure. The lookup helpers search submenus depth first and stop
 * at the first match.
 */
#include "gui/widgets/MenuBuilder.h"

#include <QAction>
#include <QMenu>

namespace {

// Separators and popups get no data, so FindMenuCommand can match only plain command items.
void Fill(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        const QString caption = QString::fromStdString(item.caption);
        if (item.separator) {
            menu->addSeparator();
        } else if (item.popup) {
            QMenu* sub = menu->addMenu(caption);
            Fill(sub, item.children);
        } else {
            QAction* action = menu->addAction(caption);
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            // Only checked items become checkable; an unchecked item stays a plain action.
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

}   // namespace

QMenu* BuildMenu(const MenuTemplate& menu, QWidget* parent)
{
    auto* m = new QMenu(parent);
    Fill(m, menu.items);
    return m;
}

QMenu* BuildPopupMenu(const MenuTemplate& menu, int index, QWidget* parent)
{
    int seen = 0;
    for (const MenuItem& item : menu.items) {
        if (!item.popup)
            continue;
        // index counts popups only: for the items command, popup A, popup B, index 1 gives B.
        if (seen++ == index) {
            auto* m = new QMenu(QString::fromStdString(item.caption), parent);
            Fill(m, item.children);
            return m;
        }
    }
    return nullptr;
}

QAction* FindMenuCommand(const QMenu* menu, int commandId)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        // A submenu is searched before its later siblings, so with a duplicate id the first one in
        // menu order wins.
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindMenuCommand(sub, commandId))
                return found;
        } else if (!action->isSeparator() && action->data().typeId() == QMetaType::Int &&
                   action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

bool SetMenuItemText(QMenu* menu, int commandId, const QString& text)
{
    QAction* action = FindMenuCommand(menu, commandId);
    if (!action)
        return false;
    action->setText(text);
    return true;
}

bool SetDefaultMenuItem(QMenu* menu, int commandId)
{
    QAction* action = FindMenuCommand(menu, commandId);
    if (!action)
        return false;
    QFont font = action->font();
    font.setBold(true);
    action->setFont(font);
    // The found action may sit in a submenu, so the default goes to the QMenu that parents it;
    // otherwise to menu.
    if (auto* owner = qobject_cast<QMenu*>(action->parent()))
        owner->setDefaultAction(action);
    else
        menu->setDefaultAction(action);
    return true;
}
