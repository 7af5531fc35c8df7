/*
 * Runs one two-way sync between the notes map and a CalDAV collection as a coroutine. start
 * creates a DavClient and a SyncJournal, launches run, and hands the outcome to the caller from a
 * queued call on m_context once the task ends. run checks the address and the data file, then
 * reuses the collection the journal knows for the same address or finds or makes one (discover).
 * It lists what changed there (listChanges), fetches those resources, and settles them with the
 * local notes into a Plan that is applied in one data-file transaction. It then sends local
 * changes in up to four rounds; a 412 answer is read back and settled the same way. The journal
 * maps each note key to its href, ETag, note hash and kept resource, and is flushed after every
 * step so that a run cut off part way can resume.
 */
#include "sync/CalendarSync.h"

#include "notes/NotesFile.h"
#include "notes/NoteCommands.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncJournal.h"

#include <QMetaObject>

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Resources read per calendar-multiget, and requests answered between two flushes of the journal.
constexpr size_t kFetchBatch = 200;
// Also the number of answers recorded between two flushes of the journal while sending.
constexpr size_t kSendBatch = 200;
// The journal's key of a resource that holds no note Sablo can read: it is
// remembered with its ETag so it is not read again until it changes.
const char kUnreadablePrefix = '?';

// Collection URLs keep a trailing '/' so that a relative name resolves inside them. Resolving
// "sablo/" against "/cal" would replace "cal" instead of going below it.
QUrl WithSlash(QUrl url)
{
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'));
    return url;
}

// The decoded path of an href (a path or a whole URL) read against base.
std::string HrefPath(const QUrl& base, const std::string& href)
{
    // A base path of "/cal/" with the href "a%20b.ics" gives "/cal/a b.ics"; an absolute href
    // replaces the base's path.
    return base.resolved(QUrl(QString::fromStdString(href))).path(QUrl::FullyDecoded).toStdString();
}

QUrl PathUrl(const QUrl& base, const std::string& path)
{
    QUrl u = base;
    // The path is given decoded, like "/cal/a b.ics", and QUrl encodes it for the request.
    u.setPath(QString::fromStdString(path), QUrl::DecodedMode);
    return u;
}

bool IsAncestorOrSelf(const QString& ancestor, const QString& path)
{
    // Adding '/' to both sides makes "/cal" an ancestor of "/cal/x" but not of "/calendar", and it
    // lets equal paths count as ancestors.
    QString a = ancestor, p = path;
    if (!a.endsWith(QLatin1Char('/'))) a += QLatin1Char('/');
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p.startsWith(a);
}

// The note equal in all its fields but the key.
bool SameNote(const CAlarm& a, const CAlarm& b)
{
    // m_key is not compared, so the same note stored under two keys counts as equal; the twin
    // matching and the settling below rely on that.
    return a.m_text == b.m_text && a.m_alarm.m_dt == b.m_alarm.m_dt && a.m_alarm.m_status == b.m_alarm.m_status &&
        a.m_rect == b.m_rect && a.m_typeCount == b.m_typeCount;
}

// What is asked of the address, of a principal, of the calendars' folder, of the calendar.
// (Out here: a coroutine cannot hold a list of string literals.)
const std::vector<const char*> kAddressProps = {"D:resourcetype", "D:displayname", "D:current-user-principal",
                                                "C:calendar-home-set", "C:supported-calendar-component-set"};
const std::vector<const char*> kPrincipalProps = {"C:calendar-home-set"};
const std::vector<const char*> kHomeProps = {"D:resourcetype", "D:displayname", "C:supported-calendar-component-set"};
const std::vector<const char*> kEtagProps = {"D:resourcetype", "D:getetag"};

bool Unreadable(const std::string& key)
{
    // Only keys written with kUnreadablePrefix start with it.
    return !key.empty() && key[0] == kUnreadablePrefix;
}

} // namespace

const char* SyncStatusWord(SyncOutcome::Status status)
{
    // Short fixed English words, whatever the language of the resources; the journal's outcome
    // text is built from them.
    switch (status) {
    case SyncOutcome::InSync: return "in sync";
    case SyncOutcome::BadAddress: return "bad address";
    case SyncOutcome::Unreachable: return "unreachable";
    case SyncOutcome::Authentication: return "authentication";
    case SyncOutcome::NotACalendar: return "not a calendar";
    case SyncOutcome::Refused: return "refused";
    case SyncOutcome::LocalFile: return "data file";
    }
    return "?";
}

std::string SyncOutcomeText(const SyncOutcome& outcome)
{
    // Refused with the detail "x" gives "refused: x", and an empty detail gives only the word.
    std::string text = SyncStatusWord(outcome.status);
    if (!outcome.detail.empty())
        text += ": " + outcome.detail;
    return text;
}

std::string ConflictNoteHeading(bool english)
{
    return english ? "[Local version kept: this note was also changed on the calendar server]"
                   : "[Version locale conserv\xC3\xA9" "e : cette note a aussi \xC3\xA9t\xC3\xA9 modifi\xC3\xA9" "e sur "
                     "l'agenda du serveur]";
}

