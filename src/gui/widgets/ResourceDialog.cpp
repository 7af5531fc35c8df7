#include "gui/widgets/ResourceDialog.h"

#include "gui/widgets/DialogFrames.h"
#include "notes/NotePlacement.h"
#include "res/ResourceModule.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <vector>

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
    fitTitle();
}

void ResourceDialog::fitTitle()
{
    // A narrow dialog would have its title cut by the window manager: it widens, its controls
    // keeping their places in the middle of the room.
    if (!m_builder.dialogTemplate().hasStyle("caption"))
        return;
    const int need = TitleRoomWidth(windowTitle());
    const int extra = need - width();
    if (extra <= 0)
        return;
    if (m_builder.dialogTemplate().hasStyle("resizable")) {
        setMinimumWidth(need);
        resize(need, height());
        return;
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->x() + extra / 2, child->y());
    setFixedSize(need, height());
}

void ResourceDialog::setSavedPlace(const QRect& frame)
{
    if (frame.width() <= 0 || frame.height() <= 0) {
        m_place = QRect();
        return;
    }
    std::vector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    m_place = PlaceOnScreens(frame, screens);
    applySavedPlace();
}

void ResourceDialog::applySavedPlace()
{
    // Until the window manager has framed the window its borders are unknown: the inside
    // takes the whole size, and the place is given again once they are known. Without a
    // window manager (no frame ever comes) the first time is the only one.
    if (m_placing)
        return; // the move or the resize below sent an event that comes back here
    m_placing = true;
    const QRect place = m_place;
    const QSize extra = frameGeometry().size() - size();
    if (extra != QSize(0, 0) || testAttribute(Qt::WA_DontShowOnScreen) || (windowFlags() & Qt::FramelessWindowHint))
        m_place = QRect();
    move(place.topLeft());
    resize(std::max(1, place.width() - extra.width()), std::max(1, place.height() - extra.height()));
    m_placing = false;
}

bool ResourceDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        // The first of these after the window manager framed the window gives the saved
        // place again, the frame now counted.
        if (!m_place.isNull() && isVisible() && frameGeometry().size() != size())
            applySavedPlace();
        break;
    case QEvent::Hide:
        m_place = QRect();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void ResourceDialog::showEvent(QShowEvent* event)
{
    if (!m_place.isNull() && isWindow()) {
        applySavedPlace();
    } else if (!event->spontaneous() && m_builder.dialogTemplate().hasStyle("center") && isWindow()) {
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}
