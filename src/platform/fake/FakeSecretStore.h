#pragma once
// The Secret Service for tests: passwords kept in memory, answered from the event loop
// (as the desktop's service answers), every call recorded.

#include "sync/SecretStore.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class FakeSecretStore : public SecretStore {
public:
    void lookup(const std::string& url, const std::string& user, LookupDone done) override;
    void store(const std::string& url, const std::string& user, const std::string& password,
               StoreDone done) override;

    // server name (SecretServerName) and user -> password
    std::map<std::pair<std::string, std::string>, std::string> passwords;
    int lookups = 0, stores = 0;
};
