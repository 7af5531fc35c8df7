#pragma once
// Where the password of the calendar server is kept: the desktop's Secret
// Service (GNOME Keyring, KWallet, KeePassXC ...), through libsecret, never in
// Sablo.ini. Asked without blocking: the answer comes through the event loop
// (the desktop may first ask the user to unlock the keyring).
//
// One password per server (scheme, host and port) and user name.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // done(password, error): nullopt and error "" when none is kept; nullopt and
    // the reason when the store cannot be reached.
    using LookupDone = std::function<void(std::optional<std::string>, std::string)>;
    virtual void lookup(const std::string& url, const std::string& user, LookupDone done) = 0;
    // done(ok, error). An empty password removes the one kept.
    using StoreDone = std::function<void(bool, std::string)>;
    virtual void store(const std::string& url, const std::string& user, const std::string& password,
                       StoreDone done) = 0;
};

// The desktop's Secret Service.
std::unique_ptr<SecretStore> DesktopSecretStore();

// What a password is kept under: the server's scheme, host and port ("https://dav.example.org:443").
std::string SecretServerName(const std::string& url);
