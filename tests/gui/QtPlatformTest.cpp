/*
 * Tests the Qt platform layer with GoogleTest: a file-backed registry under the XDG config folder,
 * paths taken from the environment, timers, tray icon and menu, message boxes, sound, clipboard,
 * shell opening, help and calculator launch. The fixture's SetUp makes a fresh temporary folder
 * and points XDG_CONFIG_HOME at it. TearDown restores the variable and then deletes the folder, so
 * every test sees an empty settings root. Several tests replace the findTray and openUrl hooks
 * with lambdas, so tray hosts and desktop launches are simulated rather than real. The tests
 * expect a QApplication to exist, because they pump events, show widgets and use the clipboard.
 */
#include "platform/qt/QtPlatform.h"
#include "platform/qt/CalculatorWindows.h"
#include "platform/qt/TrayHoverFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object, then restores it.
class EnvVar {
public:
    // The old value is copied into a std::string at once, because a later setenv may invalidate
    // the pointer that getenv returned. A null value unsets the variable, which is how the tests
    // simulate an absent setting.
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it had none. Two EnvVars on the same
    // name unwind correctly only in reverse order of construction, which scoped locals give.
    ~EnvVar()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive the object; the string
    // literals used here do.
    const char* m_name;
    // Empty when the variable was unset at construction, which is distinct from a variable set to
    // an empty string.
    std::optional<std::string> m_old;
};

class QtPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random_device suffix keeps concurrent test runs from sharing one folder.
        dir = fs::temp_directory_path() / ("sablo-qtplatform-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // The variable is set after the platform member was constructed, so expectations on
        // windowsDir rely on the path being read at call time.
        config.emplace("XDG_CONFIG_HOME", dir.c_str());
    }
    void TearDown() override
    {
        // Restores the environment before deleting the folder, so the variable never points at a
        // removed directory.
        config.reset();
        fs::remove_all(dir);
    }
    void writeFile(const fs::path& p, const std::string& bytes)
    {
        // The temporary ofstream flushes and closes at the end of the full expression, so the file
        // is complete when writeFile returns.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A mono 8-bit PCM WAV file with a hand-written RIFF header.
    void writeWav(const fs::path& p, double seconds)
    {
        // n is the sample count: 0.1 s gives 800 samples and 0.2 s gives 1600. With 8-bit mono,
        // the byte rate equals the sample rate and the block align is 1.
        const std::uint32_t rate = 8000, n = static_cast<std::uint32_t>(seconds * rate);
        std::string b;
        // RIFF stores integers little-endian, so the lowest byte is appended first.
        auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
        auto u16 = [&](std::uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
        // The RIFF size counts everything after its own eight bytes: "WAVE" (4), the fmt chunk
        // (8+16) and the data header (8), plus n sample bytes. For 800 samples that is 836.
        b += "RIFF"; u32(36 + n); b += "WAVE";
        // The fmt fields are, in order: chunk size 16, format 1 (PCM), 1 channel, sample rate,
        // byte rate, block align 1 and 8 bits per sample.
        b += "fmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
        b += "data"; u32(n);
        // Unsigned 8-bit PCM is centred on 0x80, so 0x90 and 0x70 swing 16 steps either side of
        // silence.
        for (std::uint32_t i = 0; i < n; ++i)
            b += char(i % 20 < 10 ? 0x90 : 0x70); // a quiet 400 Hz square wave
        writeFile(p, b);
    }

    fs::path dir;
    std::optional<EnvVar> config;
    QtPlatform platform;
};

// Without the key, reads and writes fail and nothing is created on disk. registryCreateKey makes a
// single file named registry under windowsDir.
TEST_F(QtPlatformTest, RegistryKeyMustExistThenValuesRoundTrip)
{
    EXPECT_EQ(platform.windowsDir(), (dir / "sablo").string());
    EXPECT_FALSE(platform.registryKeyExists());
    EXPECT_FALSE(platform.registryRead("email"));
    EXPECT_FALSE(platform.registryWrite("email", "a@b.c"));
    EXPECT_FALSE(fs::exists(dir / "sablo")); // nothing written while the key is missing

    ASSERT_TRUE(platform.registryCreateKey());
    EXPECT_TRUE(platform.registryKeyExists());
    EXPECT_TRUE(fs::is_regular_file(dir / "sablo" / "registry"));
    EXPECT_FALSE(platform.registryRead("email"));

    // Mixes UTF-8 letters, a newline, '=', a backslash, CR and a control byte, so storage must
    // escape them rather than split on lines or on key=value.
    const std::string mail = "José.Müller@exemple.fr\nsecond=line\\end\r\x01";
    ASSERT_TRUE(platform.registryWrite("email", mail));
    ASSERT_TRUE(platform.registryWrite("Web", "http://www.exemple.fr/?a=b"));
    EXPECT_EQ(platform.registryRead("email"), mail);
    EXPECT_EQ(platform.registryRead("EMAIL"), mail); // registry names ignore case
    EXPECT_EQ(platform.registryRead("Web"), "http://www.exemple.fr/?a=b");

    // Creating the key again keeps its values; rewriting one keeps the other.
    EXPECT_TRUE(platform.registryCreateKey());
    // Writing "Email" replaces the value stored as "email" instead of adding a second entry,
    // because names match ignoring case.
    ASSERT_TRUE(platform.registryWrite("Email", "x@y.z"));
    EXPECT_EQ(platform.registryRead("email"), "x@y.z");
    EXPECT_EQ(platform.registryRead("web"), "http://www.exemple.fr/?a=b");
    // Exactly one directory entry means the write left nothing beside the registry file.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "sablo"))
        ++files;
    EXPECT_EQ(files, 1); // no temporary file left
}

TEST_F(QtPlatformTest, PlacesFollowTheEnvironment)
{
    {
        EnvVar home("HOME", (dir / "home").c_str());
        // With XDG_CONFIG_HOME unset, paths fall back to HOME/.config.
        EnvVar xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(platform.windowsDir(), (dir / "home/.config/sablo").string());
        EXPECT_EQ(platform.autostartDir(), (dir / "home/.config/autostart").string());
    }
    {
        EnvVar home("HOME", (dir / "home").c_str());
        // The XDG base-directory rules require an absolute path, so a relative value is treated as
        // unset.
        EnvVar xdg("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(platform.windowsDir(), (dir / "home/.config/sablo").string());
        EXPECT_EQ(platform.autostartDir(), (dir / "home/.config/autostart").string());
    }
    {
        // A trailing slash must not double: dir/cfg/ yields dir/cfg/sablo.
        EnvVar xdg("XDG_CONFIG_HOME", (dir.string() + "/cfg/").c_str());
        EXPECT_EQ(platform.windowsDir(), dir.string() + "/cfg/sablo");
        EXPECT_EQ(platform.autostartDir(), dir.string() + "/cfg/autostart");
    }
    {
        // The trailing slash of the drive path is trimmed.
        EnvVar x("SABLO_X_DRIVE", "/srv/partage/");
        EXPECT_EQ(platform.xDrive(), "/srv/partage");
    }
    {
        EnvVar x("SABLO_X_DRIVE", nullptr);
        EXPECT_EQ(platform.xDrive(), "/mnt/x");
    }
    // SABLO_BIN_DIR comes from the build. canonical resolves "..", so programPath must return the
    // resolved absolute path of the running gui_tests binary.
    const fs::path testBinary = fs::canonical(fs::path(SABLO_BIN_DIR) / ".." / "tests" / "gui_tests");
    EXPECT_EQ(platform.programPath(), testBinary.string());
    EXPECT_FALSE(platform.loginName().empty());
}

TEST_F(QtPlatformTest, TimersFireInsideNestedLoopsUntilStopped)
{
    int a = 0, b = 0;
    QEventLoop nested; // stands for the modal loop of a dialog opened by a timer procedure
    // Timer A ends the nested loop on its third tick, which proves timers fire inside a nested
    // event loop and not only in the main one. Ids must be nonzero and distinct.
    const int idA = platform.setTimer(15, [&] {
        if (++a == 3)
            nested.quit();
    });
    int idB = 0;
    // idB is assigned after setTimer returns, but the lambda captures it by reference, so the
    // first tick already sees the real id.
    idB = platform.setTimer(10, [&] {
        ++b;
        platform.killTimer(idB); // a procedure may stop its own timer
    });
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    ASSERT_NE(idA, idB);
    // A 5-second guard quits the loop if A never reaches 3, so a broken timer fails the
    // expectations instead of hanging the run.
    QTimer::singleShot(5000, &nested, &QEventLoop::quit);
    nested.exec();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);

    // An interval of 0 pauses the timer without freeing its id: no ticks in 80 ms. Setting 10
    // resumes the same timer.
    platform.setTimerInterval(idA, 0);
    QTest::qWait(80);
    EXPECT_EQ(a, 3);
    platform.setTimerInterval(idA, 10);
    QTest::qWait(80);
    EXPECT_GT(a, 3);
    // After killTimer, no further ticks arrive over 60 ms.
    platform.killTimer(idA);
    const int after = a;
    QTest::qWait(60);
    EXPECT_EQ(a, after);
}

TEST_F(QtPlatformTest, TrayOnlyTouchesTheIconWhenSomethingChanged)
{
    platform.findTray = [] { return Platform::TrayKind::XEmbed; };
    // trayIconSets and trayTipSets count real calls on the icon object. Fifty identical modifies
    // leave both at 1.
    EXPECT_FALSE(platform.trayModify(159, "tip")); // no icon yet
    ASSERT_TRUE(platform.trayAdd(128, "Sablo\nMenu : clic"));
    ASSERT_NE(platform.trayIconObject(), nullptr);
    EXPECT_EQ(platform.trayIconSets(), 1);
    EXPECT_EQ(platform.trayTipSets(), 1);

    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(platform.trayModify(128, "Sablo\nMenu : clic"));
    EXPECT_EQ(platform.trayIconSets(), 1);
    EXPECT_EQ(platform.trayTipSets(), 1);

    // Changing only the icon id (128 to 159) raises the icon count alone. The following tip change
    // raises only the tip count.
    platform.trayModify(159, "Sablo\nMenu : clic");
    EXPECT_EQ(platform.trayIconSets(), 2);
    EXPECT_EQ(platform.trayTipSets(), 1);
    platform.trayModify(159, "Créer");
    EXPECT_EQ(platform.trayTipSets(), 2);
    EXPECT_EQ(platform.trayIconObject()->toolTip(), QString::fromUtf8("Créer"));

    // Deleting destroys the icon object; a second delete has nothing to remove and reports false.
    EXPECT_TRUE(platform.trayDelete());
    EXPECT_EQ(platform.trayIconObject(), nullptr);
    EXPECT_FALSE(platform.trayDelete());
}

TEST_F(QtPlatformTest, WithNoTrayTheIconWaitsWithItsChanges)
{
    // With no tray host, trayAdd reports failure but keeps a pending icon. Modify then succeeds
    // without ever creating a QSystemTrayIcon, and delete discards the pending icon.
    platform.findTray = [] { return Platform::TrayKind::None; };
    EXPECT_FALSE(platform.trayAdd(128, "Sablo"));
    EXPECT_EQ(platform.trayKind(), Platform::TrayKind::None);
    EXPECT_EQ(platform.trayIconObject(), nullptr) << "made now, it could never use a host that starts later";
    EXPECT_TRUE(platform.trayModify(159, "tip")) << "the icon is kept";
    EXPECT_EQ(platform.trayIconSets(), 0);
    EXPECT_TRUE(platform.trayDelete());
    EXPECT_FALSE(platform.trayModify(159, "tip")) << "no icon any more";
    EXPECT_FALSE(platform.trayDelete());
}

TEST_F(QtPlatformTest, TrayActivationsAndHoverBecomeMouseMessages)
{
    platform.findTray = [] { return Platform::TrayKind::XEmbed; };
    std::vector<int> got;
    platform.setTrayHandler([&](int msg) { got.push_back(msg); });
    ASSERT_TRUE(platform.trayAdd(128, "Sablo"));
    QSystemTrayIcon* tray = platform.trayIconObject();
    // Trigger, DoubleClick, Context and MiddleClick map to left down, left double click, right
    // down and middle down. Unknown produces nothing, so five signals yield four messages.
    emit tray->activated(QSystemTrayIcon::Trigger);
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    emit tray->activated(QSystemTrayIcon::Context);
    emit tray->activated(QSystemTrayIcon::MiddleClick);
    emit tray->activated(QSystemTrayIcon::Unknown);
    EXPECT_EQ(got, (std::vector<int>{Platform::TrayLButtonDown, Platform::TrayLDoubleClick,
                                     Platform::TrayRButtonDown, Platform::TrayMButtonDown}));

    // A host's click is a D-Bus call: it is answered before the handler runs its windows.
    {
        // With a StatusNotifier host the handler call is queued: nothing is heard right after the
        // emit, and processEvents delivers it.
        QtPlatform host;
        host.findTray = [] { return Platform::TrayKind::StatusNotifier; };
        std::vector<int> heard;
        host.setTrayHandler([&](int msg) { heard.push_back(msg); });
        ASSERT_TRUE(host.trayAdd(128, "Sablo"));
        emit host.trayIconObject()->activated(QSystemTrayIcon::MiddleClick);
        EXPECT_TRUE(heard.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, std::vector<int>{Platform::TrayMButtonDown});
    }

    // The XEmbed tray icon is a widget of Qt's named QSystemTrayIconSys; other widgets do not count.
    got.clear();
    // The hover filter sees events sent to any widget. Enter and MouseMove on a widget with that
    // object name each give TrayMove, while the unnamed widget gives nothing.
    QWidget icon, other;
    icon.setObjectName("QSystemTrayIconSys");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&icon, &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&icon, &move);
    QApplication::sendEvent(&other, &enter);
    QApplication::sendEvent(&other, &move);
    EXPECT_EQ(got, (std::vector<int>{Platform::TrayMove, Platform::TrayMove}));
    EXPECT_TRUE(TrayHoverFilter::isTrayIconWidget(&icon));
    EXPECT_FALSE(TrayHoverFilter::isTrayIconWidget(&other));
}

