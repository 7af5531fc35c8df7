#include "platform/fake/FakePlatform.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fired = std::vector<std::pair<char, std::time_t>>; // timer label, clock when it ran

TEST(FakePlatformClock, AdvanceFiresEveryCrossedPeriodInTimeOrder)
{
    FakePlatform p;
    p.setNow(1000);
    Fired fired;
    const int a = p.setTimer(750, [&] { fired.push_back({'A', p.now()}); });
    const int b = p.setTimer(5000, [&] { fired.push_back({'B', p.now()}); });
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(a, b);

    p.advance(10);
    // A at 0.75 s steps up to 9.75 s (13 times), B at 5 s and 10 s.
    std::string order;
    for (const auto& f : fired)
        order += f.first;
    EXPECT_EQ(order, "AAAAAABAAAAAAAB");
    EXPECT_EQ(fired[6].second, 1005);  // B ran when the clock read its due moment
    EXPECT_EQ(fired[5].second, 1004);  // A at 4.5 s
    EXPECT_EQ(fired.back().second, 1010);
    EXPECT_EQ(p.now(), 1010);

    // Stopped and killed timers stay silent.
    fired.clear();
    p.setTimerInterval(a, 0);
    p.advance(5);
    EXPECT_EQ(fired.size(), 1u); // B only
    p.setTimerInterval(a, 1000); // due again 1 s from now, with B's 5 s
    p.killTimer(b);
    p.advance(5);
    EXPECT_EQ(fired.size(), 6u);
    ASSERT_EQ(p.timers().size(), 1u);
    EXPECT_EQ(p.timers()[0].periodMs, 1000);
}

TEST(FakePlatformClock, TimersDueTogetherRunInCreationOrder)
{
    FakePlatform p;
    std::string order;
    p.setTimer(1000, [&] { order += 'X'; });
    p.setTimer(500, [&] { order += 'Y'; });
    p.advance(2);
    EXPECT_EQ(order, "YXYYXY");
}

TEST(FakePlatformClock, ProcedureBlockingTheThreadDelaysTicksAndDropsMissedOnes)
{
    FakePlatform p;
    p.setNow(0);
    Fired fired;
    bool blocked = false;
    p.setTimer(750, [&] {
        fired.push_back({'A', p.now()});
        if (!blocked) {
            blocked = true;
            p.blockThread(3000); // e.g. a chime playing 3 s: nothing fires meanwhile
        }
    });
    p.advance(10);
    // 0.75 s (blocks until 3.75 s), one late tick at 3.75 s, then 4.5 s ... 9.75 s.
    ASSERT_EQ(fired.size(), 10u);
    EXPECT_EQ(fired[0].second, 0);
    EXPECT_EQ(fired[1].second, 3);
    EXPECT_EQ(fired[2].second, 4);
    EXPECT_EQ(p.now(), 10);
}

TEST(FakePlatformClock, TimerMayKillItselfAndCreationCanBeRefused)
{
    FakePlatform p;
    int runs = 0;
    int id = 0;
    id = p.setTimer(1000, [&] {
        ++runs;
        p.killTimer(id);
    });
    p.advance(5);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(p.timers().empty());
    EXPECT_FALSE(p.fireTimer(id));

    p.failSetTimerCall(2); // counts every call: the first one made the timer above
    EXPECT_EQ(p.setTimer(750, [] {}), 0);
    EXPECT_NE(p.setTimer(5000, [] {}), 0);
    EXPECT_EQ(p.calls[2], "setTimer|750|0");
}