struct CalendarSync::Found {
    QUrl collection;
    std::optional<SyncOutcome> failure;
};

struct CalendarSync::Listing {
    std::optional<SyncOutcome> failure;
    bool gone = false;                          // the collection is no more
    std::vector<std::pair<std::string, std::string>> changed; // path, etag
    std::vector<std::string> removed;           // paths
    std::string token;                          // "" without the report
};

CalendarSync::CalendarSync(SyncSetup setup, NotesMap& map) : m_setup(std::move(setup)), m_map(map) {}

CalendarSync::~CalendarSync()
{
    // The task is ended explicitly, before the members its coroutine frame uses are destroyed.
    m_task.reset();
}

void CalendarSync::start(std::function<void(const SyncOutcome&)> done)
{
    m_done = std::move(done);
    m_running = true;
    m_client = std::make_unique<DavClient>(m_setup.user, m_setup.password);
    m_client->setTimeoutMs(m_setup.timeoutMs);
    m_journal = std::make_unique<SyncJournal>(SyncJournalPath(m_setup.dataPath));
    m_task = run();
    // The completion is posted to the event loop, so the task is reset and m_done runs outside the
    // completion callback of the task itself.
    m_task.startRoot([this] {
        QMetaObject::invokeMethod(&m_context, [this] {
            // The value is moved out before the task that holds it is reset.
            SyncOutcome outcome = std::move(m_task.value());
            m_task.reset();
            m_journal.reset();
            // m_running is cleared before m_done is called, so AgendaSync::finished sees running()
            // as false and can arm another run.
            m_running = false;
            if (m_done)
                m_done(outcome);
        }, Qt::QueuedConnection);
    });
}

SyncOutcome CalendarSync::failure(const DavResponse& r, const std::string& what) const
{
    // A network failure wins whatever the status. Then 401 means authentication, 404 or 410 means
    // nothing there, and any other status means refused. For example, 500 to "PUT /c/k.ics" gives
    // "the server answered 500 to PUT /c/k.ics".
    SyncOutcome out;
    if (r.networkFailed) {
        out.status = SyncOutcome::Unreachable;
        out.detail = r.errorText;
    } else if (r.status == 401) {
        out.status = SyncOutcome::Authentication;
        out.detail = "the server refused the user name or the password (" + what + ")";
    } else if (r.status == 404 || r.status == 410) {
        out.status = SyncOutcome::NotACalendar;
        out.detail = "nothing at that address (" + what + ": " + std::to_string(r.status) + ")";
    } else {
        out.status = SyncOutcome::Refused;
        out.detail = "the server answered " + std::to_string(r.status) + " to " + what;
    }
    out.requests = m_client ? m_client->requests() : 0;
    return out;
}

