#pragma once
// Test double of the platform: a clock the test sets and moves, timers driven by that clock,
// message boxes answered from a script, and every call that acts recorded as a readable line.
//
// Recorded lines ("calls"), one per call that acts or asks the user:
//   messageBox|<text>|<caption>|<style>      setTimer|<periodMs>|<id, 0 when refused>
//   chooseOpenFile|<filter>|<defaultSuffix>|<chosen path, empty after Cancel>  (more in fileChoosers())
//   chooseColour|<colour, 6 hex digits BBGGRR>|<chosen, empty after Cancel>
//   choosePrinter|<PDF path printed to, empty after Cancel>
//   killTimer|<id>   setTimerInterval|<id>|<periodMs>
//   trayAdd|<icon>|<tip>   trayModify|<icon>|<tip>   trayDelete   trayDocked|<kind>
//   playSoundAsync|<name>   playSoundBlocking|<name>   beep
//   registryCreateKey   registryWrite|<value>|<data>
//   copyFile|<from>|<to>|<failIfExists 0/1>   moveFile|<from>|<to>
//   shellOpen|<target>   showHelp|<context>   startCalculatorOnTop   setClipboardText|<text>
// Pure queries (now, paths, names, keyboard state, registryRead, clipboardText, fileExists)
// are not recorded, so that sequences stay readable.
//
// Timers model the Qt platform's (the platform contract test holds both to the same scenarios):
// - advance() is an event loop running for that long: the main loop, or, called from a
//   procedure or a hook, the modal loop of the window, box or menu it stands for. It fires
//   every timer whose due moments it crosses, in time order (ties in creation order); the clock
//   reads the due moment while a procedure runs. The timer whose procedure is running fires
//   too: a procedure that opens a modal loop is re-entered from it.
// - blockThread() is the thread busy without a loop (a blocking sound, a long computation): the
//   clock moves and nothing fires. Once a loop runs again, each timer that fell due meanwhile
//   fires once and is rescheduled one period after that moment: missed periods are dropped.
// - A timer killed or stopped, from its own procedure too, never fires again; a procedure that
//   kills its own timer at its first call is a single shot.

