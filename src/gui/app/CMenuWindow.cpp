#include "gui/app/CMenuWindow.h"

#include "gui/widgets/AccessibleNames.h"
#include "gui/widgets/Icons.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMainMenu = 135;
constexpr int kAppIcon = 128;
constexpr int kNewNote = 32775; // the menu's default item

// The items of the menu's popup: the tray shows that popup.
const std::vector<MenuItem>* MainMenuItems()
{
    const MenuTemplate* menu = FindMenu(kMainMenu);
    if (!menu)
        return nullptr;
    for (const MenuItem& item : menu->items)
        if (item.popup)
            return &item.children;
    return nullptr;
}

} // namespace

CMenuWindow::CMenuWindow(std::function<void(int)> onCommand, QWidget* parent)
    : QDialog(parent), m_onCommand(std::move(onCommand))
{
    // A window of its own on the desktop (task bar, minimise), not a dialog of another one.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Sablo"));
    setWindowIcon(SabloIcon(kAppIcon));

    // Its lines between the groups of commands are read as the menu's separators.
    InstallAccessibleLines();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (const std::vector<MenuItem>* items = MainMenuItems()) {
        for (const MenuItem& item : *items) {
            if (item.separator) {
                auto* rule = new QFrame(this);
                rule->setFrameShape(QFrame::HLine);
                rule->setFrameShadow(QFrame::Sunken);
                layout->addWidget(rule);
                continue;
            }
            if (item.popup || item.id == 0)
                continue;
            auto* button = new QPushButton(this);
            button->setProperty("controlId", item.id); // as the controls of the resource dialogs
            button->setEnabled(!item.grayed);
            const int id = item.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (m_onCommand)
                    m_onCommand(id);
            });
            m_buttons[id] = button;
            setCommandText(id, QString::fromStdString(item.caption));
            layout->addWidget(button);
        }
    }
    if (QPushButton* newNote = button(kNewNote))
        newNote->setDefault(true); // Enter, as the menu's default item
}

QPushButton* CMenuWindow::button(int commandId) const
{
    const auto it = m_buttons.find(commandId);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CMenuWindow::setCommandText(int commandId, const QString& text)
{
    // The hint after the tab names a tray gesture, which means nothing here.
    if (QPushButton* b = button(commandId))
        b->setText(text.section(QLatin1Char('\t'), 0, 0));
}

std::string CMenuWindow::NoTrayMessage()
{
    if (IsEnglishResources())
        return "No notification area (tray) runs on this desktop: Sablo's icon cannot show.\n\n"
               "Its commands are in the \"Sablo\" window. Once closed, it comes back when you start "
               "Sablo again. The icon takes its place as soon as a notification area starts.\n\n"
               "Notes ring at their time as usual.";
    return "Aucune zone de notification n'est ouverte sur ce bureau : l'icône de Sablo ne peut pas "
           "s'afficher.\n\n"
           "Ses commandes sont dans la fenêtre «\u00A0Sablo\u00A0». Fermée, elle revient quand vous "
           "lancez Sablo de nouveau. L'icône prendra sa place dès qu'une zone de notification "
           "s'ouvrira.\n\n"
           "Les notes sonnent à leur heure comme d'habitude.";
}
