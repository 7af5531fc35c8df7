#include "gui/widgets/DialogFrames.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

Qt::WindowFlags DialogWindowFlags(bool caption, bool closeButton)
{
    // CustomizeWindowHint: only the buttons named here. Without it a window manager may add
    // minimise and maximise buttons to a dialog.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (!caption)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint;
    if (closeButton)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

int TitleRoomWidth(const QString& title)
{
    if (title.isEmpty())
        return 0;
    // Window managers draw titles in bold, at 8 to 11 points: the desktop's general font in
    // bold, at 10 points at least, holds them. Beside the title a frame holds its icon and the
    // close button, each about as wide as the title bar is high, and some padding.
    QFont font = QApplication::font();
    if (font.pointSizeF() < 10)
        font.setPointSizeF(10);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 10;
    return metrics.horizontalAdvance(title) + 3 * bar + 24;
}

QWidget* TopmostWindowShown(const QWidget* except)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == except || !w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen) ||
            w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        // A note put behind by its hide button changed its native window only.
        const Qt::WindowFlags flags = w->windowHandle() ? w->windowHandle()->flags() : w->windowFlags();
        if (flags.testFlag(Qt::WindowStaysOnTopHint))
            return w;
    }
    return nullptr;
}

namespace {

class DialogWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // A dialog's show is seen before its window is mapped: the window manager learns
            // the new state with the window.
            if (!event->spontaneous())
                comeAboveTopmostWindows(qobject_cast<QDialog*>(watched));
            break;
        case QEvent::WindowStateChange:
            if (auto* dialog = qobject_cast<QDialog*>(watched);
                dialog && dialog->isWindow() && (dialog->windowState() & Qt::WindowMinimized)) {
                // Asked from inside the change: put back once it is over.
                QPointer<QDialog> alive(dialog);
                QMetaObject::invokeMethod(dialog, [alive] {
                    if (!alive || !(alive->windowState() & Qt::WindowMinimized))
                        return;
                    alive->setWindowState(alive->windowState() & ~Qt::WindowMinimized);
                    alive->show();
                    alive->raise();
                    alive->activateWindow();
                }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void comeAboveTopmostWindows(QDialog* dialog)
    {
        QWindow* native = dialog ? dialog->windowHandle() : nullptr;
        if (!native || !dialog->isWindow() || !TopmostWindowShown(dialog))
            return;
        // The native window takes the flag in place; a change of the widget's flags would hide
        // it again.
        native->setFlag(Qt::WindowStaysOnTopHint, true);
        dialog->raise();
        dialog->activateWindow();
    }
};

} // namespace

void ManageDialogWindows(QObject* owner)
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(new DialogWindows(owner));
}
