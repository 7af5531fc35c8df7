#pragma once
// The fake platform is a model of the Qt platform: the contract tests run one list of
// scenarios against both, so that a test passing on the fake means the same on Qt. A scenario
// is a TEST_P on PlatformContract (or on a fixture derived from it, in a file beside
// PlatformContractTest.cpp); it reaches the platform under test through platform() and does
// what a user or the desktop would do through the driver's few operations below, each
// written once per platform. A new kind of scenario (a chooser answered or cancelled, say)
// adds its operation to PlatformDriver and to both drivers.
//
// Times are real on Qt and exact on the fake: a scenario asserts what must hold on both
// (an order, a bound, a call that never comes), never a count that only the fake's clock
// can promise.

#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/QtPlatform.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class PlatformDriver {
public:
    virtual ~PlatformDriver() = default;
    virtual Platform& platform() = 0;

    // The program's event loop runs this long, the test waiting in it.
    virtual void runLoop(int ms) = 0;
    // Called from a timer procedure: a modal dialog run with exec() that stays open this long.
    virtual void runModalLoop(int ms) = 0;
    // Called from a timer procedure: the thread busy this long without any loop.
    virtual void blockThread(int ms) = 0;

    // Another program puts a text on the clipboard, or an image and no text.
    virtual void putTextFromOutside(const std::string& text) = 0;
    virtual void putImageFromOutside() = 0;
};

class FakeDriver : public PlatformDriver {
public:
    Platform& platform() override { return fake; }
    void runLoop(int ms) override { fake.advanceMs(ms); }
    // The fake's stand-in for a modal loop is the clock moving inside the procedure.
    void runModalLoop(int ms) override { fake.advanceMs(ms); }
    void blockThread(int ms) override { fake.blockThread(ms); }
    void putTextFromOutside(const std::string& text) override { fake.setClipboard(text); }
    void putImageFromOutside() override { fake.setClipboard(std::nullopt); }

    FakePlatform fake;
};

class QtDriver : public PlatformDriver {
public:
    Platform& platform() override { return qt; }
    void runLoop(int ms) override
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void runModalLoop(int ms) override
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Modal loop"));
        QTimer::singleShot(ms, &dialog, &QDialog::accept);
        dialog.exec();
    }
    void blockThread(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // On X11 another program (xclip) owns the clipboard; offscreen, the application's own
    // clipboard is all there is.
    void putTextFromOutside(const std::string& text) override
    {
        if (!putWithXclip({}, QByteArray::fromStdString(text)))
            QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        runLoop(50); // the program takes in the desktop's news of the change
    }
    void putImageFromOutside() override
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        if (!putWithXclip({QStringLiteral("-t"), QStringLiteral("image/png")}, png))
            QGuiApplication::clipboard()->setImage(image);
        runLoop(50);
    }
    ~QtDriver() override
    {
        // Takes the clipboard back, so that a serving xclip ends.
        if (m_usedXclip)
            QGuiApplication::clipboard()->clear();
    }

    QtPlatform qt;

private:
    bool putWithXclip(QStringList args, const QByteArray& bytes)
    {
        const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (QGuiApplication::platformName() != QLatin1String("xcb") || xclip.isEmpty())
            return false;
        QProcess put;
        put.start(xclip, QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                     QStringLiteral("-i")} + args);
        put.write(bytes);
        put.closeWriteChannel();
        // xclip stays in the background to serve the clipboard; its first process ends once
        // it owns it.
        put.waitForFinished(5000);
        m_usedXclip = true;
        return true;
    }

    bool m_usedXclip = false;
};

enum class PlatformKind { Fake, Qt };

inline std::string PlatformKindName(const ::testing::TestParamInfo<PlatformKind>& info)
{
    return info.param == PlatformKind::Fake ? "Fake" : "Qt";
}

class PlatformContract : public ::testing::TestWithParam<PlatformKind> {
protected:
    void SetUp() override
    {
        if (GetParam() == PlatformKind::Fake)
            m_driver = std::make_unique<FakeDriver>();
        else
            m_driver = std::make_unique<QtDriver>();
    }

    PlatformDriver& driver() { return *m_driver; }
    Platform& platform() { return m_driver->platform(); }

private:
    std::unique_ptr<PlatformDriver> m_driver;
};

// Both platforms, named in the test names (".../Fake", ".../Qt").
#define SABLO_ON_BOTH_PLATFORMS(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(PlatformKind::Fake, PlatformKind::Qt),    \
                             PlatformKindName)
