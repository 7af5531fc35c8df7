// Checks that need a real X server with an XEmbed tray, for example:
//   tools/xvfb-tray.sh build/tests/gui_tests --gtest_filter='QtPlatformX11*'
// Under the offscreen platform they are skipped.

#include "platform/qt/CalculatorWindows.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/TrayHoverFilter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QWidget* trayIconWidget()
{
    for (QWidget* w : QApplication::allWidgets())
        if (TrayHoverFilter::isTrayIconWidget(w) && w->isVisible())
            return w;
    return nullptr;
}

TEST(QtPlatformX11, MouseOverTheDockedIconReportsMovement)
{
    if (!onX11())
        GTEST_SKIP() << "needs the xcb platform and an XEmbed tray";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs xdotool to move the pointer";
    QtPlatform platform;
    std::vector<int> got;
    platform.setTrayHandler([&](int msg) { got.push_back(msg); });
    ASSERT_TRUE(platform.trayAdd(128, "Sablo")) << "the XEmbed tray that runs is not seen";
    EXPECT_EQ(platform.trayKind(), Platform::TrayKind::XEmbed);
    QWidget* icon = nullptr;
    for (int i = 0; i < 100 && !(icon = trayIconWidget()); ++i)
        QTest::qWait(50);
    ASSERT_NE(icon, nullptr) << "no docked tray icon: is a tray running?";
    for (int i = 0; i < 100 && icon->width() < 8; ++i)
        QTest::qWait(50);

    QTest::qWait(300); // let the tray embed the icon
    // Coordinates relative to the icon's own X window: Qt does not know where the tray put it.
    const QString id = QString::number(icon->winId());
    QProcess::execute("xdotool", {"mousemove", "--window", id, "5", "5"});
    QProcess::execute("xdotool", {"mousemove", "--window", id, "6", "5"});
    for (int i = 0; i < 40 && got.empty(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), Platform::TrayMove);

    got.clear();
    QProcess::execute("xdotool", {"click", "3"});
    for (int i = 0; i < 40 && std::find(got.begin(), got.end(), int(Platform::TrayRButtonDown)) == got.end(); ++i)
        QTest::qWait(50);
    EXPECT_NE(std::find(got.begin(), got.end(), int(Platform::TrayRButtonDown)), got.end());
    platform.trayDelete();
}

TEST(QtPlatformX11, CalculatorWindowsAreFoundByTitle)
{
    if (!onX11())
        GTEST_SKIP() << "needs the xcb platform";
    QWidget calculator, other;
    calculator.setWindowTitle("Calculatrice");
    other.setWindowTitle("Calcul"); // too short to count
    calculator.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calculator));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(CalculatorWindows::find(), std::vector<unsigned long>{calculator.winId()});
    EXPECT_EQ(CalculatorWindows::keepOnTop(CalculatorWindows::find()), 1);
    calculator.hide(); // hidden windows are left alone
    QTest::qWait(100);
    EXPECT_TRUE(CalculatorWindows::find().empty());
}

// With a calculator already open, the command still keeps the one it starts on top, and
// only windows titled as a calculator's: not another window of the started program.
TEST(QtPlatformX11, CalculatorCommandKeepsTheNewCalculatorOnTop)
{
    if (!onX11())
        GTEST_SKIP() << "needs the xcb platform";
    if (QStandardPaths::findExecutable("xmessage").isEmpty())
        GTEST_SKIP() << "needs xmessage to stand for a calculator";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first calculator tried, shadowing any installed one: a window of another title at
    // once, the calculator's own window half a second later.
    const QString fake = dir.filePath("gnome-calculator");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "d=$(dirname \"$0\")\n"
                "xmessage -title Other -geometry +300+300 other & echo $! >> \"$d/pids\"\n"
                "sleep 0.5\n"
                "echo $$ >> \"$d/pids\"\n"
                "exec xmessage -title Calculator -geometry +100+100 calc\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit() + ":" + path);

    QWidget open;
    open.setWindowTitle("Calculator (open before)");
    open.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&open));
    QtPlatform platform;
    const bool started = platform.startCalculatorOnTop();
    qputenv("PATH", path);
    ASSERT_TRUE(started);
    for (int i = 0; i < 60 && platform.calculatorsKeptOnTop().size() < 2; ++i)
        QTest::qWait(100);
    QTest::qWait(600); // the search has ended: nothing more is kept on top

    const std::vector<unsigned long> kept = platform.calculatorsKeptOnTop();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], open.winId());
    const std::vector<unsigned long> now = CalculatorWindows::find();
    EXPECT_EQ(now.size(), 2u) << "the open window and the new calculator";
    EXPECT_NE(std::find(now.begin(), now.end(), kept[1]), now.end());
    EXPECT_NE(kept[1], open.winId());

    QFile pids(dir.filePath("pids"));
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
    for (const QByteArray& line : pids.readAll().split('\n'))
        if (bool ok = false; line.toLongLong(&ok) > 0 && ok)
            ::kill(pid_t(line.toLongLong()), SIGTERM);
}

} // namespace
