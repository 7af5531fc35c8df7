#pragma once
// One Sablo per user and data file: the first start listens on a local socket named after
// both; a later start finds it, tells it and ends.

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
public:
    // name: InstanceSocketName(login, data file). The socket lies in $XDG_RUNTIME_DIR when
    // there is one, else in the temporary folder, readable by this user only.
    explicit SingleInstance(const std::string& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum Result {
        Told,       // a Sablo of this user and data file runs and was told: end this one
        Listening,  // this is the first: later starts call onStart from the event loop
        Unguarded   // the name cannot be taken: run without the guard
    };
    Result start(std::function<void()> onStart);

    const QString& socketPath() const { return m_path; }

private:
    bool tellRunning();
    bool listen();
    QString lockPath() const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;   // held while this Sablo runs
    QLocalServer* m_server = nullptr;
    std::function<void()> m_onStart;
};
