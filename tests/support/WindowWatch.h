#pragma once
// Window tests that open modal windows: a watch acts on every dialog that shows after it was
// made, while the event loops run (the modal loops of the windows themselves included), in the order they
// show, and closes the dialog (reject, as Escape) when the action left it open.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class WindowWatch {
public:
    using Act = std::function<void(QDialog*)>;

    explicit WindowWatch(Act act = {}) : m_act(std::move(act))
    {
        // The windows already on screen are not the ones to watch for.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                m_open.push_back(dialog);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    // The class names of the dialogs seen, in order ("CNote", "QMessageBox", ...).
    std::vector<std::string> seen;

private:
    void poll()
    {
        // Windows closed since the last look may show again (or their address be reused).
        m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                    [](const QPointer<QDialog>& d) { return !d || !d->isVisible(); }),
                     m_open.end());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible() || dialog->testAttribute(Qt::WA_DontShowOnScreen) ||
                std::find(m_open.begin(), m_open.end(), dialog) != m_open.end())
                continue;
            m_open.push_back(dialog);
            seen.push_back(dialog->metaObject()->className());
            QPointer<QDialog> alive(dialog);
            // An action may open a window of its own, modally: the watch acts on it from
            // that window's loop, before the action goes on.
            if (m_act)
                m_act(dialog);
            if (alive && alive->isVisible())
                alive->reject();
            return; // one at a time: the next look sees what this one left
        }
    }

    Act m_act;
    QTimer m_timer;
    std::vector<QPointer<QDialog>> m_open;
};
