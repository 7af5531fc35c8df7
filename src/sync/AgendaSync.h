#pragma once
// The running program's sync with the calendar server of the "Agenda" page: at start,
// a few seconds after each note saved or deleted, every [Agenda] Minutes minutes, and
// when asked ("Synchroniser maintenant"). The work is done on the network by
// CalendarSync while every window goes on; the notes it brings are stored in the
// program's own notes map through the data file's transaction.
//
// A server that fails is told once (with the reason), and once again when it works
// again, not at every attempt. Without an address nothing is armed: no cost at all.

#include "sync/CalendarSync.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NotesMap;
class Platform;
class SecretStore;

class AgendaSync {
public:
    // dataPath: worked out at each sync (the shared data location may change).
    AgendaSync(Platform& platform, NotesMap& notes, std::function<std::string()> dataPath, SecretStore& secrets);
    ~AgendaSync();
    AgendaSync(const AgendaSync&) = delete;
    AgendaSync& operator=(const AgendaSync&) = delete;

    // The one of the running program (the "Agenda" page talks to it), or null.
    static AgendaSync* Current();

    // After the notes were loaded: the first sync soon, then every N minutes.
    void start();
    // A note was saved or deleted here.
    void notesChanged();
    // The page's settings changed (address, user, minutes); with the password typed there
    // (otherwise it is asked of the Secret Service again).
    void settingsChanged(std::optional<std::string> typedPassword = std::nullopt);
    // Syncs now (once the password is known); done, when given, follows its end.
    void syncNow();

    bool running() const;
    SecretStore& secrets() { return m_secrets; }
    // The last sync's time and outcome, for the page ("" when none yet).
    std::time_t lastTime() const { return m_lastTime; }
    std::optional<SyncOutcome> lastOutcome() const { return m_last; }
    // The outcome as the page shows it, in the language of the resources: the time, the
    // reason and what went each way. The server's own words, when it failed, are in
    // lastOutcome()->detail (the page shows them as the outcome's tip).
    std::string lastOutcomeText() const;
    // Called at the end of every sync (the page shows the outcome).
    void setFinishedHandler(std::function<void()> handler) { m_finished = std::move(handler); }

    // Delays, for tests.
    static constexpr int kStartDelayMs = 3000;
    static constexpr int kAfterChangeDelayMs = 4000;

    // The reason of an outcome for the user (the language of the resources).
    static std::string OutcomeReason(const SyncOutcome& outcome);

private:
    void arm(int delayMs);
    void armPeriod();
    void begin();
    void finished(const SyncOutcome& outcome);

    Platform& m_platform;
    NotesMap& m_notes;
    std::function<std::string()> m_dataPath;
    SecretStore& m_secrets;
    std::unique_ptr<CalendarSync> m_sync;
    std::optional<std::string> m_password;
    bool m_lookingUp = false;
    bool m_again = false;        // a change came while a sync ran
    bool m_failing = false;      // the last failure was told
    int m_soonTimer = 0, m_periodTimer = 0;
    std::time_t m_lastTime = 0;
    std::optional<SyncOutcome> m_last;
    std::function<void()> m_finished;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
