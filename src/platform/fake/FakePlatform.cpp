/*
 * Test double of Platform built on two clocks: m_wallMs for calendar time and m_monoMs for timers.
 * moveClockTo moves both together and never goes backwards, while setNow moves only the calendar.
 * advanceMs repeatedly picks the earliest timer due within its target, moves the clock there,
 * reschedules the timer and runs it. A procedure may call advanceMs again; that nested loop can
 * move the clock past the outer target, and the outer loop resumes from there. Each acting method
 * appends a '|'-joined line to calls. Scripted answers are taken from the front of their queues,
 * and the tray keeps a shown/waiting pair that setTrayRunning resolves.
 */
#include "platform/fake/FakePlatform.h"

#include "core/AppPaths.h"

#include "platform/FileOps.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cctype>

namespace {

// The smallest period a timer gets, as on the original platform: a zero period must not
// make the clock loop on one moment.
constexpr int kMinTimerPeriodMs = 10;

// Joins the parts with '|', e.g. {"killTimer", "3"} gives "killTimer|3"; because the separator
// test uses the line so far, an empty first part adds no leading '|'.
std::string join(std::initializer_list<std::string> parts)
{
    std::string line;
    for (const std::string& p : parts) {
        if (!line.empty())
            line += '|';
        line += p;
    }
    return line;
}

} // namespace

// Compares byte by byte after tolower, so registry value names "Foo" and "foo" are the same key.
bool FakePlatform::CaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

FakePlatform::FakePlatform()
    : m_wallMs(std::int64_t(1800000000) * 1000) // a Friday in January 2027, 08:00 UTC
{
}

// --- clock and timers ---------------------------------------------------------------

std::time_t FakePlatform::now() const
{
    // Rounds toward minus infinity: -1500 ms gives -2 s, not the -1 s that plain integer division
    // would give.
    std::int64_t s = m_wallMs / 1000;
    if (m_wallMs < 0 && m_wallMs % 1000 != 0)
        --s;
    return static_cast<std::time_t>(s);
}

void FakePlatform::setNow(std::time_t t)
{
    // m_monoMs is untouched, so no timer fires and none is rescheduled.
    m_wallMs = std::int64_t(t) * 1000;
}

void FakePlatform::advance(std::int64_t seconds)
{
    advanceMs(seconds * 1000);
}

void FakePlatform::moveClockTo(std::int64_t monoMs)
{
    // A nested loop that already moved past monoMs leaves the clock where it is.
    if (monoMs <= m_monoMs)
        return;
    m_wallMs += monoMs - m_monoMs;
    m_monoMs = monoMs;
}

void FakePlatform::advanceMs(std::int64_t ms)
{
    // A negative duration counts as zero and only fires what is already due.
    const std::int64_t target = m_monoMs + std::max<std::int64_t>(ms, 0);
    // Called again from a procedure, this is a nested loop: it fires what falls due in it,
    // the timer of that procedure included; the outer loop then goes on from the moment the
    // nested one left.
    for (;;) {
        // The limit includes the current moment, because a nested loop may have carried the clock
        // past target and every timer due by then must still fire.
        const std::int64_t limit = std::max(target, m_monoMs);
        int nextId = 0;
        std::int64_t nextDue = 0;
        for (const auto& [id, t] : m_timers) {
            // Stopped timers (period 0) are skipped. The strict '<' keeps the lowest id among
            // equal due times, and the map runs in id order, which is creation order.
            if (t.periodMs > 0 && t.dueMs <= limit && (nextId == 0 || t.dueMs < nextDue)) {
                nextId = id;
                nextDue = t.dueMs;
            }
        }
        if (nextId == 0)
            break;
        moveClockTo(nextDue);
        // Rescheduled before it runs, so that a loop its procedure opens fires it again.
        Timer& t = m_timers[nextId];
        // If the clock is already later, for example a block moved it to 450 while a timer with
        // period 100 was due at 200, then 300 is already past, so the next due time becomes 550
        // and the missed periods are dropped.
        t.dueMs = nextDue + t.periodMs;
        if (t.dueMs <= m_monoMs)
            t.dueMs = m_monoMs + t.periodMs;
        fire(nextId);
    }
    // This is a no-op when a nested loop already moved the clock beyond target.
    moveClockTo(target);
}

void FakePlatform::blockThread(std::int64_t ms)
{
    // Only the clock moves; no timer fires here.
    moveClockTo(m_monoMs + std::max<std::int64_t>(ms, 0));
}

void FakePlatform::fire(int id)
{
    // A timer killed before it fires is silently skipped.
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // Keeps the procedure alive even if it kills its own timer.
    std::shared_ptr<std::function<void()>> proc = it->second.proc;
    // An empty std::function is not called.
    if (proc && *proc)
        (*proc)();
}

