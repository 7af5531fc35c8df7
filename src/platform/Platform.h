#pragma once
// The operating-system services the program uses, behind one interface, so that
// the logic runs headless in tests (FakePlatform) and on the desktop (QtPlatform).

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QObject;
class QPrinter;

// Device resolution of every print: the page layout is given in device pixels (side margins
// 100, top and bottom 300), which at this resolution are a third of an inch and one inch.
constexpr int kPrintResolution = 300;

// Message box styles, values as the original toolkit numbers them.
enum MsgButtons : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4 };
enum MsgIcon : unsigned {
    MB_NOICON = 0x0,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40
};
enum MsgResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// Buttons and icon combine into one style (C++20 deprecates '|' between two enumerations).
constexpr unsigned operator|(MsgButtons b, MsgIcon i) { return unsigned(b) | unsigned(i); }
constexpr unsigned operator|(MsgIcon i, MsgButtons b) { return unsigned(b) | unsigned(i); }

class Platform {
public:
    virtual ~Platform() = default;

    // --- clock and time -------------------------------------------------
    // Calendar time in whole seconds since 1970-01-01 00:00 UTC.
    virtual std::time_t now() const = 0;
    // The same clock in milliseconds.
    virtual std::int64_t nowMs() const { return std::int64_t(now()) * 1000; }

    // --- user interaction ------------------------------------------------
    // Returns IDOK, IDCANCEL, IDYES or IDNO. owner may be null.
    virtual int messageBox(const std::string& text, const std::string& caption,
                           unsigned style, QObject* owner = nullptr) = 0;
    // The open-file dialog for one file. filter in Qt's syntax
    // ("Wav Files (*.Wav);;All files (*)"), the first entry selected; defaultSuffix is added
    // to a chosen name whose file name has no '.'. The dialog opens in startFolder (empty: where
    // the desktop likes). mustExist: only an existing file can be chosen; otherwise a new name
    // may be typed too (a file that the program will write). nullopt when the user cancels.
    // Overrides repeat these defaults.
    virtual std::optional<std::string> chooseOpenFile(QObject* owner, const std::string& filter,
                                                      const std::string& defaultSuffix,
                                                      const std::string& startFolder = {},
                                                      bool mustExist = true) = 0;
    // The colour dialog, opened on colour; colours are 0x00BBGGRR. nullopt when cancelled.
    virtual std::optional<unsigned> chooseColour(QObject* owner, unsigned colour) = 0;
    // The print dialog: one copy of the whole document, at kPrintResolution. Returns the
    // printer the user set up, or nullptr when the user cancels or no printer can be had.
    // (Callers include <QPrinter>: the printer is a Qt print-support object.)
    virtual std::unique_ptr<QPrinter> choosePrinter(QObject* owner) = 0;

    // --- timers: fire on the GUI thread, also inside nested modal loops ----
    // The procedure is called from whatever event loop runs, the modal loops it opened itself
    // included (it is then re-entered); never while the thread is blocked without a loop.
    // A period below 10 ms is 10 ms. A procedure may kill or re-arm its own timer.
    // Returns a non-zero id, or 0 when the timer cannot be made.
    virtual int setTimer(int periodMs, std::function<void()> proc) = 0;
    virtual void killTimer(int id) = 0;
    // Changes the period of a running timer (0 keeps it stopped until re-armed).
    virtual void setTimerInterval(int id, int periodMs) = 0;

