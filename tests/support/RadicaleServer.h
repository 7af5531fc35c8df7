#pragma once
// A real CalDAV server for a test: Debian's Radicale on 127.0.0.1 at a free port, users
// in a plain htpasswd file, storage in the test's folder. available() is false where
// radicale is not installed (the test then skips).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QCoreApplication>
#include <QThread>

#include <string>

class RadicaleServer {
public:
    static bool available() { return QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/radicale")); }

    // Starts it; false when it did not answer within 30 s.
    bool start(const QString& folder, const QString& user, const QString& password)
    {
        QDir().mkpath(folder + QStringLiteral("/collections"));
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
        }
        QFile users(folder + QStringLiteral("/users"));
        if (!users.open(QIODevice::WriteOnly))
            return false;
        users.write((user + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8());
        users.close();
        QFile config(folder + QStringLiteral("/config"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                                    "htpasswd_encryption = plain\ndelay = 0\n[rights]\ntype = owner_only\n"
                                    "[storage]\nfilesystem_folder = %3\n[web]\ntype = none\n[logging]\nlevel = warning\n")
                         .arg(m_port)
                         .arg(folder + QStringLiteral("/users"), folder + QStringLiteral("/collections"))
                         .toUtf8());
        config.close();
        m_folder = folder;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"),
                         folder + QStringLiteral("/config")});
        for (int i = 0; i < 600; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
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
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // The .ics files of a user's calendar as stored.
    QStringList items(const QString& user, const QString& calendar = QStringLiteral("sablo")) const
    {
        return QDir(m_folder + QStringLiteral("/collections/collection-root/") + user + QLatin1Char('/') + calendar)
            .entryList({QStringLiteral("*.ics")}, QDir::Files);
    }

private:
    QProcess m_process;
    QString m_folder;
    int m_port = 0;
};