TEST_F(QtPlatformTest, OnlyAStatusNotifierItemHostGetsTheMenu)
{
    // An XEmbed tray would show a context menu on the right click, which is the program's own.
    struct Case { Platform::TrayKind kind; bool menu; } cases[] = {
        {Platform::TrayKind::XEmbed, false},
        {Platform::TrayKind::StatusNotifier, true},
    };
    // Each case uses a fresh QtPlatform, so the tray kind is detected anew.
    for (const Case& c : cases) {
        QtPlatform qt;
        // Capturing c by reference is fine because qt is destroyed within the same iteration.
        qt.findTray = [&c] { return c.kind; };
        QMenu menu;
        // A menu set before the icon exists must be applied when it is created, and one set
        // afterwards must reach the live icon. For XEmbed, contextMenu stays null both times.
        qt.setTrayMenu(&menu); // before the icon
        ASSERT_TRUE(qt.trayAdd(128, "Sablo"));
        EXPECT_EQ(qt.trayKind(), c.kind);
        EXPECT_EQ(qt.trayIconObject()->contextMenu(), c.menu ? &menu : nullptr);
        qt.setTrayMenu(nullptr);
        EXPECT_EQ(qt.trayIconObject()->contextMenu(), nullptr);
        qt.setTrayMenu(&menu); // after
        EXPECT_EQ(qt.trayIconObject()->contextMenu(), c.menu ? &menu : nullptr);
        // menu is destroyed before qt, so the icon is deleted first and no longer points at the
        // QMenu when the menu is destroyed.
        qt.trayDelete();
    }
}