    // --- tray icon ---------------------------------------------------------
    // The tray that shows the icon. An XEmbed tray embeds a window of the program's own, which
    // hears clicks, double clicks and the mouse moving over it. A StatusNotifierItem host (on
    // the session bus) draws the icon itself and reports a click (Activate), a middle click
    // (SecondaryActivate) and, where it draws no menu of its own, a right click; it shows the
    // item's exported menu on a right click.
    enum class TrayKind { None, XEmbed, StatusNotifier };
    // False when no tray runs (the kind is then None): the icon is kept, with its later
    // modifications, and docks by itself in the first tray that starts; the docked handler
    // then runs, from the event loop.
    virtual bool trayAdd(int iconId, const std::string& tip) = 0;
    virtual bool trayModify(int iconId, const std::string& tip) = 0;
    virtual bool trayDelete() = 0;
    virtual TrayKind trayKind() const = 0;
    virtual void setTrayDockedHandler(std::function<void()> handler) = 0;
    // The menu a StatusNotifierItem host shows for the icon (null for none). An XEmbed tray
    // shows none: there a right click is the program's own.
    virtual void setTrayMenu(QMenu* menu) = 0;
    // Mouse messages on the tray icon, as numbered by the original platform.
    enum TrayMouse { TrayMove = 0x0200, TrayLButtonDown = 0x0201, TrayLButtonUp = 0x0202,
                     TrayLDoubleClick = 0x0203, TrayRButtonDown = 0x0204, TrayRDoubleClick = 0x0206,
                     TrayMButtonDown = 0x0207 };
    virtual void setTrayHandler(std::function<void(int mouseMsg)> handler) = 0;

    // --- sound -------------------------------------------------------------
    // False when the sound cannot be played (caller then beeps).
    virtual bool playSoundAsync(const std::string& nameOrPath) = 0;
    virtual bool playSoundBlocking(const std::string& nameOrPath) = 0;
    virtual void beep() = 0;

    // --- where things are ----------------------------------------------------
    // Folder standing for the Windows directory (holds Sablo.ini), no trailing slash.
    virtual std::string windowsDir() const = 0;
    // Folder for the user's own data files when the program is installed:
    // $XDG_DATA_HOME/sablo (default ~/.local/share/sablo), no trailing slash.
    virtual std::string userDataDir() const = 0;
    // Full path of the running program (e.g. /opt/sablo/Sablo).
    virtual std::string programPath() const = 0;
    // Folder standing for drive X:, no trailing slash.
    virtual std::string xDrive() const = 0;
    virtual std::string loginName() const = 0;
    // Name of the user's locale as the C library would report it ("fr_FR.UTF-8").
    virtual std::string userLocaleName() const = 0;
    // Folder of the desktop's start-at-login entries of this user: $XDG_CONFIG_HOME/autostart
    // (default ~/.config/autostart), no trailing slash.
    virtual std::string autostartDir() const = 0;

    // --- registry stand-in: values under SOFTWARE\Vantor\Sablo\2.0 -----------
    // nullopt when the key or value is missing.
    virtual std::optional<std::string> registryRead(const std::string& value) const = 0;
    virtual bool registryWrite(const std::string& value, const std::string& data) = 0;
    virtual bool registryKeyExists() const = 0;
    virtual bool registryCreateKey() = 0;

    // --- files ---------------------------------------------------------------
    // Copy; with failIfExists false an existing target is overwritten.
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
    // Move that never overwrites: fails when 'to' exists or 'from' does not.
    virtual bool moveFile(const std::string& from, const std::string& to) = 0;
    virtual bool fileExists(const std::string& path) const = 0;

    // --- shell, help, other programs -----------------------------------------
    // "open" verb on a file, a web address or a mail link; an executable is started.
    virtual bool shellOpen(const std::string& target) = 0;
    // Help file beside the program; context 0 = contents page. False when it cannot be
    // shown (no help file, nothing to open it with).
    virtual bool showHelp(int context) = 0;
    // Starts the desktop's calculator and keeps its windows on top. False when none.
    virtual bool startCalculatorOnTop() = 0;

    // --- clipboard and keyboard ------------------------------------------------
    // 0 on success, else 1 = cannot open, 2 = cannot empty, 3 = cannot set data.
    virtual int setClipboardText(const std::string& text) = 0;
    virtual std::optional<std::string> clipboardText() const = 0;
    virtual bool shiftDown() const = 0;
    virtual bool ctrlDown() const = 0;
    virtual int doubleClickMs() const = 0;
};
