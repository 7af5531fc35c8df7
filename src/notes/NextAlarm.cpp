/*
 * Computes a note's next alarm from the note window's pickers: the picked date and time, one step
 * of the note's type (left out while Shift is held), an optional delay, then minus the advance
 * warning. It also writes the warning and music blocks that end a stored note text, and splits
 * them off again for display, where a block is recognised only in exactly the shape written here.
 * Two NextAlarm overloads share ComputeNextAlarm: one takes the clock, key state and message box
 * from Platform, the other takes a time and callback.
 */
#include "notes/NextAlarm.h"

#include "notes/NoteTypes.h"
#include "platform/Platform.h"
#include "res/Strings.h"

#include <charconv>
#include <functional>
#include <cmath>
#include <limits>

namespace {

constexpr int kIdsNoPartTimeDay = 32857;
const char kMsgPrev[] = "²msgPrev";
const char kPrev[] = "²prev";
const char kMusik[] = "²musik";
const char kMusicLead[] = " \r\n ";

// Next part-time working day after the alarm's weekday (1 = Sunday .. 7 =
// Saturday); 0 with a message when no day is set.
struct StepHost {
    // May be empty: PartTimeStep then returns 0 without telling anyone.
    std::function<void()> noPartTimeDay;
};

// Example: Friday is dayOfWeek 6, so monday0 is 4; with Monday to Friday set, k = 1 and 2 hit
// Saturday and Sunday, and k = 3 hits Monday, giving 3 days. When only the alarm's own weekday is
// set, k reaches 7 and the step is a week.
double PartTimeStep(int dayOfWeek, const StepHost& host, const int (&partTimeDays)[7])
{
    bool any = false;
    for (int flag : partTimeDays)
        any = any || flag != 0;
    if (!any) {
        if (host.noPartTimeDay)
            host.noPartTimeDay();
        return 0.0;
    }
    const int monday0 = (dayOfWeek + 5) % 7; // Sunday 1 -> 6, Monday 2 -> 0
    for (int k = 1; k <= 7; ++k) {
        if (partTimeDays[(monday0 + k) % 7] != 0)
            return k;
    }
    return 0.0; // not reached: some flag is set
}

// Days added by one occurrence of the note's type, from the alarm's calendar fields.
double TypeStep(int type, int count, DateTime alarm, const StepHost& host, const int (&partTimeDays)[7])
{
    const CalendarFields f = SplitDateTime(alarm.m_dt);
    const double x = count;
    switch (type) {
    case NoteType::Ponctuelle: return 0.0;
    // dayOfWeek 6 is Friday in the 1 = Sunday numbering, so a weekday alarm on Friday jumps over
    // the weekend to Monday.
    case NoteType::QuotidienneOuvres: return f.dayOfWeek == 6 ? 3.0 : 1.0;
    case NoteType::QuotidienneTempsPartiel: return PartTimeStep(f.dayOfWeek, host, partTimeDays);
    case NoteType::Quotidienne: return 1.0;
    case NoteType::Hebdomadaire: return 7.0;
    case NoteType::Mensuelle: return MonthLength(f.year, f.month);
    // The leap test uses only the alarm's year modulo 4, so 2100 also gives 366 days.
    case NoteType::Annuelle: return f.year % 4 == 0 ? 366.0 : 365.0;
    case NoteType::ToutesLesXMinutes: return DateTime::span(0, 0, x, 0);
    case NoteType::ToutesLesXHeures: return DateTime::span(0, x, 0, 0);
    case NoteType::TousLesXJours: return x;
    case NoteType::ToutesLesXSemaines: return 7.0 * x;
    case NoteType::TousLesXMois:
        return static_cast<double>(MonthsSpanDays(f.year, f.month, count));
    case NoteType::ToutesLesXAnnees:
        // 12LL keeps the month count in long long, whatever the count.
        return static_cast<double>(MonthsSpanDays(f.year, f.month, 12LL * count));
    default: return 0.0; // no selection
    }
}

} // namespace

// Keeps only the date part of the picked date and uses the picker's hour and minute with seconds
// 0; no picked date means 0.0, no alarm.
DateTime AlarmFromPickers(const NextAlarmInput& in)
{
    if (!in.date)
        return DateTime(0.0);
    const CalendarFields d = SplitDateTime(in.date->m_dt);
    return DateTime::fromFields(d.year, d.month, d.day, in.hour, in.minute, 0);
}

