#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectMs = 1000;
constexpr int kRetryMs = 50;
constexpr int kWaitForFirstMs = 2000;
const char kStartMessage[] = "start\n";

QString SocketPath(const std::string& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QString::fromStdString(name));
    return QString::fromStdString(name);   // QLocalServer puts it in the temporary folder
}

// Only a listener of this same user counts: another account's socket of the same name
// must neither receive our starts nor keep us from starting.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

}   // namespace

SingleInstance::SingleInstance(const std::string& name, QObject* parent)
    : QObject(parent), m_path(SocketPath(name))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server) m_server->close();
}

QString SingleInstance::lockPath() const
{
    return m_path.startsWith('/') ? m_path + ".lock" : QDir::temp().filePath(m_path + ".lock");
}

bool SingleInstance::tellRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectMs) || !PeerIsThisUser(socket)) return false;
    socket.write(kStartMessage);
    const bool sent = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return sent;
}

SingleInstance::Result SingleInstance::start(std::function<void()> onStart)
{
    // The lock decides who is first, also for two starts at the same moment (the socket
    // alone cannot: listening replaces a socket file of the same name). A lock whose
    // process has ended is taken over.
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0);   // stale only when its process has ended, however long it ran
    if (!m_lock->tryLock(0)) {
        QElapsedTimer waited;
        waited.start();
        do {   // the first may still be on its way to listening
            if (tellRunning()) return Told;
            QThread::msleep(kRetryMs);
        } while (waited.elapsed() < kWaitForFirstMs);
        // Held by a Sablo that does not answer, or by another account: run unguarded.
        return Unguarded;
    }
    m_onStart = std::move(onStart);
    QLocalServer::removeServer(m_path);   // left by a Sablo that did not end normally
    return listen() ? Listening : Unguarded;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                auto received = [this, socket] {
                    if (!socket->readAll().contains(kStartMessage)) return;
                    socket->disconnectFromServer();
                    // Out of the socket's handler: what it does may run a modal loop.
                    QMetaObject::invokeMethod(this, [this] {
                        if (m_onStart) m_onStart();
                    }, Qt::QueuedConnection);
                };
                connect(socket, &QLocalSocket::readyRead, this, received);
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                if (socket->bytesAvailable()) received();
            }
        });
    }
    return m_server->listen(m_path);
}
