/*
 * Keeps the sync password in the desktop's Secret Service, using libsecret's asynchronous password
 * calls. Each call puts its done callback on the heap and passes it as the C user data. The
 * matching static completion function takes it back into a unique_ptr, reads the result, turns any
 * GError into text with Take and calls done once. Secrets are filed under the schema's server and
 * user attributes, with the server name built by SecretServerName.
 */
#include "sync/SecretStore.h"

#include <QUrl>

// libsecret's headers use 'signals' as a name, which Qt defines as a macro.
#undef signals
#include <libsecret/secret.h>

namespace {

const SecretSchema* Schema()
{
    // The attribute list ends with a null name, as libsecret requires. Lookup, store and clear all
    // pass the same two attributes.
    static const SecretSchema schema = {
        "fr.vantor.Sablo.Agenda",
        SECRET_SCHEMA_NONE,
        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// An empty string means success. The GError is freed here, so callers must not use it afterwards.
std::string Take(GError* error)
{
    if (!error)
        return {};
    std::string text = error->message ? error->message : "the Secret Service failed";
    g_error_free(error);
    return text;
}

class LibSecretStore : public SecretStore {
public:
    void lookup(const std::string& url, const std::string& user, LookupDone done) override
    {
        auto* call = new LookupDone(std::move(done));
        const std::string server = SecretServerName(url);
        secret_password_lookup(Schema(), nullptr, &LibSecretStore::lookedUp, call, "server", server.c_str(), "user",
                               user.c_str(), nullptr);
    }

    void store(const std::string& url, const std::string& user, const std::string& password, StoreDone done) override
    {
        auto* call = new StoreDone(std::move(done));
        const std::string server = SecretServerName(url);
        if (password.empty()) {
            secret_password_clear(Schema(), nullptr, &LibSecretStore::cleared, call, "server", server.c_str(), "user",
                                  user.c_str(), nullptr);
            return;
        }
        // The label is the item's display name. It is not used to find the item again.
        const std::string label = "Sablo: " + user + " @ " + server;
        secret_password_store(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                              &LibSecretStore::stored, call, "server", server.c_str(), "user", user.c_str(), nullptr);
    }

private:
    static void lookedUp(GObject*, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<LookupDone> done(static_cast<LookupDone*>(data));
        GError* error = nullptr;
        gchar* password = secret_password_lookup_finish(result, &error);
        std::optional<std::string> value;
        // A null password with no error means none is kept: done then gets nullopt and an empty
        // error.
        if (password) {
            value = std::string(password);
            secret_password_free(password);
        }
        (*done)(value, Take(error));
    }
    static void stored(GObject*, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<StoreDone> done(static_cast<StoreDone*>(data));
        GError* error = nullptr;
        const bool ok = secret_password_store_finish(result, &error);
        (*done)(ok, Take(error));
    }
    static void cleared(GObject*, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<StoreDone> done(static_cast<StoreDone*>(data));
        GError* error = nullptr;
        // The result of clear_finish is not read, so clearing when nothing was kept still reports
        // success. Only a GError counts as a failure.
        secret_password_clear_finish(result, &error);
        const std::string why = Take(error);
        (*done)(why.empty(), why);
    }
};

} // namespace

std::unique_ptr<SecretStore> DesktopSecretStore()
{
    return std::make_unique<LibSecretStore>();
}

std::string SecretServerName(const std::string& url)
{
    const QUrl u = QUrl::fromUserInput(QString::fromStdString(url).trimmed());
    const QString scheme = u.scheme().toLower();
    const int port = u.port(scheme == QLatin1String("https") ? 443 : 80);
    return (scheme + QStringLiteral("://") + u.host().toLower() + QLatin1Char(':') + QString::number(port)).toStdString();
}