bool FakePlatform::fireTimer(int id)
{
    if (m_timers.count(id) == 0)
        return false;
    fire(id);
    return true;
}

std::vector<FakePlatform::TimerInfo> FakePlatform::timers() const
{
    std::vector<TimerInfo> out;
    for (const auto& [id, t] : m_timers)
        out.push_back({id, t.periodMs});
    return out;
}

int FakePlatform::setTimer(int periodMs, std::function<void()> proc)
{
    ++m_setTimerCalls;
    int id = 0;
    // A call listed by failSetTimerCall still counts and is recorded, but it creates no timer and
    // returns id 0.
    if (m_failingTimerCalls.count(m_setTimerCalls) == 0) {
        id = m_nextTimerId++;
        Timer t;
        // For example, setTimer(0, ...) gets a period of 10 and first falls due 10 ms after the
        // current timer clock.
        t.periodMs = std::max(periodMs, kMinTimerPeriodMs);
        t.dueMs = m_monoMs + t.periodMs;
        t.proc = std::make_shared<std::function<void()>>(std::move(proc));
        m_timers[id] = std::move(t);
    }
    // The line records the requested period, not the clamped one.
    calls.push_back(join({"setTimer", std::to_string(periodMs), std::to_string(id)}));
    return id;
}

void FakePlatform::killTimer(int id)
{
    calls.push_back(join({"killTimer", std::to_string(id)}));
    // Unknown ids are recorded too; erasing them changes nothing.
    m_timers.erase(id);
}

void FakePlatform::setTimerInterval(int id, int periodMs)
{
    calls.push_back(join({"setTimerInterval", std::to_string(id), std::to_string(periodMs)}));
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // Zero or negative stops the timer without removing it. Any other value restarts its schedule
    // from the current moment.
    it->second.periodMs = periodMs > 0 ? std::max(periodMs, kMinTimerPeriodMs) : 0;
    it->second.dueMs = m_monoMs + it->second.periodMs;
}

// --- message boxes -------------------------------------------------------------------

int FakePlatform::messageBox(const std::string& text, const std::string& caption,
                             unsigned style, QObject* owner)
{
    calls.push_back(join({"messageBox", text, caption, std::to_string(style)}));
    // An index is kept rather than a reference, because the hook may append more boxes and
    // reallocate m_messages.
    const std::size_t index = m_messages.size();
    m_messages.push_back({text, caption, style, owner, 0, false});

    int answer = 0;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    if (onMessageBox) {
        const Message copy = m_messages[index]; // the hook may open further boxes
        const int hooked = onMessageBox(copy);
        // A queued answer wins over the hook's result; the hook still runs either way.
        if (answer == 0)
            answer = hooked;
    }
    // Zero means no answer came from the script, so the box falls back to a default below.
    const bool scripted = answer != 0;
    if (!scripted) {
        // The low four bits of style select the button set.
        switch (style & 0xFu) {
        case MB_OKCANCEL: answer = okCancelDefault; break;
        case MB_YESNO: answer = yesNoDefault; break;
        default: answer = IDOK; break;
        }
    }
    m_messages[index].answer = answer;
    m_messages[index].scripted = scripted;
    return answer;
}

int FakePlatform::unscriptedQuestions() const
{
    // Counts boxes other than MB_OK that took a default answer.
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
        [](const Message& m) { return (m.style & 0xFu) != MB_OK && !m.scripted; }));
}

// --- tray ----------------------------------------------------------------------------

bool FakePlatform::trayAdd(int iconId, const std::string& tip)
{
    calls.push_back(join({"trayAdd", std::to_string(iconId), tip}));
    m_trayIcon = iconId;
    m_trayTip = tip;
    // As on the desktop: with no tray the icon waits for one.
    m_trayShown = m_trayRunning != TrayKind::None;
    // A waiting icon is neither shown nor gone: trayModify still accepts it, and setTrayRunning
    // docks it.
    m_trayWaiting = !m_trayShown;
    m_trayKind = m_trayRunning;
    return m_trayShown;
}

bool FakePlatform::trayModify(int iconId, const std::string& tip)
{
    calls.push_back(join({"trayModify", std::to_string(iconId), tip}));
    // Modifying fails only before any trayAdd or after trayDelete.
    if (!m_trayShown && !m_trayWaiting)
        return false;
    m_trayIcon = iconId;
    m_trayTip = tip;
    return true;
}

bool FakePlatform::trayDelete()
{
    calls.push_back("trayDelete");
    // A waiting icon counts as present, so deleting it returns true.
    const bool was = m_trayShown || m_trayWaiting;
    m_trayShown = m_trayWaiting = false;
    m_trayKind = TrayKind::None;
    m_trayIcon = 0;
    m_trayTip.clear();
    return was;
}