// Every style is tried unowned and owned: only the unowned box stays on top. Escape gives the
// cancel-like answer: IDOK for OK only, IDCANCEL for OK/Cancel, and IDNO for Yes/No.
TEST_F(QtPlatformTest, MessageBoxShowsWhatIsAskedAndMapsTheAnswer)
{
    struct Case {
        unsigned style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton click; // NoButton: closed with Escape
        int result;
    };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONSTOP, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::NoButton, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Question, QMessageBox::Cancel, IDCANCEL},
        {MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::NoButton, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
         QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::No, IDNO},
        {MB_YESNO, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::NoButton, IDNO},
    };
    QWidget owner;
    for (const Case& c : cases) {
        for (QWidget* parent : {static_cast<QWidget*>(nullptr), &owner}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << (parent ? " owned" : ""));
            bool seen = false;
            // messageBox blocks in its modal loop, so this zero-delay timer runs inside it and
            // inspects the box. seen proves the check ran before messageBox returned.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                seen = true;
                EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Sablo"));
                EXPECT_EQ(box->text(), QString::fromUtf8("Supprimer la note ?"));
                EXPECT_EQ(box->standardButtons(), c.buttons);
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_EQ(box->parentWidget(), parent);
                EXPECT_EQ(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), parent == nullptr);
                if (c.click == QMessageBox::NoButton)
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    box->button(c.click)->click();
            });
            // The 3-second guard closes any modal widget still open, so a missed click cannot hang
            // the run.
            QTimer::singleShot(3000, [] { // never hang the run on a box left open
                if (QWidget* w = QApplication::activeModalWidget())
                    w->close();
            });
            EXPECT_EQ(platform.messageBox("Supprimer la note ?", "Sablo", c.style, parent), c.result);
            EXPECT_TRUE(seen);
        }
    }
}

