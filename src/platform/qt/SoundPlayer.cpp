#include "platform/qt/SoundPlayer.h"

#include <canberra.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr std::uint32_t kAsyncId = 1;
constexpr std::uint32_t kBlockingId = 2;

struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int error = CA_SUCCESS;
};

// Runs on the player's own thread. Owns one reference to the completion, released here.
void onFinished(ca_context*, std::uint32_t, int error, void* userdata)
{
    auto* holder = static_cast<std::shared_ptr<Completion>*>(userdata);
    {
        std::lock_guard<std::mutex> lock((*holder)->mutex);
        (*holder)->finished = true;
        (*holder)->error = error;
    }
    (*holder)->done.notify_all();
    delete holder;
}

struct Proplist {
    ca_proplist* p = nullptr;
    Proplist() { ca_proplist_create(&p); }
    ~Proplist() { if (p) ca_proplist_destroy(p); }
};

bool describe(Proplist& props, SoundPlayer::Kind kind, const std::string& what)
{
    if (!props.p || what.empty())
        return false;
    const char* key = kind == SoundPlayer::Kind::File ? CA_PROP_MEDIA_FILENAME : CA_PROP_EVENT_ID;
    return ca_proplist_sets(props.p, key, what.c_str()) == CA_SUCCESS;
}

} // namespace

// One context for the whole process, never destroyed: destroying a context unloads its
// output driver while the driver's playback thread may still be finishing a sound (even a
// cancelled one), which crashes the process. The system reclaims it at exit.
ca_context* SoundPlayer::context()
{
    static ca_context* const shared = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Sablo", CA_PROP_APPLICATION_ID,
                                "sablo", nullptr);
        return c;
    }();
    return shared;
}

bool SoundPlayer::playAsync(Kind kind, const std::string& what)
{
    ca_context* c = context();
    Proplist props;
    if (!c || !describe(props, kind, what))
        return false;
    ca_context_cancel(c, kAsyncId);
    return ca_context_play_full(c, kAsyncId, props.p, nullptr, nullptr) == CA_SUCCESS;
}

bool SoundPlayer::playBlocking(Kind kind, const std::string& what, std::chrono::milliseconds limit)
{
    ca_context* c = context();
    Proplist props;
    if (!c || !describe(props, kind, what))
        return false;
    ca_context_cancel(c, kAsyncId);

    auto completion = std::make_shared<Completion>();
    auto* holder = new std::shared_ptr<Completion>(completion);
    if (ca_context_play_full(c, kBlockingId, props.p, onFinished, holder) != CA_SUCCESS) {
        // Whether the callback still runs after a refused start is not promised: the holder
        // (a few bytes) is left to it rather than risk freeing it twice.
        return false;
    }
    std::unique_lock<std::mutex> lock(completion->mutex);
    if (!completion->done.wait_for(lock, limit, [&] { return completion->finished; })) {
        lock.unlock();
        ca_context_cancel(c, kBlockingId); // the callback still comes, with "canceled"
        return true;
    }
    return completion->error == CA_SUCCESS;
}
