#include "platform/qt/StopSignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the notifier.
int s_pipe[2] = {-1, -1};
struct sigaction s_previous[std::size(kSignals)];

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds a request to stop: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[0], &number, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(std::function<void(int)> onStop, QObject* parent)
    : QObject(parent), m_onStop(std::move(onStop))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (s_pipe[0] >= 0) return; // another object has the signals
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0) {
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSignals(); });

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a save that a signal interrupts goes on as if nothing happened.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    m_active = true;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i], nullptr, &s_previous[i]) != 0) {
            m_active = false;
            continue;
        }
        // A signal ignored by whoever started the program (nohup, a background job of a
        // script) stays ignored.
        if (s_previous[i].sa_handler == SIG_IGN) continue;
        if (::sigaction(kSignals[i], &action, nullptr) != 0) m_active = false;
    }
}

StopSignals::~StopSignals()
{
    if (!m_notifier) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &s_previous[i], nullptr);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

bool StopSignals::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
        return false;
    if (m_onStop) m_onStop(0);
    return true;
}

void StopSignals::readSignals()
{
    unsigned char numbers[16];
    const ssize_t n = ::read(s_pipe[1], numbers, sizeof numbers);
    if (n <= 0) return;
    // One stop is enough, however many signals came.
    if (m_onStop) m_onStop(numbers[0]);
}