namespace {

NextAlarmResult ComputeNextAlarm(const NextAlarmInput& in, std::time_t now, const int (&partTimeDays)[7],
                                 const StepHost& host, const std::function<bool()>& shiftDown)
{
    NextAlarmResult r;
    r.pickerAlarm = AlarmFromPickers(in);
    double alarm = r.pickerAlarm.m_dt;

    bool stepped = true;
    // Without a picked date, a count of 0 leaves the alarm at 0 with no step; otherwise the step
    // is counted from now.
    if (alarm == 0.0) {
        if (in.count == 0)
            stepped = false;
        else
            alarm = DateTime::fromTime(now).m_dt;
    }

    if (stepped) {
        const double step = TypeStep(in.type, in.count, DateTime(alarm), host, partTimeDays);
        // The key state is read after a possible message box: what counts is
        // whether Shift is held when the step would be added.
        if (!(shiftDown && shiftDown()))
            alarm += step;
    }

    // A delay on a note that still has no alarm is counted from now.
    if (in.delayHour != 0 || in.delayMinute != 0) {
        const double base = alarm != 0.0 ? alarm : DateTime::fromTime(now).m_dt;
        alarm = base + DateTime::span(0, in.delayHour, in.delayMinute, 0);
    }

    const long long unitSeconds = WarningUnitSeconds(in.warningUnit);
    // Example: 15 with a 60-second unit is 900 s, or 0.0104 days earlier; warningSpan keeps that
    // amount for the caller.
    if (in.warningAmount != 0 && unitSeconds != 0) {
        const double span = static_cast<double>(in.warningAmount * unitSeconds) / 86400.0;
        alarm -= span;
        r.warningSpan = span;
    }

    r.alarm = DateTime(alarm, DateTime::Valid);
    return r;
}

} // namespace

NextAlarmResult NextAlarm(const NextAlarmInput& in, Platform& platform, const int (&partTimeDays)[7])
{
    StepHost host;
    host.noPartTimeDay = [&platform] {
        platform.messageBox(LoadString(kIdsNoPartTimeDay), "Sablo", unsigned(MB_OK) | unsigned(MB_ICONINFORMATION));
    };
    return ComputeNextAlarm(in, platform.now(), partTimeDays, host, [&platform] { return platform.shiftDown(); });
}

// No Shift check here, so the step is always added.
NextAlarmResult NextAlarm(const NextAlarmInput& in, std::time_t now, const int (&partTimeDays)[7],
                          const std::function<void()>& noPartTimeDay)
{
    StepHost host;
    host.noPartTimeDay = noPartTimeDay;
    return ComputeNextAlarm(in, now, partTimeDays, host, {});
}

// Turns a span in days into whole seconds, truncated toward zero and clamped. 9.2e18 is used as
// the upper bound because the largest long long, as a double, rounds up to 2^63, which would not
// convert back. NaN gives 0.
long long AdvanceWarningSeconds(double negativeSpanDays)
{
    const double v = std::trunc(negativeSpanDays * 86400.0 + 0.5 / 86400.0);
    // Keep the conversion defined whatever the span.
    constexpr double lo = static_cast<double>(std::numeric_limits<long long>::min());
    constexpr double hi = 9.2e18;
    if (std::isnan(v))
        return 0;
    if (v <= lo)
        return std::numeric_limits<long long>::min();
    if (v >= hi)
        return static_cast<long long>(hi);
    return static_cast<long long>(v);
}

std::string WarningSentence(bool english, const std::string& amountText, const std::string& unitText)
{
    if (english)
        return "You asked to be warned " + amountText + " " + unitText + " before.";
    return "Vous avez demandé à être prévenu(e) " + amountText + " " + unitText + " avant.";
}

// Layout read back by SplitWarningBlock: line break, "²msgPrev", the sentence, "²prev", then the
// seconds.
std::string WarningBlock(const std::string& sentence, long long seconds)
{
    return std::string("\r\n") + kMsgPrev + sentence + kPrev + std::to_string(seconds);
}

