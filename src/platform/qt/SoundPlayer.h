#pragma once
// Sound playback through libcanberra with one context for the life of the process.

#include <chrono>
#include <string>

struct ca_context;

class SoundPlayer {
public:
    enum class Kind { File, ThemeEvent };

    // Starts the sound and returns at once; a sound started this way replaces the previous one.
    bool playAsync(Kind kind, const std::string& what);
    // Returns when the sound has finished. Waits on the player's completion signal, never on
    // an event loop, so no timer of the program runs meanwhile. A sound still playing after
    // 'limit' is stopped.
    bool playBlocking(Kind kind, const std::string& what,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    static ca_context* context();
};
