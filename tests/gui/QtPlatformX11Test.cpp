// Checks that need a real X server with an XEmbed tray, for example:
//   tools/xvfb-tray.sh build/tests/gui_tests --gtest_filter='QtPlatformX11*'
// Under the offscreen platform they are skipped.

#include "platform/qt/CalculatorWindows.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/TrayHoverFilter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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
    ASSERT_TRUE(platform.trayAdd(128, "Sablo"));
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
    EXPECT_EQ(CalculatorWindows::keepOnTop(0), 1);
    calculator.hide(); // hidden windows are left alone
    QTest::qWait(100);
    EXPECT_EQ(CalculatorWindows::keepOnTop(0), 0);
    // The started process's own windows count whatever their title.
    EXPECT_EQ(CalculatorWindows::keepOnTop(QApplication::applicationPid()), 1);
}

} // namespace