// In a stored text this block comes after the warning block, so ShowNote strips it first.
std::string MusicBlock(const std::string& path)
{
    return std::string(kMusicLead) + kMusik + path;
}

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The seconds number of a warning block as the program writes it: an optional minus sign
// and 1 to 19 digits (at most 20 characters).
bool IsWarningSeconds(std::string_view s)
{
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    return !s.empty() && s.size() <= 19 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

// Returns the first marker found, checked in the order msgPrev, prev, musik, or null when the text
// holds none.
const char* TypedMarker(std::string_view typed)
{
    for (const char* marker : {kMsgPrev, kPrev, kMusik})
        if (typed.find(marker) != std::string_view::npos)
            return marker;
    return nullptr;
}

std::string TypedMarkerMessage(bool english, const char* marker)
{
    if (english)
        return std::string("The text of the note contains \"") + marker +
               "\", which Sablo keeps for the music and warning it adds at the end of a note.\n"
               "Change this word to save the note.";
    return std::string("Le texte de la note contient « ") + marker +
           " », que Sablo réserve à la musique et à l'avertissement qu'il ajoute à la fin d'une note.\n"
           "Modifiez ce mot pour enregistrer la note.";
}

std::optional<MusicSplit> SplitMusicBlock(const std::string& text)
{
    // Only the block as the program writes it, at the very end of the text: the lead, the
    // marker, then a path on one line. A marker anywhere else is text.
    static const std::string block = std::string(kMusicLead) + kMusik;
    // Only the last occurrence counts. An earlier block stays text, and so does the last one when
    // anything containing a line break follows it.
    const std::size_t pos = text.rfind(block);
    if (pos == std::string::npos)
        return std::nullopt;
    const std::string_view path = std::string_view(text).substr(pos + block.size());
    if (path.empty() || HasLineBreak(path))
        return std::nullopt;
    return MusicSplit{text.substr(0, pos), std::string(path)};
}

std::optional<WarningSplit> SplitWarningBlock(const std::string& text, DateTime alarm)
{
    // Only the block as the program writes it, at the very end of the text (once the music
    // block is off): line break, "²msgPrev", the sentence on one line, "²prev", the seconds.
    const std::size_t pos = text.rfind(kPrev);
    if (pos == std::string::npos)
        return std::nullopt;
    // The whole rest of the text must be the number, so any trailing character makes it plain
    // text.
    const std::string_view number = std::string_view(text).substr(pos + sizeof kPrev - 1);
    if (!IsWarningSeconds(number))
        return std::nullopt;
    static const std::string lead = std::string("\r\n") + kMsgPrev;
    const std::string_view head = std::string_view(text).substr(0, pos);
    // The nearest "²msgPrev" line before "²prev" opens the block.
    const std::size_t msg = head.rfind(lead);
    if (msg == std::string_view::npos)
        return std::nullopt;
    const std::string_view sentence = head.substr(msg + lead.size());
    if (HasLineBreak(sentence) || TypedMarker(sentence))
        return std::nullopt;

    // n as a decimal integer; a number too large for 64 bits saturates.
    const bool negative = number.front() == '-';
    long long magnitude = 0;
    const std::errc ec =
        std::from_chars(number.data() + (negative ? 1 : 0), number.data() + number.size(), magnitude).ec;
    // Example: "9999999999999999999" passes IsWarningSeconds but exceeds LLONG_MAX, so it is read
    // as LLONG_MAX.
    if (ec == std::errc::result_out_of_range)
        magnitude = std::numeric_limits<long long>::max();
    const double n = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);

    WarningSplit s;
    // The shown alarm is the stored one plus (30 − n) seconds, keeping its status. Example: n =
    // −900 moves the alarm 930 s later.
    s.alarm = DateTime(alarm.m_dt + (30.0 - n) / 86400.0, alarm.m_status);
    s.sentence = std::string(sentence);
    // The text ends before the line break that opens the block.
    s.text = text.substr(0, msg);
    return s;
}

// When no block is found, the text and alarm come back unchanged and musicPath and sentence stay
// empty.
ShownNote ShowNote(const std::string& text, DateTime alarm)
{
    ShownNote shown{text, alarm, {}, {}};
    if (auto music = SplitMusicBlock(shown.text)) {
        shown.text = std::move(music->text);
        shown.musicPath = std::move(music->path);
    }
    if (auto warning = SplitWarningBlock(shown.text, shown.alarm)) {
        shown.text = std::move(warning->text);
        shown.alarm = warning->alarm;
        shown.sentence = std::move(warning->sentence);
    }
    return shown;
}
