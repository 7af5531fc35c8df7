// One Sablo per user and data file: the socket that a later start tells the first one through.
#include "gui/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>

namespace {

std::string uniqueName(const char* what)
{
    return std::string("sablo-test-") + what + "-" + std::to_string(::getpid());
}

// Runs the event loop until 'done' or a second has passed.
bool processUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(SingleInstance, ALaterStartTellsTheFirstAndEnds)
{
    const std::string name = uniqueName("later");
    int firstTold = 0;
    SingleInstance first(name);
    ASSERT_EQ(first.start([&] { ++firstTold; }), SingleInstance::Listening);

    // The first has run for an hour when the second start comes.
    const QString path = first.socketPath();
    const std::string lock = ((path.startsWith('/') ? path : QDir::temp().filePath(path)) + ".lock").toStdString();
    ASSERT_TRUE(std::filesystem::exists(lock));
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    for (int start = 1; start <= 2; ++start) {
        int laterTold = 0;
        SingleInstance later(name);
        EXPECT_EQ(later.start([&] { ++laterTold; }), SingleInstance::Told) << "start " << start;
        EXPECT_TRUE(processUntil([&] { return firstTold == start; })) << "the first heard start " << start;
        EXPECT_EQ(laterTold, 0);
    }
    // Another data file (another name): a Sablo of its own.
    SingleInstance other(uniqueName("other"));
    EXPECT_EQ(other.start([] {}), SingleInstance::Listening);
    processUntil([] { return false; });
    EXPECT_EQ(firstTold, 2);
}

TEST(SingleInstance, ASocketLeftByAnEndedSabloDoesNotStopTheNextStart)
{
    const std::string name = uniqueName("stale");
    QString path;
    {
        // A listener whose socket file stays behind, as after a crash.
        SingleInstance crashed(name);
        ASSERT_EQ(crashed.start([] {}), SingleInstance::Listening);
        path = crashed.socketPath();
    }
    QFile file(path.startsWith('/') ? path : QDir::temp().filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    int told = 0;
    SingleInstance next(name);
    EXPECT_EQ(next.start([&] { ++told; }), SingleInstance::Listening);
    SingleInstance third(name);
    EXPECT_EQ(third.start([] {}), SingleInstance::Told);
    EXPECT_TRUE(processUntil([&] { return told == 1; }));
}

TEST(SingleInstance, AHolderThatNeverAnswersDoesNotKeepSabloFromStarting)
{
    const std::string name = uniqueName("mute");
    SingleInstance probe(name);
    const QString path = probe.socketPath();
    QLockFile held((path.startsWith('/') ? path : QDir::temp().filePath(path)) + ".lock");
    ASSERT_TRUE(held.tryLock(0));   // taken, and nobody listens

    QElapsedTimer t;
    t.start();
    SingleInstance next(name);
    EXPECT_EQ(next.start([] {}), SingleInstance::Unguarded);
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
