#include "gui/widgets/ResourceDialog.h"

#include "res/ResourceModule.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace {

DialogTemplate TemplateOrEmpty(int id)
{
    if (const DialogTemplate* t = FindDialog(id))
        return *t;
    DialogTemplate empty;
    empty.id = id;
    empty.cx = 100;
    empty.cy = 50;
    empty.styles = {"popup", "caption", "sysmenu"};
    return empty;
}

}   // namespace

ResourceDialog::ResourceDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_builder(TemplateOrEmpty(templateId)), m_hasTemplate(FindDialog(templateId) != nullptr)
{
    build();
}

ResourceDialog::ResourceDialog(const DialogTemplate& dialog, QWidget* parent, std::optional<DialogBaseUnits> base)
    : QDialog(parent), m_builder(base ? DialogBuilder(dialog, *base) : DialogBuilder(dialog)), m_hasTemplate(true)
{
    build();
}

void ResourceDialog::build()
{
    m_builder.applyFrame(this);
    m_controls = m_builder.buildControls(this);
}

void ResourceDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && m_builder.dialogTemplate().hasStyle("center") && isWindow()) {
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}
