#include "gui/properties/CPreviewWnd.h"

#include "alarm/Chime.h"
#include "core/Globals.h"
#include "gui/widgets/Icons.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QPainter>

#include <utility>

CPreviewWnd::CPreviewWnd(Platform& platform, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_icon(IconFixed)
{
    // The pane is repainted whole at every step: no background flash between steps.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPreviewWnd::~CPreviewWnd()
{
    stopTimer();
}

void CPreviewWnd::stopTimer()
{
    if (m_timer)
        m_platform.killTimer(std::exchange(m_timer, 0));
}

void CPreviewWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frame = 2;
    // Without a timer the pane simply stays still: nothing to tell the user.
    stopTimer();
    m_timer = m_platform.setTimer(kTickMs, [this] { OnTimer(); });
}

void CPreviewWnd::hideEvent(QHideEvent* event)
{
    // Nothing to animate while the pane is not seen; showing it again restarts the cycle.
    stopTimer();
    QWidget::hideEvent(event);
}

void CPreviewWnd::closeEvent(QCloseEvent* event)
{
    stopTimer();
    QWidget::closeEvent(event);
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
