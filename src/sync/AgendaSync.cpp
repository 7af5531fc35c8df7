/*
 * Decides when a calendar sync runs and shows what it gave. Any trigger (start, a note change, a
 * settings change or the periodic timer) arms a one-shot timer or calls syncNow directly. syncNow
 * either starts a run or sets m_again when a run or a password lookup is already going, so
 * finished arms one more run afterwards. begin looks up a missing password through SecretStore,
 * then builds a new CalendarSync from the current settings. finished keeps the outcome and tells
 * the user only when the state switches between working and failing. The constructor registers
 * this object as Current and installs the notes-changed hook; the destructor undoes both and
 * clears m_alive so that a late lookup answer is ignored.
 */
#include "sync/AgendaSync.h"

#include "core/Globals.h"
#include "ical/LocalZone.h"
#include "notes/NoteCommands.h"
#include "notes/NotesMap.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "sync/SecretStore.h"
#include "sync/SyncJournal.h"

#include <cstdio>
#include <ctime>

namespace {
AgendaSync* g_current = nullptr;
}

AgendaSync::AgendaSync(Platform& platform, NotesMap& notes, std::function<std::string()> dataPath,
                       SecretStore& secrets)
    : m_platform(platform), m_notes(notes), m_dataPath(std::move(dataPath)), m_secrets(secrets)
{
    // The most recently built instance becomes Current. The destructor clears it only if it is
    // still this one.
    g_current = this;
    SetNotesChangedHook([this] { notesChanged(); });
}

AgendaSync::~AgendaSync()
{
    *m_alive = false;
    // Removed first so that no later note save can call into an object being destroyed.
    SetNotesChangedHook({});
    if (m_soonTimer)
        m_platform.killTimer(m_soonTimer);
    if (m_periodTimer)
        m_platform.killTimer(m_periodTimer);
    if (g_current == this)
        g_current = nullptr;
}

AgendaSync* AgendaSync::Current()
{
    return g_current;
}

bool AgendaSync::running() const
{
    return m_lookingUp || (m_sync && m_sync->running());
}

void AgendaSync::start()
{
    // What the last run left, for the page.
    SyncJournal journal(SyncJournalPath(m_dataPath()));
    // A lastTime of 0 means the journal never recorded an outcome, and the page then shows "none
    // yet".
    if (journal.load(nullptr) && journal.lastTime()) {
        m_lastTime = journal.lastTime();
        SyncOutcome o;
        // The journal keeps only ok or not ok, so any past failure shows as Refused, with the
        // journal's text as its detail.
        o.status = journal.lastOk() ? SyncOutcome::InSync : SyncOutcome::Refused;
        o.detail = journal.lastOk() ? std::string() : journal.lastOutcome();
        m_last = o;
    }
    // The last outcome is loaded even without an address; nothing is armed in that case.
    if (agendaAddress.empty())
        return;
    arm(kStartDelayMs);
    armPeriod();
}

void AgendaSync::notesChanged()
{
    if (agendaAddress.empty())
        return;
    // running() also covers a pending password lookup, so changes during that lookup are not lost
    // either.
    if (running())
        m_again = true;
    else
        arm(kAfterChangeDelayMs);
}

void AgendaSync::settingsChanged(std::optional<std::string> typedPassword)
{
    // nullopt forgets any cached password, so the next begin asks SecretStore again.
    m_password = std::move(typedPassword);
    armPeriod();
    if (!agendaAddress.empty())
        arm(kAfterChangeDelayMs);
}

void AgendaSync::syncNow()
{
    if (running()) {
        m_again = true;
        return;
    }
    begin();
}

void AgendaSync::arm(int delayMs)
{
    // Killing the pending one-shot timer folds bursts of changes together: three saves made 1 s
    // apart give a single sync 4 s after the last save.
    if (m_soonTimer)
        m_platform.killTimer(m_soonTimer);
    m_soonTimer = m_platform.setTimer(delayMs, [this] {
        // setTimer repeats, which armPeriod relies on; killing the timer inside its own callback
        // makes this one fire only once.
        m_platform.killTimer(m_soonTimer);
        m_soonTimer = 0;
        syncNow();
    });
}

void AgendaSync::armPeriod()
{
    if (m_periodTimer)
        m_platform.killTimer(m_periodTimer);
    m_periodTimer = 0;
    // Minutes of 15 give a period of 900000 ms. Zero or negative minutes, or no address, leave no
    // periodic timer.
    if (!agendaAddress.empty() && agendaMinutes > 0)
        m_periodTimer = m_platform.setTimer(agendaMinutes * 60000, [this] { syncNow(); });
}

void AgendaSync::begin()
{
    if (agendaAddress.empty())
        return;
    // Without a password the lookup runs asynchronously, and its callback calls begin again with a
    // password set (empty if none is stored), so the second pass never looks up again.
    if (!m_password) {
        m_lookingUp = true;
        // The copy of the shared flag outlives this object; the destructor sets the flag to false.
        const std::shared_ptr<bool> alive = m_alive;
        m_secrets.lookup(agendaAddress, agendaUser, [this, alive](std::optional<std::string> password, std::string) {
            if (!*alive)
                return;
            m_lookingUp = false;
            m_password = password.value_or(std::string());
            begin();
        });
        return;
    }
    SyncSetup setup;
    setup.dataPath = m_dataPath();
    setup.url = agendaAddress;
    setup.user = agendaUser;
    setup.password = *m_password;
    for (int i = 0; i < 7; ++i)
        setup.events.partTimeDays[i] = partTimeDays[i];
    setup.events.tzid = LocalTimeZoneName();
    setup.events.allDayHour = AllDayHour(agendaAllDayHour);
    setup.english = IsEnglishResources();
    // Reached only when running() is false, so the previous CalendarSync has already ended when it
    // is replaced here.
    m_sync = std::make_unique<CalendarSync>(setup, m_notes);
    m_sync->start([this](const SyncOutcome& outcome) { finished(outcome); });
}

