#pragma once
// What the last sync left, beside the data file ("Sablo.dat.sync"): which
// calendar collection, its sync token, and for every note synced its key, the
// resource's path on the server, its ETag, a hash of the note as it was then,
// and the server's text of it when it came from there (so that what the note
// cannot hold, another program's properties, a rule Sablo cannot say, stays
// when Sablo changes the note).
//
// A local add, edit or delete since is any difference between the data file
// and the journal: a note sablo-notes or another Sablo stored is seen too.
//
// The file is a log of lines, each written whole and flushed to disk before
// the change it records is taken for done; a sync cut off (kill -9, a crash)
// leaves at most a torn last line, which is not read. A sync that ends writes
// the file afresh, short, through the atomic writer.
//
//   SABLO-SYNC 1
//   C <collection URL> <address it was found from>
//   T <sync token>
//   E <key> <path> <etag> <hash, 16 hex digits> <resource, base64>
//   X <key>                                     (the entry is gone)
//   R <time> <0|1> <outcome>                    (the last sync)
// Fields are separated by a tab; '%', tab, CR and LF in a field are written %25, %09, %0D, %0A.

#include "notes/CAlarm.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>

struct JournalEntry {
    std::string href;     // the path of the resource on the server, decoded
    std::string etag;     // "" when the server did not say
    uint64_t hash = 0;    // NoteHash of the note as synced
    std::string resource; // the server's text, when it came from there
};

// A hash of everything the data file holds of a note but its key.
uint64_t NoteHash(const CAlarm& note);

std::string SyncJournalPath(const std::string& dataPath);

class SyncJournal {
public:
    explicit SyncJournal(std::string path) : m_path(std::move(path)) {}
    ~SyncJournal();

    // Reads the file (a missing one is an empty journal). False, with the reason,
    // when it cannot be read.
    bool load(std::string* error);

    const std::string& collection() const { return m_collection; }
    const std::string& origin() const { return m_origin; }
    const std::string& token() const { return m_token; }
    const std::map<std::string, JournalEntry>& entries() const { return m_entries; }
    const JournalEntry* entry(const std::string& key) const;
    // The key of the note at path on the server, or "".
    std::string keyOf(const std::string& href) const;

    std::time_t lastTime() const { return m_lastTime; }
    bool lastOk() const { return m_lastOk; }
    const std::string& lastOutcome() const { return m_lastOutcome; }

    // Each appends a line (written at once, on disk at the next flush).
    bool setCollection(const std::string& collection, const std::string& origin); // forgets every entry and the token
    bool setToken(const std::string& token);
    bool put(const std::string& key, const JournalEntry& entry);
    bool erase(const std::string& key);
    bool setOutcome(std::time_t when, bool ok, const std::string& outcome);
    // Everything appended is on disk.
    bool flush();
    // Writes the file afresh with what it holds now.
    bool compact();

    const std::string& error() const { return m_error; }

private:
    bool append(const std::string& line);
    void apply(const std::string& line);
    std::string image() const;

    std::string m_path;
    int m_fd = -1;
    std::string m_collection, m_origin, m_token;
    std::map<std::string, JournalEntry> m_entries;
    std::unordered_map<std::string, std::string> m_byHref;
    std::time_t m_lastTime = 0;
    bool m_lastOk = false;
    std::string m_lastOutcome;
    std::string m_error;
    size_t m_appended = 0;
};