Task<CalendarSync::Found> CalendarSync::discover(QUrl address)
{
    Found found;
    const std::vector<const char*>& props = kAddressProps;
    // A depth-0 PROPFIND of the address itself asks in one request whether it is a calendar and
    // where the principal and the calendar home are.
    DavResponse r = co_await m_client->send(DavXmlRequest("PROPFIND", address, 0, PropfindBody(props)));
    if (r.status != 207) {
        found.failure = failure(r, "PROPFIND " + address.toString().toStdString());
        // 405, 501 or a successful status other than 207 mean there is no WebDAV at that address.
        // A 401, a 500 or a network failure keep the status given by failure().
        if (r.status == 405 || r.status == 501 || (r.ok() && r.status != 207)) {
            found.failure->status = SyncOutcome::NotACalendar;
            found.failure->detail = "the address is no WebDAV collection";
        }
        co_return found;
    }
    DavMultiStatus ms = ParseMultiStatus(r.body);
    const DavItem* self = nullptr;
    // The address's own entry is matched with or without a trailing slash; when neither matches,
    // the first entry answered stands in.
    for (const DavItem& item : ms.items)
        if (HrefPath(address, item.href) == address.path(QUrl::FullyDecoded).toStdString() ||
            HrefPath(address, item.href) == WithSlash(address).path(QUrl::FullyDecoded).toStdString())
            self = &item;
    if (!self && !ms.items.empty())
        self = &ms.items.front();
    if (!ms.ok || !self) {
        found.failure = SyncOutcome{SyncOutcome::NotACalendar, "the address is no WebDAV collection"};
        co_return found;
    }
    // An address that is itself a calendar is used directly, as long as it takes events.
    if (self->isCalendar) {
        if (!self->takesEvents) {
            found.failure = SyncOutcome{SyncOutcome::NotACalendar, "the calendar at that address takes no events"};
            co_return found;
        }
        found.collection = WithSlash(address);
        co_return found;
    }
    std::string principal = self->principalHref;
    std::string home = self->calendarHomeHref;
    // When the address names neither a principal nor a home, the server's /.well-known/caldav is
    // tried. Only a 401 there stops the run; any other answer falls through to "not a calendar"
    // unless it names a principal.
    if (principal.empty() && home.empty()) {
        const QUrl wellKnown = address.resolved(QUrl(QStringLiteral("/.well-known/caldav")));
        DavResponse w = co_await m_client->send(DavXmlRequest("PROPFIND", wellKnown, 0, PropfindBody(props)));
        if (w.status == 401) {
            found.failure = failure(w, "PROPFIND /.well-known/caldav");
            co_return found;
        }
        if (w.status == 207) {
            const DavMultiStatus wm = ParseMultiStatus(w.body);
            for (const DavItem& item : wm.items)
                if (!item.principalHref.empty()) {
                    principal = item.principalHref;
                    break;
                }
        }
    }
    const std::string notACalendar = "the address is no calendar, and not the server's address either";
    if (principal.empty() && home.empty()) {
        found.failure = SyncOutcome{SyncOutcome::NotACalendar, notACalendar};
        co_return found;
    }
    // Only the principal is known, so its own PROPFIND must name the calendar home.
    if (home.empty()) {
        const QUrl principalUrl = address.resolved(QUrl(QString::fromStdString(principal)));
        DavResponse p = co_await m_client->send(
            DavXmlRequest("PROPFIND", principalUrl, 0, PropfindBody(kPrincipalProps)));
        if (p.status != 207) {
            found.failure = failure(p, "PROPFIND of the user's principal");
            co_return found;
        }
        for (const DavItem& item : ParseMultiStatus(p.body).items)
            if (!item.calendarHomeHref.empty()) {
                home = item.calendarHomeHref;
                break;
            }
        if (home.empty()) {
            found.failure = SyncOutcome{SyncOutcome::NotACalendar, "the server names no calendars of this user"};
            co_return found;
        }
    }
    // The home is resolved against the address and given a slash, so new calendar names resolve
    // inside it.
    const QUrl homeUrl = WithSlash(address.resolved(QUrl(QString::fromStdString(home))));
    // The server's address, the user's or the calendars' folder lead to the calendar
    // "Sablo"; any other collection (an address book, someone's folder) is not a calendar.
    const QString addressPath = address.path(QUrl::FullyDecoded);
    const QString principalPath = address.resolved(QUrl(QString::fromStdString(principal))).path(QUrl::FullyDecoded);
    // The address is accepted when it is the home or one of its ancestors (a server root "/" over
    // "/cal/u/"), or when it is the principal itself, since both ancestor checks together hold
    // only for equal paths.
    if (!IsAncestorOrSelf(addressPath, homeUrl.path(QUrl::FullyDecoded)) &&
        !(!principal.empty() && IsAncestorOrSelf(addressPath, principalPath) &&
          IsAncestorOrSelf(principalPath, addressPath))) {
        found.failure = SyncOutcome{SyncOutcome::NotACalendar, notACalendar};
        co_return found;
    }
    // Depth 1 lists the home's direct children.
    DavResponse list = co_await m_client->send(DavXmlRequest(
        "PROPFIND", homeUrl, 1, PropfindBody(kHomeProps)));
    if (list.status != 207) {
        found.failure = failure(list, "PROPFIND of the user's calendars");
        co_return found;
    }
    std::set<std::string> taken;
    for (const DavItem& item : ParseMultiStatus(list.body).items) {
        const std::string path = HrefPath(homeUrl, item.href);
        taken.insert(path);
        // The first child that is a calendar, takes events and is named exactly "Sablo" is reused.
        if (item.isCalendar && item.takesEvents && item.displayName == "Sablo") {
            found.collection = WithSlash(PathUrl(homeUrl, path));
            co_return found;
        }
    }
    // Otherwise the first free name among "sablo/", "sablo-2/" … "sablo-99/" is chosen. When all
    // of them are taken, the loop stops at "sablo-99/" and that name is tried anyway.
    std::string name = "sablo/";
    for (int n = 2; taken.count(homeUrl.path(QUrl::FullyDecoded).toStdString() + name) && n < 100; ++n)
        name = "sablo-" + std::to_string(n) + "/";
    const QUrl made = homeUrl.resolved(QUrl(QString::fromStdString(name)));
    DavRequest mk;
    mk.method = "MKCALENDAR";
    mk.url = made;
    mk.headers.emplace_back("Content-Type", "application/xml; charset=utf-8");
    mk.body = MkcalendarBody("Sablo");
    DavResponse m = co_await m_client->send(mk);
    if (!m.ok()) {
        found.failure = failure(m, "MKCALENDAR " + made.toString().toStdString());
        // A 404 on MKCALENDAR becomes Refused rather than NotACalendar.
        if (m.status == 404) found.failure->status = SyncOutcome::Refused;
        co_return found;
    }
    found.collection = WithSlash(made);
    co_return found;
}

