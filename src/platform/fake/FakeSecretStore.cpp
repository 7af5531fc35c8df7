/*
 * Keeps passwords in a map keyed by the URL's server name and the user, counts each call, and
 * answers through a zero-delay timer so every callback runs from the event loop after the call
 * returns.
 */
#include "platform/fake/FakeSecretStore.h"

#include <QCoreApplication>
#include <QTimer>

void FakeSecretStore::lookup(const std::string& url, const std::string& user, LookupDone done)
{
    ++lookups;
    const auto it = passwords.find({SecretServerName(url), user});
    std::optional<std::string> found;
    if (it != passwords.end())
        found = it->second;
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), found] { done(found, {}); });
}

void FakeSecretStore::store(const std::string& url, const std::string& user, const std::string& password,
                            StoreDone done)
{
    ++stores;
    // An empty password deletes the entry instead of storing it, so a later lookup finds nothing.
    if (password.empty())
        passwords.erase({SecretServerName(url), user});
    else
        passwords[{SecretServerName(url), user}] = password;
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done)] { done(true, {}); });
}
