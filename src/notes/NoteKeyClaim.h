#pragma once
// Which notes have a window on screen, and which window may still save or delete under
// the note's key.
//
// A window opened for an existing note claims the note's key. Windows opened for the same
// key while another one is on screen (a duplicate, a view) share that one claim: the first
// of them to save takes the key and replaces the note, and from then on the others hold
// no key (they save as new notes and their close deletes nothing). A claim ends when its
// windows are gone or when a save or a delete has used it.
//
// The alarm watch and the start-up pass skip every note whose key is claimed, so that a note
// never gets a second window while one is on screen.

#include <memory>
#include <string>

class NoteKeyClaim {
public:
    explicit NoteKeyClaim(std::string key) : m_key(std::move(key)) {}

    const std::string& key() const { return m_key; }
    // True while the windows sharing the claim show the note stored under key().
    bool held() const { return m_held; }
    // A save or a delete used the key: every window sharing the claim loses it.
    void release() { m_held = false; }

private:
    std::string m_key;
    bool m_held = true;
};

// The claim on key held by a window on screen, shared; a new claim when none holds it.
// Null for an empty key.
std::shared_ptr<NoteKeyClaim> ClaimNoteKey(const std::string& key);

// True when a window on screen holds a claim on key.
bool NoteKeyOnScreen(const std::string& key);
