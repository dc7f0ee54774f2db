// GLib's headers name struct members "signals", which Qt defines as a keyword (and the
// precompiled Qt headers may already have).
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "Keyring.h"

#include <memory>

namespace {

// The schema names the two attributes that identify a stored password, server and user, and the
// null-named entry ends that list. Being static, it stays valid for every call that passes its
// address.
const SecretSchema &loginSchema()
{
    static const SecretSchema schema = {"org.drammery.ServerLogin",
                                        SECRET_SCHEMA_NONE,
                                        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return schema;
}

// These deleters let unique_ptr release GLib objects on every return path.
struct ErrorFree {
    void operator()(GError *e) const { g_error_free(e); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct HashUnref {
    void operator()(GHashTable *t) const { g_hash_table_unref(t); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashUnref>;

// A service of our own rather than libsecret's shared one: that one would keep a session with a
// keyring daemon that may have gone since.
ServicePtr openService(ErrorPtr &error)
{
    GError *raw = nullptr;
    SecretService *service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    // error always takes raw, so a successful open leaves it empty and any earlier error is
    // dropped.
    error.reset(raw);
    return ServicePtr(service);
}

AttributesPtr attributesOf(const QByteArray &server, const QByteArray &user)
{
    // Lookup, store and removal all build the same attribute pair, so an entry is found again only
    // when both server and user match exactly.
    return AttributesPtr(secret_attributes_build(&loginSchema(), "server", server.constData(),
                                                 "user", user.constData(), nullptr));
}

QString textOf(const ErrorPtr &error)
{
    // When no GError came back, the message says that no keyring answered.
    return error ? QString::fromUtf8(error->message) : QStringLiteral("no keyring answers");
}

} // namespace

namespace keyring {

// Opens a service and releases it at once. True means a keyring answered just now, not that it
// will answer later.
bool IsAvailable()
{
    ErrorPtr error;
    return openService(error) != nullptr;
}

std::optional<QString> FindPassword(const QString &server, const QString &user)
{
    ErrorPtr error;
    const ServicePtr service = openService(error);
    // An unreachable keyring and a missing entry both give nullopt.
    if (!service)
        return std::nullopt;
    const AttributesPtr attributes = attributesOf(server.toUtf8(), user.toUtf8());
    GError *raw = nullptr;
    SecretValue *value =
        secret_service_lookup_sync(service.get(), &loginSchema(), attributes.get(), nullptr, &raw);
    error.reset(raw);
    if (!value)
        return std::nullopt;
    gsize size = 0;
    const gchar *bytes = secret_value_get(value, &size);
    // The secret is read as UTF-8 with its stored length, so it need not end in a null, and the
    // value is released after the copy.
    QString password = QString::fromUtf8(bytes, qsizetype(size));
    secret_value_unref(value);
    return password;
}

bool StorePassword(const QString &server, const QString &user, const QString &password,
                   QString *error)
{
    ErrorPtr failure;
    const ServicePtr service = openService(failure);
    bool stored = false;
    if (service) {
        const AttributesPtr attributes = attributesOf(server.toUtf8(), user.toUtf8());
        const QByteArray secret = password.toUtf8();
        // The secret is stored with its byte length and marked as plain text. The label is the
        // name keyring managers show for the item.
        SecretValue *value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        const QByteArray label = QStringLiteral("Drammery: %1 on %2").arg(user, server).toUtf8();
        GError *raw = nullptr;
        // A store with the same schema and attributes updates the existing item in place of adding
        // a second one.
        stored = secret_service_store_sync(service.get(), &loginSchema(), attributes.get(),
                                           SECRET_COLLECTION_DEFAULT, label.constData(), value,
                                           nullptr, &raw);
        secret_value_unref(value);
        failure.reset(raw);
    }
    // The error text is filled in only on failure and only when the caller passes a pointer.
    if (!stored && error)
        *error = textOf(failure);
    return stored;
}

bool RemovePassword(const QString &server, const QString &user, QString *error)
{
    ErrorPtr failure;
    const ServicePtr service = openService(failure);
    if (service) {
        const AttributesPtr attributes = attributesOf(server.toUtf8(), user.toUtf8());
        GError *raw = nullptr;
        // False without an error means there was nothing to remove.
        secret_service_clear_sync(service.get(), &loginSchema(), attributes.get(), nullptr, &raw);
        failure.reset(raw);
        // Success here means no error was reported, whether or not an entry was actually removed.
        if (!failure)
            return true;
    }
    if (error)
        *error = textOf(failure);
    return false;
}

} // namespace keyring