std::string AgendaSync::OutcomeReason(const SyncOutcome& o)
{
    const bool en = IsEnglishResources();
    switch (o.status) {
    case SyncOutcome::InSync: return en ? "in sync" : "synchronisé";
    case SyncOutcome::BadAddress: return en ? "the address cannot be used" : "adresse inutilisable";
    case SyncOutcome::Unreachable: return en ? "the server cannot be reached" : "serveur injoignable";
    case SyncOutcome::Authentication:
        return en ? "the user name or password was refused" : "nom d'utilisateur ou mot de passe refusé";
    case SyncOutcome::NotACalendar: return en ? "the address is no calendar" : "l'adresse n'est pas un agenda";
    case SyncOutcome::Refused: return en ? "the server refused" : "refusé par le serveur";
    case SyncOutcome::LocalFile: return en ? "the notes file" : "le fichier des notes";
    }
    return {};
}

std::string AgendaSync::lastOutcomeText() const
{
    if (!m_last)
        return IsEnglishResources() ? "None yet." : "Aucune pour l'instant.";
    std::tm f{};
    const std::time_t t = m_lastTime;
    localtime_r(&t, &f);
    char when[64];
    // Day first, then month, the four-digit year and the 24-hour time.
    std::snprintf(when, sizeof when, "%02d/%02d/%04d %02d:%02d", f.tm_mday, f.tm_mon + 1, f.tm_year + 1900,
                  f.tm_hour, f.tm_min);
    std::string text = std::string(when) + (IsEnglishResources() ? ": " : " : ") + OutcomeReason(*m_last);
    if (m_last->ok()) {
        // "In" counts received plus deletedHere, and "out" counts sent plus deletedThere. For
        // example, received 2, deletedHere 1 and sent 3 give " (3 in, 3 out)".
        if (m_last->received || m_last->sent || m_last->deletedHere || m_last->deletedThere)
            text += IsEnglishResources()
                ? " (" + std::to_string(m_last->received + m_last->deletedHere) + " in, " +
                    std::to_string(m_last->sent + m_last->deletedThere) + " out)"
                : " (" + std::to_string(m_last->received + m_last->deletedHere) + " reçues, " +
                    std::to_string(m_last->sent + m_last->deletedThere) + " envoyées)";
        if (m_last->conflicts)
            text += IsEnglishResources() ? ", " + std::to_string(m_last->conflicts) + " conflicts kept as new notes"
                                         : ", " + std::to_string(m_last->conflicts) +
                    " conflit(s) gardé(s) en nouvelles notes";
    }
    return text;
}

void AgendaSync::finished(const SyncOutcome& outcome)
{
    m_lastTime = m_platform.now();
    m_last = outcome;
    if (outcome.status == SyncOutcome::Authentication)
        m_password.reset(); // asked again next time: it may have been changed
    const bool en = IsEnglishResources();
    std::optional<std::string> tell;
    // Only the first failure of a run of failures is told. Later failures stay silent until a
    // success clears m_failing and reports that the sync works again.
    if (!outcome.ok() && !m_failing) {
        m_failing = true;
        tell = (en ? "Sablo cannot sync the notes with the calendar " : "Sablo ne peut pas synchroniser les notes avec "
                                                                        "l'agenda ") +
            agendaAddress + (en ? ": " : " : ") + OutcomeReason(outcome) + ".\n\n" + outcome.detail + "\n\n" +
            (en ? "The notes stay here; Sablo tries again and says when it works again."
                : "Les notes restent ici ; Sablo réessaie et dira quand cela fonctionne de nouveau.");
    } else if (outcome.ok() && m_failing) {
        m_failing = false;
        tell = en ? "The sync of the notes with the calendar " + agendaAddress + " works again."
                  : "La synchronisation des notes avec l'agenda " + agendaAddress + " fonctionne de nouveau.";
    }
    if (m_finished)
        m_finished();
    // A change that came during the run gets its own sync after the change delay, since the run
    // that just ended may have missed it.
    if (m_again) {
        m_again = false;
        arm(kAfterChangeDelayMs);
    }
    if (tell) {
        // Said from the event loop, once this sync has ended: the message's own loop may
        // start the next one.
        const unsigned style = MB_OK | (outcome.ok() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
        // The timer id lives in a shared int that the callback owns, so the callback can kill its
        // own timer. It captures the platform and not this, so the message is still shown after
        // this object is gone.
        auto timer = std::make_shared<int>(0);
        Platform& platform = m_platform;
        *timer = platform.setTimer(10, [&platform, timer, style, text = *tell] {
            platform.killTimer(*timer);
            platform.messageBox(text, "Sablo", style);
        });
    }
}