Task<CalendarSync::Listing> CalendarSync::listChanges(const QUrl& collection)
{
    Listing listing;
    const std::string self = collection.path(QUrl::FullyDecoded).toStdString();
    // With the sync-collection report, the journal's token asks only for what changed since then;
    // an empty token asks for the whole collection.
    if (m_setup.useSyncCollection) {
        std::string token = m_journal->token();
        // There are at most two attempts; the second happens only after the server rejected the
        // token and it was cleared.
        for (int attempt = 0; attempt < 2; ++attempt) {
            DavResponse r = co_await m_client->send(
                DavXmlRequest("REPORT", collection, 1, SyncCollectionBody(token)));
            if (r.status == 207) {
                DavMultiStatus ms = ParseMultiStatus(r.body);
                if (!ms.ok) {
                    listing.failure = SyncOutcome{SyncOutcome::Refused, ms.error};
                    co_return listing;
                }
                for (const DavItem& item : ms.items) {
                    const std::string path = HrefPath(collection, item.href);
                    // The collection itself and any sub-collection are not notes.
                    if (path == self || item.isCollection)
                        continue;
                    if (item.status == 404 || item.status == 410)
                        listing.removed.push_back(path);
                    else
                        listing.changed.emplace_back(path, item.etag);
                }
                listing.token = ms.syncToken;
                // A report with a token lists only changes, so removals are inferred from the
                // journal only after a full listing.
                if (token.empty()) {
                    // The whole collection: what the journal has and the server not is gone there.
                    std::set<std::string> present;
                    for (const auto& c : listing.changed) present.insert(c.first);
                    for (const auto& [key, e] : m_journal->entries())
                        if (!present.count(e.href)) listing.removed.push_back(e.href);
                }
                co_return listing;
            }
            // A rejected token triggers one full listing; without the continue, the journal would
            // never lose the stale token.
            if ((r.status == 403 || r.status == 409 || r.status == 400) && !token.empty() &&
                DavErrorNames(r.body, "valid-sync-token")) {
                token.clear(); // the server forgot that token: the whole list, once
                continue;
            }
            // These statuses end the run. Any other status falls back to the ETag listing below.
            if (r.networkFailed || r.status == 401 || r.status == 404 || r.status == 410) {
                listing.failure = failure(r, "the sync report");
                listing.gone = r.status == 404 || r.status == 410;
                co_return listing;
            }
            break; // no sync report here: ETags
        }
    }
    DavResponse r = co_await m_client->send(
        DavXmlRequest("PROPFIND", collection, 1, PropfindBody(kEtagProps)));
    if (r.status != 207) {
        listing.failure = failure(r, "PROPFIND of the calendar");
        listing.gone = r.status == 404 || r.status == 410;
        co_return listing;
    }
    DavMultiStatus ms = ParseMultiStatus(r.body);
    if (!ms.ok) {
        listing.failure = SyncOutcome{SyncOutcome::Refused, ms.error};
        co_return listing;
    }
    std::set<std::string> present;
    for (const DavItem& item : ms.items) {
        const std::string path = HrefPath(collection, item.href);
        // Only members answered with 200 count as present; any other member is treated like an
        // absent one.
        if (path == self || item.isCollection || item.status != 200)
            continue;
        present.insert(path);
        listing.changed.emplace_back(path, item.etag);
    }
    // Every journal entry not listed counts as removed, including unreadable ones, whose href also
    // comes from the journal.
    for (const auto& [key, e] : m_journal->entries())
        if (!present.count(e.href))
            listing.removed.push_back(e.href);
    co_return listing;
}

namespace {

// What the journal gets once a change of the data file is done.
struct JournalStep {
    int change = -1;        // the change it waits for (-1: none)
    bool erase = false;
    std::string key;        // "" : the key the change got (AddNew)
    JournalEntry entry;
    std::string unmatchedKey; // a local note this one was matched with
};

// A remote version of a note (its path, ETag and text) met beside the local
// one: the changes that settle them, and what the journal gets.
struct Plan {
    std::vector<NoteChange> changes;
    std::vector<JournalStep> steps;
    int conflicts = 0, received = 0, deletedHere = 0;

    // The remote version replaces the note only if the note still equals local when the
    // transaction runs (ifCurrent). The step's key is the key that settle put in remote.m_key.
    void storeRemote(const CAlarm& remote, const std::optional<CAlarm>& local, JournalEntry entry)
    {
        NoteChange c;
        c.kind = NoteChange::Store;
        c.note = remote;
        c.ifCurrent = local;
        changes.push_back(c);
        ++received;
        steps.push_back({int(changes.size()) - 1, false, remote.m_key, std::move(entry), {}});
    }
    // Both changed: the server's version in the note, the local one kept as a new note.
    void conflict(const CAlarm& remote, const CAlarm& local, JournalEntry entry, bool english, std::time_t now)
    {
        // The local copy is added after the store (after points at the store's index) and gets no
        // journal step, so the sending phase sends it as a new note.
        storeRemote(remote, local, std::move(entry));
        NoteChange copy;
        copy.kind = NoteChange::AddNew;
        copy.note = local;
        copy.note.m_text = ConflictNoteHeading(english) + "\r\n" + local.m_text;
        copy.created = now;
        copy.after = int(changes.size()) - 1;
        changes.push_back(copy);
        ++conflicts;
    }
    void journalOnly(const std::string& key, JournalEntry entry)
    {
        // A step with change -1 waits for no change and is written even when the transaction skips
        // notes.
        steps.push_back({-1, false, key, std::move(entry), {}});
    }
};

} // namespace