#include "platform/Platform.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FakePlatform : public Platform {
public:
    struct Message {
        std::string text;
        std::string caption;
        unsigned style = 0;
        QObject* owner = nullptr;
        int answer = 0;
        bool scripted = false; // answered from queueAnswer() or onMessageBox
    };
    struct Sound {
        std::string name;
        bool blocking = false;
        bool played = false;
    };
    struct TimerInfo {
        int id = 0;
        int periodMs = 0; // 0 = stopped
    };

    FakePlatform();

    // Every call that acts, in order (format above).
    std::vector<std::string> calls;

    // --- clock --------------------------------------------------------------
    void setNow(std::time_t t); // moves the calendar clock only; timers keep their schedule
    // An event loop runs this long (see Timers above).
    void advance(std::int64_t seconds);
    void advanceMs(std::int64_t ms);
    // The thread is busy this long without running a loop (see Timers above).
    void blockThread(std::int64_t ms);

    // --- timers ---------------------------------------------------------------
    std::vector<TimerInfo> timers() const; // live timers in creation order
    bool fireTimer(int id);                // runs the procedure now; false when no such timer
    // The n-th call of setTimer (1-based, counting all calls) returns 0.
    void failSetTimerCall(int n) { m_failingTimerCalls.insert(n); }

    // --- message boxes -----------------------------------------------------------
    // Answers are used in order. With an empty queue: MB_OK boxes get IDOK; MB_OKCANCEL boxes
    // get okCancelDefault (IDOK) and MB_YESNO boxes yesNoDefault (IDYES); such a question is
    // counted by unscriptedQuestions().
    void queueAnswer(int answer) { m_answers.push_back(answer); }
    int okCancelDefault = IDOK;
    int yesNoDefault = IDYES;
    // Called for every box while it is "open"; when the queue gave no answer, a non-zero result
    // is the answer. Lets a test act during the modal loop of the box, e.g. move the clock.
    std::function<int(const Message&)> onMessageBox;
    const std::vector<Message>& messages() const { return m_messages; }
    void forgetMessages() { m_messages.clear(); }
    int unscriptedQuestions() const;
    std::size_t pendingAnswers() const { return m_answers.size(); }

    // --- open-file, colour and print dialogs --------------------------------------
    // Answers of the open-file and colour dialogs, used in order; nullopt plays Cancel, and so
    // does an empty queue. As the desktop's dialog does, an open-file answer whose file name
    // has no '.' comes back with the default suffix added.
    void queueOpenFile(std::optional<std::string> path) { m_openFiles.push_back(std::move(path)); }
    // Every open-file dialog asked for, in order, with what it was opened on.
    struct FileChooser {
        std::string filter;
        std::string defaultSuffix;
        std::string startFolder;
        bool mustExist = true;
        QObject* owner = nullptr;
        std::optional<std::string> answer;
    };
    const std::vector<FileChooser>& fileChoosers() const { return m_fileChoosers; }
    void queueColour(std::optional<unsigned> colour) { m_colours.push_back(colour); }
    std::size_t pendingDialogAnswers() const { return m_openFiles.size() + m_colours.size(); }
    // The print dialog is accepted with a printer writing a PDF to this path; empty = Cancel.
    std::string printPdfPath;
    // Called for every dialog (open file, colour, print) while it is "open", with its call
    // line so far ("chooseColour|0000FF") and its owner: lets a test look at the owner then.
    std::function<void(const std::string& call, QObject* owner)> onDialog;

    // --- tray -----------------------------------------------------------------------
    bool trayShown() const { return m_trayShown; } // the icon is in a tray
    // The icon's picture and tip, also while it waits for a tray; 0 and empty without an icon.
    int trayIcon() const { return m_trayIcon; }
    const std::string& trayTip() const { return m_trayTip; }
    // The tray that runs (XEmbed unless a test says otherwise). An icon added while none ran
    // docks in the one that starts ("trayDocked|<1 XEmbed, 2 StatusNotifier>"), then the docked
    // handler runs.
    void setTrayRunning(TrayKind kind);
    QMenu* trayMenu() const { return m_trayMenu; }
    // Delivers a mouse message to the tray handler; false when no handler is set.
    bool sendTrayMouse(int msg);

    // --- sound -----------------------------------------------------------------------
    const std::vector<Sound>& sounds() const { return m_sounds; }
    int beeps() const { return m_beeps; }
    void setSoundWorks(bool works) { m_soundWorks = works; }
    // A blocking sound blocks the thread this long (blockThread) before it returns.
    void setBlockingSoundMs(int ms) { m_blockingSoundMs = ms; }

    // --- places and names ------------------------------------------------------------
    void setWindowsDir(std::string dir) { m_windowsDir = std::move(dir); }
    void setUserDataDir(std::string dir) { m_userDataDir = std::move(dir); }
    void setProgramPath(std::string path) { m_programPath = std::move(path); }
    void setXDrive(std::string dir) { m_xDrive = std::move(dir); }
    void setLoginName(std::string name) { m_loginName = std::move(name); }
    void setUserLocaleName(std::string name) { m_localeName = std::move(name); }
    void setAutostartDir(std::string dir) { m_autostartDir = std::move(dir); }

    // --- registry (in memory) ---------------------------------------------------------
    void setRegistryKey(bool exists) { m_registryKey = exists; }
    void setRegistryValue(const std::string& value, const std::string& data); // creates the key

    // --- shell ------------------------------------------------------------------------
    // False: nothing on the desktop opens addresses and files (no browser); shellOpen fails,
    // and so does showHelp, which also fails when the help page "Sablo.html" is not where
    // the program looks for it.
    void setShellOpenResult(bool ok) { m_shellOpenResult = ok; }
    void setCalculatorAvailable(bool ok) { m_calculatorAvailable = ok; }

    // --- clipboard and keyboard ------------------------------------------------------
    void setClipboard(std::optional<std::string> text) { m_clipboard = std::move(text); }
    void setClipboardError(int code) { m_clipboardError = code; } // returned by setClipboardText
    void setShiftDown(bool down) { m_shift = down; }
    void setCtrlDown(bool down) { m_ctrl = down; }
    void setDoubleClickMs(int ms) { m_doubleClickMs = ms; }

    // --- Platform ---------------------------------------------------------------------
    std::time_t now() const override;
    std::int64_t nowMs() const override { return m_wallMs; }
    int messageBox(const std::string& text, const std::string& caption, unsigned style,
                   QObject* owner = nullptr) override;
    std::optional<std::string> chooseOpenFile(QObject* owner, const std::string& filter,
                                              const std::string& defaultSuffix, const std::string& startFolder = {},
                                              bool mustExist = true) override;
    std::optional<unsigned> chooseColour(QObject* owner, unsigned colour) override;
    std::unique_ptr<QPrinter> choosePrinter(QObject* owner) override;
    int setTimer(int periodMs, std::function<void()> proc) override;
    void killTimer(int id) override;
    void setTimerInterval(int id, int periodMs) override;
    bool trayAdd(int iconId, const std::string& tip) override;
    bool trayModify(int iconId, const std::string& tip) override;
    bool trayDelete() override;
    TrayKind trayKind() const override { return m_trayShown ? m_trayKind : TrayKind::None; }
    void setTrayDockedHandler(std::function<void()> handler) override { m_trayDocked = std::move(handler); }
    void setTrayMenu(QMenu* menu) override { m_trayMenu = menu; }
    void setTrayHandler(std::function<void(int mouseMsg)> handler) override;
    bool playSoundAsync(const std::string& nameOrPath) override;
    bool playSoundBlocking(const std::string& nameOrPath) override;
    void beep() override;
    std::string windowsDir() const override { return m_windowsDir; }
    std::string userDataDir() const override { return m_userDataDir; }
    std::string programPath() const override { return m_programPath; }
    std::string xDrive() const override { return m_xDrive; }
    std::string loginName() const override { return m_loginName; }
    std::string userLocaleName() const override { return m_localeName; }
    std::string autostartDir() const override { return m_autostartDir; }
    std::optional<std::string> registryRead(const std::string& value) const override;
    bool registryWrite(const std::string& value, const std::string& data) override;
    bool registryKeyExists() const override { return m_registryKey; }
    bool registryCreateKey() override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool fileExists(const std::string& path) const override;
    bool shellOpen(const std::string& target) override;
    bool showHelp(int context) override;
    bool startCalculatorOnTop() override;
    int setClipboardText(const std::string& text) override;
    std::optional<std::string> clipboardText() const override { return m_clipboard; }
    bool shiftDown() const override { return m_shift; }
    bool ctrlDown() const override { return m_ctrl; }
    int doubleClickMs() const override { return m_doubleClickMs; }

