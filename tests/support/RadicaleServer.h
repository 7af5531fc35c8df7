#pragma once
// A real CalDAV server for a test: Debian's Radicale on 127.0.0.1 at a free port, users
// in a plain htpasswd file, storage in the test's folder. It is set up and started by
// tests/sync/sablo_sync_lib.py, the same launcher as the Python sync tests use.
// available() is false where radicale is not installed (the test then skips).
// Needs SABLO_SOURCE_DIR (the checkout) from the build.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

class RadicaleServer {
public:
    static bool available() { return QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/radicale")); }

    // Starts it with one user; false when it did not answer within 30 s.
    bool start(const QString& folder, const QString& user, const QString& password)
    {
        return start(folder, {user + QLatin1Char(':') + password});
    }
    // accounts: "user:password" each.
    bool start(const QString& folder, const QStringList& accounts)
    {
        m_folder = folder;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(SABLO_SOURCE_DIR "/tests/sync/sablo_sync_lib.py"),
                                    QStringLiteral("serve"), folder} +
                            accounts);
        QByteArray line;
        while (!line.endsWith('\n') && m_process.waitForReadyRead(30000))
            line += m_process.readLine();
        m_url = QString::fromUtf8(line.trimmed());
        const int port = QUrl(m_url).port();
        if (port <= 0)
            return false;
        for (int i = 0; i < 600; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            if (s.waitForConnected(50))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        return false;
    }
    ~RadicaleServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString url() const { return m_url; }
    // The .ics files of a user's calendar as stored.
    QStringList items(const QString& user, const QString& calendar = QStringLiteral("sablo")) const
    {
        return QDir(m_folder + QStringLiteral("/collections/collection-root/") + user + QLatin1Char('/') + calendar)
            .entryList({QStringLiteral("*.ics")}, QDir::Files);
    }

    // Where the server keeps one of them (another client's change can be written there).
    QString itemFile(const QString& user, const QString& item, const QString& calendar = QStringLiteral("sablo")) const
    {
        return m_folder + QStringLiteral("/collections/collection-root/") + user + QLatin1Char('/') + calendar +
            QLatin1Char('/') + item;
    }

private:
    QProcess m_process;
    QString m_folder;
    QString m_url;
};