Task<SyncOutcome> CalendarSync::run()
{
    SyncOutcome out;
    const std::string& path = m_setup.dataPath;
    // This time is reset before settling, so when the run ends the journal's outcome carries the
    // settling time.
    m_setup.events.now = std::time(nullptr); // also the time of the outcome the journal keeps
    // finish adds the counts gathered in out to the given outcome and records it in the journal,
    // which the early returns before finish leave untouched.
    auto finish = [&](SyncOutcome o) {
        o.requests = m_client->requests();
        o.received += out.received;
        o.sent += out.sent;
        o.deletedHere += out.deletedHere;
        o.deletedThere += out.deletedThere;
        o.conflicts += out.conflicts;
        o.unreadable += out.unreadable;
        if (m_journal) {
            m_journal->setOutcome(m_setup.events.now, o.ok(), SyncOutcomeText(o));
            m_journal->flush();
        }
        return o;
    };
    auto localFailure = [&](const std::string& detail) {
        return finish(SyncOutcome{SyncOutcome::LocalFile, detail});
    };

    // Text without a scheme is taken as a web address, and surrounding spaces are dropped.
    const QUrl address = QUrl::fromUserInput(QString::fromStdString(m_setup.url).trimmed());
    if (m_setup.url.empty() || !address.isValid()) {
        out.status = SyncOutcome::BadAddress;
        out.detail = "no server address";
        co_return out;
    }
    if (const std::string problem = DavUrlProblem(address); !problem.empty()) {
        out.status = SyncOutcome::BadAddress;
        out.detail = problem;
        co_return out;
    }
    std::string error;
    if (!m_journal->load(&error)) {
        out.status = SyncOutcome::LocalFile;
        out.detail = error;
        co_return out;
    }
    // The notes as the file holds them now.
    ReloadNotesIfChanged(m_map, path);
    // The file still differs from the map after the reload while it exists, so it could not be
    // read whole.
    if (NotesFileChanged(path) && StampNotesFile(path).exists)
        co_return localFailure(path + " cannot be read to its end: nothing is synced until it is mended");
    if (!UnwritableDataFile().empty() && UnwritableDataFile() == path)
        co_return localFailure(path + " did not load whole at start: nothing is synced");
    if (m_setup.mode == OpenMode::ExistingOnly && !StampNotesFile(path).exists)
        co_return localFailure(path + ": no such file");

    // The collection.
    QUrl collection;
    // The collection is reused only if the journal got it for this same address text; a changed
    // address is discovered again.
    if (!m_journal->collection().empty() && m_journal->origin() == m_setup.url) {
        collection = QUrl(QString::fromStdString(m_journal->collection()));
    } else {
        Found found = co_await discover(address);
        if (found.failure)
            co_return finish(*found.failure);
        collection = found.collection;
        // The found collection is saved at once, so the next run skips discovery even if this one
        // fails later.
        if (!m_journal->setCollection(collection.toString().toStdString(), m_setup.url) || !m_journal->flush())
            co_return localFailure(m_journal->error());
    }

    // What changed there.
    Listing listing = co_await listChanges(collection);
    if (listing.failure) {
        if (listing.gone) {
            // The calendar was removed: the next sync finds or makes it again and sends every note.
            m_journal->setCollection("", "");
            listing.failure->detail = "the calendar " + collection.toString().toStdString() + " is gone";
            listing.failure->status = SyncOutcome::NotACalendar;
        }
        co_return finish(*listing.failure);
    }
    std::vector<std::string> toFetch;
    for (const auto& [href, etag] : listing.changed) {
        const std::string key = m_journal->keyOf(href);
        const JournalEntry* e = key.empty() ? nullptr : m_journal->entry(key);
        // A resource is fetched when its href is unknown, when the journal has no ETag for it, or
        // when the ETag differs, such as a journal ETag "7" against a listed "8".
        if (!e || e->etag.empty() || e->etag != etag)
            toFetch.push_back(href);
    }
    struct Fetched {
        std::string href, etag, data;
    };
    std::vector<Fetched> fetched;
    std::vector<std::string> removed = listing.removed;
    // For example, 450 changed hrefs give three multigets of 200, 200 and 50.
    for (size_t from = 0; from < toFetch.size(); from += kFetchBatch) {
        std::vector<std::string> hrefs;
        std::set<std::string> asked;
        for (size_t i = from; i < std::min(toFetch.size(), from + kFetchBatch); ++i) {
            hrefs.push_back(PathUrl(collection, toFetch[i]).path(QUrl::FullyEncoded).toStdString());
            asked.insert(toFetch[i]);
        }
        DavResponse r = co_await m_client->send(DavXmlRequest("REPORT", collection, 1, MultigetBody(hrefs)));
        if (r.status != 207)
            co_return finish(failure(r, "calendar-multiget"));
        DavMultiStatus ms = ParseMultiStatus(r.body);
        if (!ms.ok)
            co_return finish(SyncOutcome{SyncOutcome::Refused, ms.error});
        for (DavItem& item : ms.items) {
            const std::string p = HrefPath(collection, item.href);
            // An answer for an href not asked for, or repeated, is ignored.
            if (!asked.erase(p))
                continue;
            // Any other status is neither fetched nor removed; the journal's ETag stays the same,
            // so the resource is listed and asked for again on the next run.
            if (item.status == 404 || item.status == 410)
                removed.push_back(p);
            else if (item.status == 200)
                fetched.push_back({p, item.etag, std::move(item.calendarData)});
        }
    }

    // Settle the remote changes with the local notes.
    m_setup.events.now = std::time(nullptr);
    const std::time_t now = m_setup.events.now;
    Plan plan;
    // These are local notes the journal does not know, indexed by hash, so that a new resource
    // that copies one of them can be matched instead of added twice.
    std::unordered_multimap<uint64_t, std::string> unsynced; // local notes the journal does not know, by hash
    for (const auto& [key, note] : m_map)
        if (!m_journal->entry(key))
            unsynced.emplace(NoteHash(note), key);
    std::set<std::string> matched;
    // How remote and local are settled depends on whether the local note is gone, unchanged since
    // the last sync (its hash equals the journal's), equal to the remote, or changed on both
    // sides.
    auto settle = [&](const std::string& key, const CAlarm& remote, JournalEntry entry) {
        const CAlarm* local = m_map.find(key);
        const JournalEntry* known = m_journal->entry(key);
        if (!local) {
            if (known && NoteHash(remote) == known->hash) {
                // Deleted here, only its ETag changed there: the delete goes on.
                entry.hash = known->hash;
                plan.journalOnly(key, std::move(entry));
            } else {
                plan.storeRemote(remote, std::nullopt, std::move(entry)); // a change there outweighs a delete here
            }
        } else if (known && NoteHash(*local) == known->hash) {
            // The note is unchanged here since the last sync, so the server's version wins, unless
            // both are already equal.
            if (SameNote(*local, remote))
                plan.journalOnly(key, std::move(entry));
            else
                plan.storeRemote(remote, *local, std::move(entry));
        } else if (SameNote(*local, remote)) {
            plan.journalOnly(key, std::move(entry)); // the same change on both sides, or a sync cut off
        } else {
            // Both sides changed and they differ, so the result is a conflict.
            plan.conflict(remote, *local, std::move(entry), m_setup.english, now);
        }
    };
    for (Fetched& f : fetched) {
        std::string why;
        std::optional<EventNote> event = EventResourceNote(f.data, m_setup.events, &why);
        JournalEntry entry{f.href, f.etag, 0, f.data};
        // An unreadable resource gets a journal-only entry under '?' plus its href, holding its
        // ETag without the resource, so it is not fetched again until it changes. An existing '?'
        // key is kept.
        if (!event) {
            ++out.unreadable;
            std::string key = m_journal->keyOf(f.href);
            // For example, the href "/c/x.ics" gives the key "?/c/x.ics".
            if (key.empty() || !Unreadable(key))
                key = kUnreadablePrefix + f.href;
            entry.resource.clear();
            plan.journalOnly(key, std::move(entry));
            continue;
        }
        CAlarm remote = event->note;
        entry.hash = NoteHash(remote);
        std::string key = m_journal->keyOf(f.href);
        // A resource that was unreadable and can now be read loses its '?' entry and is handled
        // like a new one.
        if (Unreadable(key)) {
            plan.steps.push_back({-1, true, key, {}, {}});
            key.clear();
        }
        // The note's own key from the resource is used when the journal does not hold that key
        // yet.
        if (key.empty() && !remote.m_key.empty() && !m_journal->entry(remote.m_key))
            key = remote.m_key;
        if (!key.empty()) {
            remote.m_key = key;
            settle(key, remote, std::move(entry));
            continue;
        }
        // Made elsewhere: a local note equal to it that the journal does not know is this
        // one, stored by a sync cut off before it could say so.
        const auto range = unsynced.equal_range(entry.hash);
        std::string twin;
        for (auto it = range.first; it != range.second; ++it)
            if (!matched.count(it->second) && SameNote(*m_map.find(it->second), remote)) {
                twin = it->second;
                break;
            }
        if (!twin.empty()) {
            matched.insert(twin);
            plan.journalOnly(twin, std::move(entry));
            continue;
        }
        // A note made elsewhere is added. Its key comes from the transaction, and the step's empty
        // key takes it.
        NoteChange add;
        add.kind = NoteChange::AddNew;
        add.note = remote;
        add.created = now;
        plan.changes.push_back(add);
        ++plan.received;
        plan.steps.push_back({int(plan.changes.size()) - 1, false, "", std::move(entry), {}});
    }
    for (const std::string& href : removed) {
        const std::string key = m_journal->keyOf(href);
        if (key.empty())
            continue;
        const JournalEntry* known = m_journal->entry(key);
        const CAlarm* local = m_map.find(key);
        // known is the journal entry keyOf found. The note is removed here only if it is unchanged
        // since the last sync; an unreadable entry only loses its journal entry.
        if (local && !Unreadable(key) && NoteHash(*local) == known->hash) {
            NoteChange rm;
            rm.kind = NoteChange::Remove;
            rm.key = key;
            rm.ifCurrent = *local;
            plan.changes.push_back(rm);
            ++plan.deletedHere;
            plan.steps.push_back({int(plan.changes.size()) - 1, true, key, {}, {}});
        } else {
            // Gone there; a note changed here since stays, and goes back as a new resource.
            plan.steps.push_back({-1, true, key, {}, {}});
        }
    }

    bool skipped = false;
    // Runs every change of a plan in one ChangeNotesFile call, then its journal steps in order. A
    // step that waits for a change reads the key that change got from result.keys; an empty key
    // means the transaction skipped the change.
    auto apply = [&](Plan& p) -> std::optional<SyncOutcome> {
        NotesTransactionResult result;
        if (!p.changes.empty()) {
            for (NoteChange& c : p.changes)
                c.mode = m_setup.mode;
            result = ChangeNotesFile(m_map, path, std::span<const NoteChange>(p.changes));
            if (!result.ok())
                return SyncOutcome{SyncOutcome::LocalFile, result.detail};
        }
        for (JournalStep& step : p.steps) {
            std::string key = step.key;
            if (step.change >= 0) {
                const std::string& got = result.keys[size_t(step.change)];
                if (got.empty()) {
                    // skipped stays set for the rest of the run and keeps the report's token from
                    // being saved.
                    skipped = true; // changed here meanwhile: seen again at the next sync
                    continue;
                }
                if (key.empty())
                    key = got;
            }
            const bool ok = step.erase ? m_journal->erase(key) : m_journal->put(key, step.entry);
            if (!ok)
                return SyncOutcome{SyncOutcome::LocalFile, m_journal->error()};
        }
        out.received += p.received;
        out.deletedHere += p.deletedHere;
        out.conflicts += p.conflicts;
        // The journal is flushed once per plan, after all of its steps.
        if (!m_journal->flush())
            return SyncOutcome{SyncOutcome::LocalFile, m_journal->error()};
        return std::nullopt;
    };
    if (auto failed = apply(plan))
        co_return finish(*failed);

    if (m_setup.beforeSending)
        m_setup.beforeSending();
    // Send what changed here; conflicts met on the way add notes, sent in the next round.
    for (int round = 0; round < 4; ++round) {
        struct Sending {
            enum Kind { Add, Edit, Delete } kind;
            std::string key;
            std::string href;
            CAlarm note;
            bool keepResource = false;
            QByteArray body;
        };
        std::vector<Sending> sending;
        std::set<std::string> hrefsInUse;
        // These are the hrefs the journal already holds, under any key.
        for (const auto& [key, e] : m_journal->entries())
            hrefsInUse.insert(e.href);
        for (const auto& [key, note] : m_map) {
            const JournalEntry* e = m_journal->entry(key);
            if (!e) {
                // A new note goes to the collection path plus key plus ".ics"; "/c/sablo/" and
                // "k1" give "/c/sablo/k1.ics".
                std::string href = collection.path(QUrl::FullyDecoded).toStdString() + key + ".ics";
                if (hrefsInUse.count(href))
                    continue; // taken by a note from elsewhere under that name: left for its owner
                std::string resource = NoteEventResource(note, m_setup.events);
                sending.push_back({Sending::Add, key, href, note, false, QByteArray::fromStdString(resource)});
            } else if (NoteHash(note) != e->hash) {
                std::string resource =
                    NoteEventResource(note, m_setup.events, e->resource.empty() ? nullptr : &e->resource);
                sending.push_back(
                    {Sending::Edit, key, e->href, note, !e->resource.empty(), QByteArray::fromStdString(resource)});
            }
        }
        // Each journal entry with no local note is a delete, except an unreadable entry, which was
        // never sent from here.
        for (const auto& [key, e] : m_journal->entries())
            if (!Unreadable(key) && !m_map.find(key))
                sending.push_back({Sending::Delete, key, e.href, {}, false, {}});
        if (sending.empty())
            break;

        struct Disputed {
            std::string key, href;
            std::optional<CAlarm> local; // as sent; none for a delete
        };
        std::vector<Disputed> disputed;
        for (size_t from = 0; from < sending.size(); from += kSendBatch) {
            const size_t to = std::min(sending.size(), from + kSendBatch);
            std::vector<DavRequest> requests;
            for (size_t i = from; i < to; ++i) {
                const Sending& s = sending[i];
                DavRequest r;
                r.url = PathUrl(collection, s.href);
                const JournalEntry* e = m_journal->entry(s.key);
                if (s.kind == Sending::Delete) {
                    r.method = "DELETE";
                } else {
                    r.method = "PUT";
                    r.body = s.body;
                    r.headers.emplace_back("Content-Type", "text/calendar; charset=utf-8");
                }
                // An add sends If-None-Match: *, so an existing resource answers 412. Edits and
                // deletes send If-Match with the known ETag, or no condition when none is known.
                if (s.kind == Sending::Add)
                    r.headers.emplace_back("If-None-Match", "*");
                else if (e && !e->etag.empty())
                    r.headers.emplace_back("If-Match", QByteArray::fromStdString(e->etag));
                requests.push_back(std::move(r));
            }
            // The answers are read by position, matching the requests of this batch.
            std::vector<DavResponse> answers = co_await m_client->sendAll(std::move(requests), m_setup.inFlight);
            std::optional<SyncOutcome> failed;
            for (size_t i = from; i < to; ++i) {
                const Sending& s = sending[i];
                const DavResponse& a = answers[i - from];
                bool ok = true;
                // On success the journal takes the ETag returned. A missing ETag is stored empty,
                // which makes the next listing fetch the resource.
                if (a.ok()) {
                    if (s.kind == Sending::Delete) {
                        ok = m_journal->erase(s.key);
                        ++out.deletedThere;
                    } else {
                        JournalEntry e{s.href, a.etag.toStdString(), NoteHash(s.note),
                                       s.keepResource ? s.body.toStdString() : std::string()};
                        ok = m_journal->put(s.key, e);
                        ++out.sent;
                    }
                } else if (a.status == 412) {
                    // 412 means the resource changed there first; it is read and settled after
                    // this round's batches.
                    disputed.push_back({s.key, s.href, s.kind == Sending::Delete ? std::nullopt
                                                                                  : std::optional<CAlarm>(s.note)});
                } else if (a.status == 404 && s.kind != Sending::Add) {
                    ok = m_journal->erase(s.key); // gone there: a delete is done, an edit goes as new
                } else if (!failed) {
                    failed = failure(a, std::string(s.kind == Sending::Delete ? "DELETE " : "PUT ") + s.href);
                }
                if (!ok)
                    co_return localFailure(m_journal->error());
            }
            if (!m_journal->flush())
                co_return localFailure(m_journal->error());
            if (failed)
                co_return finish(*failed);
        }
        if (disputed.empty())
            continue;

        // Someone changed these there first: read them and settle as above.
        std::vector<DavRequest> gets;
        for (const Disputed& d : disputed) {
            DavRequest r;
            r.method = "GET";
            r.url = PathUrl(collection, d.href);
            gets.push_back(std::move(r));
        }
        std::vector<DavResponse> answers = co_await m_client->sendAll(std::move(gets), m_setup.inFlight);
        Plan again;
        for (size_t i = 0; i < disputed.size(); ++i) {
            const Disputed& d = disputed[i];
            const DavResponse& a = answers[i];
            // The resource is gone there, so the entry is erased and the local note, if it still
            // exists, is sent as an add in the next round.
            if (a.status == 404 || a.status == 410) {
                again.steps.push_back({-1, true, d.key, {}, {}});
                continue;
            }
            if (!a.ok())
                co_return finish(failure(a, "GET " + d.href));
            std::optional<EventNote> event = EventResourceNote(a.body.toStdString(), m_setup.events);
            JournalEntry entry{d.href, a.etag.toStdString(), 0, a.body.toStdString()};
            // An unreadable answer is only counted, and its journal entry is left as it was.
            if (!event) {
                ++out.unreadable;
                continue;
            }
            CAlarm remote = event->note;
            remote.m_key = d.key;
            entry.hash = NoteHash(remote);
            const CAlarm* local = m_map.find(d.key);
            // The note was deleted here while it changed there, so the server's version comes
            // back.
            if (!local)
                again.storeRemote(remote, std::nullopt, std::move(entry));
            else if (SameNote(*local, remote))
                again.journalOnly(d.key, std::move(entry));
            else
                again.conflict(remote, *local, std::move(entry), m_setup.english, std::time(nullptr));
        }
        if (auto failedApply = apply(again))
            co_return finish(*failedApply);
    }

    // The token is saved only when no change was skipped, so a skipped change is listed again on
    // the next run.
    if (!skipped && !listing.token.empty())
        m_journal->setToken(listing.token);
    out.status = SyncOutcome::InSync;
    // finish adds the counts gathered in out to a fresh outcome and records it in the journal.
    out = finish(SyncOutcome{});
    // Compaction runs after the outcome is recorded, and a failure there turns the run into a
    // local failure.
    if (!m_journal->compact())
        co_return localFailure(m_journal->error());
    co_return out;
}