void FakePlatform::setTrayRunning(TrayKind kind)
{
    m_trayRunning = kind;
    // Only a waiting icon docks, and only when a real tray starts.
    if (!m_trayWaiting || kind == TrayKind::None)
        return;
    m_trayWaiting = false;
    m_trayShown = true;
    m_trayKind = kind;
    calls.push_back(join({"trayDocked", std::to_string(int(kind))}));
    if (m_trayDocked) {
        // A copy is called, so the handler may replace itself safely.
        auto docked = m_trayDocked;
        docked();
    }
}

void FakePlatform::setTrayHandler(std::function<void(int)> handler)
{
    m_trayHandler = std::move(handler);
}

bool FakePlatform::sendTrayMouse(int msg)
{
    if (!m_trayHandler)
        return false;
    auto handler = m_trayHandler; // the handler may replace itself
    handler(msg);
    return true;
}

// --- sound ---------------------------------------------------------------------------

bool FakePlatform::playSoundAsync(const std::string& nameOrPath)
{
    calls.push_back(join({"playSoundAsync", nameOrPath}));
    // An empty name never plays, even while sound works.
    const bool played = m_soundWorks && !nameOrPath.empty();
    m_sounds.push_back({nameOrPath, false, played});
    return played;
}

bool FakePlatform::playSoundBlocking(const std::string& nameOrPath)
{
    calls.push_back(join({"playSoundBlocking", nameOrPath}));
    const bool played = m_soundWorks && !nameOrPath.empty();
    m_sounds.push_back({nameOrPath, true, played});
    // A played blocking sound moves the clock without firing timers; a failed one takes no time.
    if (played)
        blockThread(m_blockingSoundMs);
    return played;
}

void FakePlatform::beep()
{
    calls.push_back("beep");
    ++m_beeps;
}

// --- registry ------------------------------------------------------------------------

void FakePlatform::setRegistryValue(const std::string& value, const std::string& data)
{
    m_registryKey = true;
    // Storing a value also creates the key, so registryRead can see it.
    m_registry[value] = data;
}

std::optional<std::string> FakePlatform::registryRead(const std::string& value) const
{
    // Without the key, no value is visible, even one stored earlier.
    if (!m_registryKey)
        return std::nullopt;
    auto it = m_registry.find(value);
    if (it == m_registry.end())
        return std::nullopt;
    return it->second;
}

bool FakePlatform::registryWrite(const std::string& value, const std::string& data)
{
    calls.push_back(join({"registryWrite", value, data}));
    if (!m_registryKey) {
        // As the real registry file: a write without the key is a settings write that failed.
        FileWriteResult missing;
        missing.status = FileWriteResult::CannotOpen;
        missing.error = ENOENT;
        missing.detail = "cannot open " + m_windowsDir + "/registry";
        // The failure is reported the same way a failed settings-file write is, so
        // TakeSettingsWriteFailure returns it.
        NoteSettingsWriteFailure(m_windowsDir + "/registry", missing);
        return false;
    }
    m_registry[value] = data;
    return true;
}

bool FakePlatform::registryCreateKey()
{
    calls.push_back("registryCreateKey");
    m_registryKey = true;
    return true;
}

// --- files and shell -----------------------------------------------------------------

bool FakePlatform::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    calls.push_back(join({"copyFile", from, to, failIfExists ? "1" : "0"}));
    return FileOps::copyFile(from, to, failIfExists);
}

bool FakePlatform::moveFile(const std::string& from, const std::string& to)
{
    calls.push_back(join({"moveFile", from, to}));
    return FileOps::moveFile(from, to);
}

bool FakePlatform::fileExists(const std::string& path) const
{
    return FileOps::fileExists(path);
}

bool FakePlatform::shellOpen(const std::string& target)
{
    calls.push_back(join({"shellOpen", target}));
    return m_shellOpenResult;
}

bool FakePlatform::showHelp(int context)
{
    calls.push_back(join({"showHelp", std::to_string(context)}));
    // As on the desktop: the page must be there, and a browser to open it.
    return fileExists(FindProgramFile(*this, "Sablo.html")) && m_shellOpenResult;
}

bool FakePlatform::startCalculatorOnTop()
{
    calls.push_back("startCalculatorOnTop");
    return m_calculatorAvailable;
}

// --- clipboard -----------------------------------------------------------------------

int FakePlatform::setClipboardText(const std::string& text)
{
    calls.push_back(join({"setClipboardText", text}));
    // A non-zero error leaves the clipboard unchanged and is returned as is.
    if (m_clipboardError != 0)
        return m_clipboardError;
    m_clipboard = text;
    return 0;
}
