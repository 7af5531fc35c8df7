#pragma once
// Two-way sync of the notes with a calendar collection on a CalDAV server.
//
// The data file stays the store Sablo reads; the collection is a replica that
// other machines and phones share. One note is one resource (NoteEvent.h), at
// "<key>.ics" for Sablo's own notes, so that a PUT cut off and sent again
// lands on the same resource instead of making a second one.
//
// A sync: find the collection (the address may be the collection's own, or
// the server's: then the calendar named "Sablo" of the user, made when
// missing); ask what changed there since the last sync (the sync-collection
// report with the token kept in the journal, else every resource's ETag);
// read the changed resources; apply them to the data file in one transaction
// (NotesTransaction.h), each only while the note there is still the one seen,
// so a note saved meanwhile in a window is never overwritten; then send what
// changed here (the difference between the data file and the journal) with
// If-None-Match: * for a new resource and If-Match: <etag> for a known one.
//
// Nothing is lost: when a note changed on both sides, the server's version
// wins in the note and the local one is kept as a new note that says so; a
// note deleted on one side and changed on the other stays, changed. Every
// step is written to the journal once it is done, so a sync cut off anywhere
// resumes at the next one without doubling anything: a resource that is
// already there is compared, not made again.

#include "ical/NoteEvent.h"
#include "platform/AtomicFile.h"
#include "sync/SyncTask.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

class DavClient;
struct DavResponse;
class NotesMap;
class SyncJournal;

struct SyncSetup {
    std::string dataPath;
    std::string url;            // the server's address, or the collection's
    std::string user, password;
    EventOptions events;        // partTimeDays, tzid, all-day hour; now is set at each sync
    bool english = false;       // the language of the sentence of a note kept from a conflict
    OpenMode mode = OpenMode::CreateIfMissing; // ExistingOnly: the data file must exist
    bool useSyncCollection = true; // false: ETags only, as with a server without the report
    int inFlight = 4;           // requests under way at once
    int timeoutMs = 60000;
    // Tests: called once the changes from there are applied, before anything is sent (what
    // another client may do at that moment).
    std::function<void()> beforeSending;
};

struct SyncOutcome {
    enum Status {
        InSync,
        BadAddress,     // no server address, or plain http to another machine
        Unreachable,    // no answer: no connection, no such host, a certificate that does not check, a timeout
        Authentication, // the server refused the user name or password
        NotACalendar,   // the address is no calendar, and names none of the user
        Refused,        // the server answered with an error
        LocalFile,      // the data file or the journal cannot be read or written
    };
    Status status = InSync;
    std::string detail; // English
    int received = 0, sent = 0, deletedHere = 0, deletedThere = 0, conflicts = 0, unreadable = 0;
    int requests = 0;
    bool ok() const { return status == InSync; }
};

// "unreachable", "authentication", "not a calendar" ... (English)
const char* SyncStatusWord(SyncOutcome::Status status);
// One line for the user (English): the word, then the detail.
std::string SyncOutcomeText(const SyncOutcome& outcome);

// The sentence a note kept from a conflict begins with.
std::string ConflictNoteHeading(bool english);

class CalendarSync {
public:
    // map: this process's copy of the data file's notes, changed with it.
    CalendarSync(SyncSetup setup, NotesMap& map);
    ~CalendarSync(); // a sync under way is cut off (what is done stays done)
    CalendarSync(const CalendarSync&) = delete;
    CalendarSync& operator=(const CalendarSync&) = delete;

    // Starts the sync; done is called from the event loop once it ended.
    void start(std::function<void(const SyncOutcome&)> done);
    bool running() const { return m_running; }

private:
    struct Found;
    struct Listing;
    Task<SyncOutcome> run();
    Task<Found> discover(QUrl address);
    Task<Listing> listChanges(const QUrl& collection);
    SyncOutcome failure(const DavResponse& r, const std::string& what) const;

    SyncSetup m_setup;
    NotesMap& m_map;
    std::unique_ptr<DavClient> m_client;
    std::unique_ptr<SyncJournal> m_journal;
    Task<SyncOutcome> m_task;
    QObject m_context;
    std::function<void(const SyncOutcome&)> m_done;
    bool m_running = false;
};