TEST_F(QtPlatformTest, AnOwnedMessageBoxOpensOverItsOwner)
{
    // Owners of every size, a frameless one too (the name-day window), the box wider or
    // narrower than its owner; an owner at the screen's edge keeps the box on the screen.
    struct Case {
        QRect owner;
        bool frameless;
        const char* text;
    } cases[] = {
        {QRect(300, 200, 466, 270), true, "Se fête le 26 juillet"},
        {QRect(400, 300, 200, 120), false,
         "Pas de réponse pour XAVIERE. Essayez avec une partie du nom. Par exemple Ann pour Annie."},
        {QRect(500, 400, 300, 200), false, "?"},
        {QRect(0, 0, 200, 120), false,
         "Pas de réponse pour XAVIERE. Essayez avec une partie du nom. Par exemple Ann pour Annie."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QWidget owner(nullptr, c.frameless ? Qt::FramelessWindowHint : Qt::WindowFlags());
        owner.setGeometry(c.owner);
        owner.show();
        // Waits until the owner is mapped, so its geometry reflects where the window manager
        // actually placed it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QRect box;
        // Records the box's geometry and closes it; the answer is not checked here.
        QTimer::singleShot(0, [&] {
            if (QWidget* shown = QApplication::activeModalWidget()) {
                box = shown->geometry();
                shown->close();
            }
        });
        platform.messageBox(c.text, "Sablo", MB_OK | MB_ICONINFORMATION, &owner);
        const QRect screen = owner.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        // Places a box of the observed size centred on the owner's requested rectangle. If that
        // fits the screen, the real box must be centred within 2 pixels. Otherwise, as for the
        // 200x120 owner at 0,0 with a long text, the box is moved onto the screen yet still
        // overlaps its owner.
        if (screen.contains(QRect(QPoint(), box.size()).translated(c.owner.center() - QRect(QPoint(), box.size()).center()))) {
            EXPECT_LE((box.center() - owner.geometry().center()).manhattanLength(), 2)
                << "box centre " << box.center().x() << "," << box.center().y();
        } else {
            EXPECT_TRUE(box.intersects(owner.geometry())) << "at the edge, still over its owner";
        }
    }
}

// Failure cases: a missing file, an empty name, an unknown theme name and non-audio bytes. All
// five calls must finish within 2 s together, so none waits out a playback timeout.
TEST_F(QtPlatformTest, SoundFailsFastWhenNothingCanBePlayed)
{
    writeFile(dir / "broken.wav", "this is not a sound file");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(platform.playSoundBlocking((dir / "missing.wav").string()));
    EXPECT_FALSE(platform.playSoundAsync((dir / "missing.wav").string()));
    EXPECT_FALSE(platform.playSoundBlocking(""));
    EXPECT_FALSE(platform.playSoundBlocking("no-such-theme-sound-xyz"));
    EXPECT_FALSE(platform.playSoundBlocking((dir / "broken.wav").string()));
    EXPECT_LT(clock.elapsed(), 2000);

    // A bare name is looked for beside the program, then in the settings folder.
    fs::create_directories(dir / "sablo");
    // No such file lies beside the program, so the name resolves to the settings folder,
    // windowsDir.
    writeWav(dir / "sablo" / "Carillon.wav", 0.1);
    EXPECT_EQ(platform.soundFile("Carillon.wav"), (dir / "sablo" / "Carillon.wav").string());
    // An empty result means the file was not found.
    EXPECT_EQ(platform.soundFile("Absent.wav"), "");
    EXPECT_EQ(platform.soundFile((dir / "sablo").string()), ""); // a folder is no sound
}

TEST_F(QtPlatformTest, RealWaveFilePlaysToTheEnd)
{
    const char* home = std::getenv("HOME");
    // Playback is attempted only where some ALSA device or configuration exists; otherwise the
    // test is skipped.
    const bool alsaDevice = fs::exists("/dev/snd") || fs::exists("/etc/asound.conf") ||
                            (home && fs::exists(fs::path(home) / ".asoundrc"));
    if (!alsaDevice)
        GTEST_SKIP() << "no ALSA output here (no /dev/snd, no /etc/asound.conf, no ~/.asoundrc); "
                        "'pcm.!default { type null }' in ~/.asoundrc gives one";
    writeWav(dir / "tone.wav", 0.2);
    EXPECT_TRUE(platform.playSoundBlocking((dir / "tone.wav").string()));
    EXPECT_TRUE(platform.playSoundAsync((dir / "tone.wav").string()));
    EXPECT_TRUE(platform.playSoundBlocking((dir / "tone.wav").string())); // stops the async one
    // The shipped sounds under the names the English settings hold: links to the French files.
    for (const char* name : {"Alarm.wav", "Chime.wav"}) {
        // The shipped sounds sit in SABLO_BIN_DIR beside the built program.
        const fs::path shipped = fs::path(SABLO_BIN_DIR) / name;
        EXPECT_TRUE(fs::is_symlink(shipped)) << name << " is shipped once, as a link";
        EXPECT_TRUE(platform.playSoundAsync(shipped.string())) << name;
    }
}

TEST_F(QtPlatformTest, ClipboardRoundTrip)
{
    // A return of 0 means the text was set. The em dash and é check that UTF-8 survives the round
    // trip.
    EXPECT_EQ(platform.setClipboardText("moi@exemple.fr — é"), 0);
    EXPECT_EQ(platform.clipboardText(), "moi@exemple.fr — é");
    QApplication::clipboard()->clear();
    // After the clipboard is cleared, clipboardText compares false rather than yielding an empty
    // string.
    EXPECT_FALSE(platform.clipboardText());
    EXPECT_GT(platform.doubleClickMs(), 0);
    // No modifier keys are held while the tests run.
    EXPECT_FALSE(platform.shiftDown());
    EXPECT_FALSE(platform.ctrlDown());
}

TEST_F(QtPlatformTest, ShellOpenSendsAddressesAndFilesToTheDesktopAndStartsPrograms)
{
    std::vector<QUrl> opened;
    // Records each URL instead of launching the desktop handler, and reports that it was opened.
    platform.openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    writeFile(dir / "chanson.mp3", "ID3");
    fs::permissions(dir / "chanson.mp3", fs::perms::owner_exec, fs::perm_options::add);
    // The script creates "ran" beside itself, found through $0, which proves it was executed.
    writeFile(dir / "prog.sh", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
    fs::permissions(dir / "prog.sh", fs::perms::owner_exec, fs::perm_options::add);

    struct Case {
        std::string target;
        bool ok;
        QString url; // empty: nothing handed to the desktop
    };
    const Case cases[] = {
        {"http://www.exemple.fr/sablo", true, "http://www.exemple.fr/sablo"},
        {"www.exemple.fr", true, "http://www.exemple.fr"},
        {"mailto:moi@exemple.fr", true, "mailto:moi@exemple.fr"},
        // An executable bit alone (as on FAT drives) does not make a music file a program.
        {(dir / "chanson.mp3").string(), true,
         QUrl::fromLocalFile(QString::fromStdString((dir / "chanson.mp3").string())).toString()},
        {(dir / "absent.mp3").string(), false, ""},
        {"C:\\Musique\\chanson.mp3", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        opened.clear();
        EXPECT_EQ(platform.shellOpen(c.target), c.ok);
        if (c.url.isEmpty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].toString(), c.url);
        }
    }

    opened.clear();
    // An executable script is started as a program and is not passed to openUrl.
    EXPECT_TRUE(platform.shellOpen((dir / "prog.sh").string()));
    EXPECT_TRUE(opened.empty());
    // The launch is asynchronous, so this polls up to 100 × 20 ms = 2 s for the script's effect.
    for (int i = 0; i < 100 && !fs::exists(dir / "ran"); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(fs::exists(dir / "ran"));
}

TEST_F(QtPlatformTest, HelpOpensTheHtmlFileBesideTheProgramAndSaysWhenItCannot)
{
    std::vector<QUrl> opened;
    bool browser = true;
    platform.openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return browser;
    };
    const fs::path page = fs::path(platform.programPath()).parent_path() / "Sablo.html";
    const bool shipped = fs::exists(page); // beside the test program only while this test runs
    if (!shipped)
        writeFile(page, "<html></html>");
    // Topic 0 opens the plain file URL, and topic 7 opens the same file with fragment "7".
    EXPECT_TRUE(platform.showHelp(0));
    EXPECT_TRUE(platform.showHelp(7));
    // When the desktop refuses, showHelp reports failure, yet the URL was still passed on: that is
    // the third recorded entry.
    browser = false;
    EXPECT_FALSE(platform.showHelp(0)) << "nothing opened it";
    if (!shipped) {
        fs::remove(page);
        EXPECT_FALSE(platform.showHelp(0)) << "no page";
    }
    ASSERT_EQ(opened.size(), 3u) << "a missing page is not handed to the desktop";
    const QString path = QString::fromStdString(page.string());
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(opened[1].toLocalFile(), path);
    EXPECT_EQ(opened[1].fragment(), "7");
}

TEST_F(QtPlatformTest, CalculatorIsFoundOnThePath)
{
    fs::create_directories(dir / "bin");
    {
        // PATH holds only an empty folder, so no calculator is found.
        EnvVar path("PATH", (dir / "bin").c_str());
        EXPECT_FALSE(platform.startCalculatorOnTop());
    }
    // The child inherits a PATH of only dir/bin, so the script calls touch by its absolute path.
    writeFile(dir / "bin" / "xcalc", "#!/bin/sh\n/usr/bin/touch \"" + (dir / "started").string() + "\"\n");
    fs::permissions(dir / "bin" / "xcalc", fs::perms::owner_exec, fs::perm_options::add);
    {
        // PATH is looked up at call time, and the EnvVar scope restores it once the process has
        // started.
        EnvVar path("PATH", (dir / "bin").c_str());
        EXPECT_TRUE(platform.startCalculatorOnTop());
    }
    for (int i = 0; i < 100 && !fs::exists(dir / "started"); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(fs::exists(dir / "started"));

    // Title matching is exact and case-sensitive: a prefix, a lowercase spelling or another name
    // fails.
    EXPECT_TRUE(CalculatorWindows::isCalculatorTitle("Calculatrice"));
    EXPECT_TRUE(CalculatorWindows::isCalculatorTitle("Calculator"));
    EXPECT_FALSE(CalculatorWindows::isCalculatorTitle("Calcula"));
    EXPECT_FALSE(CalculatorWindows::isCalculatorTitle("calculator"));
    EXPECT_FALSE(CalculatorWindows::isCalculatorTitle("KCalc"));
}

} // namespace
