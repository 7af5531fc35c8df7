#pragma once
// The window that stands for the tray icon while no tray runs (a desktop without a
// notification area, or a panel that has not started yet): the commands of the main menu
// (menu 135) as buttons, in the menu's order and groups. Closing it (or Escape) leaves Sablo
// running; starting Sablo again shows it again. Once the icon docks in a tray that started,
// the main dialog hides it.

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class QPushButton;

class CMenuWindow : public QDialog {
    Q_OBJECT
public:
    // A click on a button runs onCommand with the menu item's command id.
    explicit CMenuWindow(std::function<void(int commandId)> onCommand, QWidget* parent = nullptr);

    // The button of a command of the menu; null when the menu has no such item.
    QPushButton* button(int commandId) const;
    // A button's caption, as the menu item's ("&" marks the mnemonic, a "\t" hint is left out).
    void setCommandText(int commandId, const QString& text);

    // What Sablo says, once, when it starts with no tray, in the language of the resources.
    static std::string NoTrayMessage();

private:
    std::function<void(int)> m_onCommand;
    std::map<int, QPushButton*> m_buttons;
};