private:
    struct Timer {
        int periodMs = 0;
        std::int64_t dueMs = 0; // on the monotonic clock; meaningless while stopped
        std::shared_ptr<std::function<void()>> proc;
    };
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void moveClockTo(std::int64_t monoMs);
    void fire(int id);

    std::int64_t m_wallMs;     // calendar time, ms since 1970
    std::int64_t m_monoMs = 0; // timer clock
    int m_nextTimerId = 1;
    int m_setTimerCalls = 0;
    std::map<int, Timer> m_timers;
    std::set<int> m_failingTimerCalls;

    std::deque<int> m_answers;
    std::deque<std::optional<std::string>> m_openFiles;
    std::deque<std::optional<unsigned>> m_colours;
    std::vector<FileChooser> m_fileChoosers;
    std::vector<Message> m_messages;

    bool m_trayShown = false;
    bool m_trayWaiting = false; // added while no tray ran
    TrayKind m_trayRunning = TrayKind::XEmbed;
    TrayKind m_trayKind = TrayKind::None;
    int m_trayIcon = 0;
    std::string m_trayTip;
    std::function<void(int)> m_trayHandler;
    std::function<void()> m_trayDocked;
    QMenu* m_trayMenu = nullptr;

    std::vector<Sound> m_sounds;
    int m_beeps = 0;
    bool m_soundWorks = true;
    int m_blockingSoundMs = 0;

    std::string m_windowsDir = "/tmp/sablo-fake/windows";
    std::string m_userDataDir = "/tmp/sablo-fake/data/sablo";
    std::string m_programPath = "/opt/sablo/Sablo";
    std::string m_xDrive = "/mnt/x";
    std::string m_loginName = "user";
    std::string m_localeName = "fr_FR";
    std::string m_autostartDir = "/tmp/sablo-fake/config/autostart";

    bool m_registryKey = false;
    std::map<std::string, std::string, CaseLess> m_registry;

    bool m_shellOpenResult = true;
    bool m_calculatorAvailable = true;

    std::optional<std::string> m_clipboard;
    int m_clipboardError = 0;
    bool m_shift = false;
    bool m_ctrl = false;
    int m_doubleClickMs = 500;
};
