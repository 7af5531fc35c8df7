#include "gui/properties/CPreviewWnd.h"

#include "alarm/Chime.h"
#include "core/Globals.h"
#include "gui/widgets/Icons.h"

#include <QCloseEvent>
#include <QPainter>
#include <QTimerEvent>

CPreviewWnd::CPreviewWnd(QWidget* parent) : QWidget(parent), m_icon(IconFixed)
{
    // The pane is repainted whole at every step: no background flash between steps.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPreviewWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frame = 2;
    // A Qt timer cannot fail to start the way a system timer can, so there is no failure
    // to report here.
    m_timer.start(kTickMs, this);
}

void CPreviewWnd::hideEvent(QHideEvent* event)
{
    // Nothing to animate while the pane is not seen; showing it again restarts the cycle.
    m_timer.stop();
    QWidget::hideEvent(event);
}

void CPreviewWnd::closeEvent(QCloseEvent* event)
{
    m_timer.stop();
    QWidget::closeEvent(event);
}

void CPreviewWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QWidget::timerEvent(event);
}

void CPreviewWnd::OnTimer()
{
    m_icon = NextPreviewIcon(m_frame);
    repaint();
}

void CPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The parent's dialog background, so that the pane sits in the sheet without a frame.
    const QWidget* source = parentWidget() ? parentWidget() : this;
    painter.fillRect(rect(), source->palette().brush(QPalette::Window));
    SabloIcon(m_icon).paint(&painter, QRect(10, 70, kIconSize, kIconSize));
    SabloIcon(SonnerieHeure != 0 ? IconChimeOn : IconChimeOff)
        .paint(&painter, QRect(15, 20, kIconSize, kIconSize));
}
