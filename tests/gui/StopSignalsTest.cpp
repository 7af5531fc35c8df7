// The signals that ask the program to stop reach it from the event loop.
#include "platform/qt/StopSignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(StopSignals, EachStopSignalIsHeardFromTheEventLoop)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        struct sigaction before {};
        ASSERT_EQ(::sigaction(sig, nullptr, &before), 0);
        if (before.sa_handler == SIG_IGN) {
            // Started with the signal ignored (a background job): it stays ignored.
            StopSignals stop([](int) { ADD_FAILURE() << "an ignored signal was heard"; });
            ASSERT_EQ(std::raise(sig), 0);
            QTest::qWait(20);
            continue;
        }
        int heard = 0;
        int calls = 0;
        {
            StopSignals stop([&](int s) { heard = s; ++calls; });
            ASSERT_TRUE(stop.active()) << "the signal would end the test";
            ASSERT_EQ(std::raise(sig), 0);
            EXPECT_EQ(calls, 0) << "nothing runs inside the handler";
            EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
            EXPECT_EQ(heard, sig);
            QTest::qWait(20);
            EXPECT_EQ(calls, 1);
        }
        // The handler in place before is back.
        struct sigaction now {};
        ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, before.sa_handler);
    }
}

TEST(StopSignals, TheSessionManagersQuitIsHeardAndGoesNoFurther)
{
    int heard = -1;
    StopSignals stop([&](int s) { heard = s; });
    // Passed on, the Quit would end every event loop running, this one included.
    QEventLoop loop;
    QTimer::singleShot(0, [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    QTimer::singleShot(50, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_EQ(heard, 0);
}

} // namespace
