#include "notes/NoteKeyClaim.h"

#include <map>

namespace {

// Windows own their claims; the table only looks them up, and a claim whose windows are
// gone expires by itself. Entries are few (the windows on screen), so expired ones are
// swept at each new claim.
std::map<std::string, std::weak_ptr<NoteKeyClaim>>& Claims()
{
    static std::map<std::string, std::weak_ptr<NoteKeyClaim>> claims;
    return claims;
}

std::shared_ptr<NoteKeyClaim> LiveClaim(const std::string& key)
{
    auto& claims = Claims();
    const auto it = claims.find(key);
    if (it == claims.end())
        return nullptr;
    std::shared_ptr<NoteKeyClaim> claim = it->second.lock();
    return claim && claim->held() ? claim : nullptr;
}

} // namespace

std::shared_ptr<NoteKeyClaim> ClaimNoteKey(const std::string& key)
{
    if (key.empty())
        return nullptr;
    if (auto claim = LiveClaim(key))
        return claim;
    auto& claims = Claims();
    std::erase_if(claims, [](const auto& entry) {
        const auto claim = entry.second.lock();
        return !claim || !claim->held();
    });
    auto claim = std::make_shared<NoteKeyClaim>(key);
    claims[key] = claim;
    return claim;
}

bool NoteKeyOnScreen(const std::string& key)
{
    return LiveClaim(key) != nullptr;
}