TEST(FakePlatformMessages, AnswersComeFromTheScriptThenFromDefaults)
{
    FakePlatform p;
    p.queueAnswer(IDNO);
    EXPECT_EQ(p.messageBox("Supprimer ?", "Sablo", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(p.messageBox("Encore ?", "Sablo", MB_YESNO), IDYES);
    p.okCancelDefault = IDCANCEL;
    EXPECT_EQ(p.messageBox("Sûr ?", "Sablo", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(p.messageBox("Pb Timer1", "Sablo", MB_OK), IDOK);

    ASSERT_EQ(p.messages().size(), 4u);
    EXPECT_EQ(p.messages()[0].text, "Supprimer ?");
    EXPECT_EQ(p.messages()[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(p.messages()[0].scripted);
    EXPECT_EQ(p.unscriptedQuestions(), 2); // the OK box asks nothing
    EXPECT_EQ(p.calls.back(), "messageBox|Pb Timer1|Sablo|0");

    // A test can act while a box is open, like a timer firing in its modal loop.
    int ticks = 0;
    p.setTimer(5000, [&] { ++ticks; });
    p.onMessageBox = [&](const FakePlatform::Message&) {
        p.fireTimer(p.timers().back().id);
        return IDNO;
    };
    EXPECT_EQ(p.messageBox("?", "Sablo", MB_YESNO), IDNO);
    EXPECT_EQ(ticks, 1);
}

TEST(FakePlatformDialogs, AnswersComeInOrderAndAnEmptyScriptCancels)
{
    FakePlatform p;
    p.queueOpenFile("/music/a.mp3");
    p.queueOpenFile(std::nullopt);
    p.queueColour(0x0000FFu);
    QObject* seenOwner = reinterpret_cast<QObject*>(1);
    std::vector<std::string> seenLines;
    p.onDialog = [&](const std::string& line, QObject* owner) {
        seenLines.push_back(line);
        seenOwner = owner;
    };
    EXPECT_EQ(p.chooseOpenFile(nullptr, "Wav Files (*.Wav);;All files (*)", "Wav"), "/music/a.mp3");
    EXPECT_EQ(p.chooseOpenFile(nullptr, "F (*.x)", "x"), std::nullopt);
    EXPECT_EQ(p.chooseOpenFile(nullptr, "F (*.x)", "x"), std::nullopt) << "nothing queued: Cancel";
    EXPECT_EQ(p.chooseColour(nullptr, 0x123456u), 0x0000FFu);
    EXPECT_EQ(p.chooseColour(nullptr, 0xABCDEFu), std::nullopt);
    EXPECT_EQ(seenOwner, nullptr);
    EXPECT_EQ(p.pendingDialogAnswers(), 0u);
    EXPECT_EQ(seenLines.size(), 5u);
    EXPECT_EQ(p.calls, (std::vector<std::string>{
                           "chooseOpenFile|Wav Files (*.Wav);;All files (*)|Wav|/music/a.mp3",
                           "chooseOpenFile|F (*.x)|x|",
                           "chooseOpenFile|F (*.x)|x|",
                           "chooseColour|123456|0000FF",
                           "chooseColour|ABCDEF|",
                       }));
}

TEST(FakePlatformCalls, EachActingCallIsRecordedInOrder)
{
    FakePlatform p;
    std::vector<int> mouse;
    p.setTrayHandler([&](int msg) { mouse.push_back(msg); });
    p.trayAdd(128, "Sablo");
    p.trayModify(159, "Sablo");
    p.setSoundWorks(false);
    EXPECT_FALSE(p.playSoundAsync("Alarme.wav"));
    p.beep();
    p.setSoundWorks(true);
    EXPECT_TRUE(p.playSoundBlocking("Carillon.wav"));
    p.shellOpen("/x/y.mp3");
    p.showHelp(7);
    EXPECT_FALSE(p.registryWrite("email", "a@b.c")); // no key yet
    p.setClipboardError(1);
    EXPECT_EQ(p.setClipboardText("a@b.c"), 1);
    EXPECT_FALSE(p.clipboardText());
    p.setClipboardError(0);
    EXPECT_EQ(p.setClipboardText("a@b.c"), 0);
    EXPECT_TRUE(p.sendTrayMouse(Platform::TrayLDoubleClick));
    p.trayDelete();

    const std::vector<std::string> expected{
        "trayAdd|128|Sablo", "trayModify|159|Sablo", "playSoundAsync|Alarme.wav", "beep",
        "playSoundBlocking|Carillon.wav", "shellOpen|/x/y.mp3", "showHelp|7",
        "registryWrite|email|a@b.c", "setClipboardText|a@b.c", "setClipboardText|a@b.c",
        "trayDelete"};
    EXPECT_EQ(p.calls, expected);
    EXPECT_EQ(mouse, std::vector<int>{Platform::TrayLDoubleClick});
    EXPECT_EQ(p.clipboardText(), "a@b.c");
    ASSERT_EQ(p.sounds().size(), 2u);
    EXPECT_FALSE(p.sounds()[0].played);
    EXPECT_TRUE(p.sounds()[1].blocking);
    EXPECT_EQ(p.trayIcon(), 0);
    EXPECT_FALSE(p.trayModify(159, "Sablo")); // no icon to modify any more
}

TEST(FakePlatformTray, WithNoTrayTheIconWaitsAndDocksInTheFirstThatStarts)
{
    // As QtPlatform: no tray, no icon made; the picture and tip changes are kept for later.
    FakePlatform p;
    int docked = 0;
    p.setTrayDockedHandler([&] {
        ++docked;
        EXPECT_EQ(p.trayKind(), Platform::TrayKind::StatusNotifier) << "the handler sees the tray";
    });
    p.setTrayRunning(Platform::TrayKind::None);
    EXPECT_FALSE(p.trayAdd(128, "Sablo"));
    EXPECT_FALSE(p.trayShown());
    EXPECT_EQ(p.trayKind(), Platform::TrayKind::None);
    EXPECT_TRUE(p.trayModify(159, "tip"));
    EXPECT_EQ(docked, 0);
    p.setTrayRunning(Platform::TrayKind::StatusNotifier);
    EXPECT_EQ(docked, 1);
    EXPECT_TRUE(p.trayShown());
    EXPECT_EQ(p.trayIcon(), 159);
    EXPECT_EQ(p.trayTip(), "tip");
    p.setTrayRunning(Platform::TrayKind::XEmbed); // once docked the icon stays where it is
    EXPECT_EQ(docked, 1);
    EXPECT_EQ(p.trayKind(), Platform::TrayKind::StatusNotifier);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"trayAdd|128|Sablo", "trayModify|159|tip", "trayDocked|2"}));

    // Deleted while it waits, it never docks.
    FakePlatform q;
    q.setTrayDockedHandler([&] { ++docked; });
    q.setTrayRunning(Platform::TrayKind::None);
    q.trayAdd(128, "Sablo");
    EXPECT_TRUE(q.trayDelete());
    q.setTrayRunning(Platform::TrayKind::XEmbed);
    EXPECT_EQ(docked, 1);
    EXPECT_FALSE(q.trayShown());
}

TEST(FakePlatformRegistry, NamesMatchWithoutCaseOnceTheKeyExists)
{
    FakePlatform p;
    EXPECT_FALSE(p.registryKeyExists());
    EXPECT_FALSE(p.registryRead("email"));
    EXPECT_TRUE(p.registryCreateKey());
    EXPECT_TRUE(p.registryWrite("Email", "moi@exemple.fr"));
    EXPECT_EQ(p.registryRead("EMAIL"), "moi@exemple.fr");
    EXPECT_FALSE(p.registryRead("Web"));
}

TEST(FakePlatformClock, BlockingSoundMovesTheClockWithoutFiring)
{
    FakePlatform p;
    p.setNow(0);
    int ticks = 0;
    p.setTimer(750, [&] { ++ticks; });
    p.setBlockingSoundMs(2000);
    p.playSoundBlocking("Carillon.wav");
    EXPECT_EQ(p.now(), 2);
    EXPECT_EQ(ticks, 0);
    p.advance(1); // the late tick comes once, then the period resumes: 2.0, 2.75
    EXPECT_EQ(ticks, 2);
}

} // namespace

// As on the desktop, help opens only a page that is where the program looks for it, and only
// with something to open it (the same switch as the shell's: no browser).
TEST(FakePlatformTest, HelpNeedsItsPageAndABrowser)
{
    TempFolder dir;
    FakePlatform p;
    p.setProgramPath((dir / "Sablo").string());
    EXPECT_FALSE(p.showHelp(0)) << "no page";
    ASSERT_TRUE(WriteWholeFile(dir / "Sablo.html", "<html></html>"));
    EXPECT_TRUE(p.showHelp(7));
    p.setShellOpenResult(false);
    EXPECT_FALSE(p.showHelp(0)) << "no browser";
    EXPECT_EQ(p.calls, (std::vector<std::string>{"showHelp|0", "showHelp|7", "showHelp|0"}));
}
