#pragma once
// The requests to stop that come from outside: the signals SIGTERM (a session logout, a
// service manager, kill), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away),
// and the session manager's end of the session (X11 session management), which reaches the
// application as a Quit event. Left to Qt, that event would first close every window, and a
// note window asks whether to delete its note when it is closed; here it is taken away and
// reported like a signal.
//
// The handler only writes the signal's number into one end of a socket pair (write()
// is safe in a signal handler); a socket notifier on the other end calls onStop from
// the event loop, where the program ends the way its own quit command ends it. So a
// stop never interrupts a save half-way: a save runs without returning to the event
// loop, and the notifier is heard once it is done.
//
// A signal that was ignored when the program started (nohup, a background job of a script)
// stays ignored. Each handler is installed with SA_RESETHAND: a second signal of the same kind, while
// the first is still being handled, ends the process the default way.

#include <QObject>

#include <functional>

class QSocketNotifier;

class StopSignals : public QObject {
public:
    // Installs the handlers; one object at a time. onStop gets the signal's number, 0 for the
    // session manager's Quit.
    explicit StopSignals(std::function<void(int signal)> onStop, QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~StopSignals() override;

    // False when the socket pair or a handler could not be set up (the signals then
    // keep their default action).
    bool active() const { return m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSignals();

    std::function<void(int)> m_onStop;
    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};
