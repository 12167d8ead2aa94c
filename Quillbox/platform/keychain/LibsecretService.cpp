/*
 * Gives synchronous, time-limited answers from the Secret Service on top of libsecret's
 * asynchronous calls. Each operation passes a starter to Private::run, which turns a private GLib
 * context until the call completes or its time is up, and then gives the result to the matching
 * finish function. The first timeout marks the connection unresponsive, and later calls fail at
 * once. A failed write leaves its reason for refusal() to report.
 */
#include "Quillbox/platform/keychain/LibsecretService.h"

#include <QLoggingCategory>

#include <functional>
#include <optional>

// GLib names struct members "signals"; Qt's keyword macro must not reach its headers.
#undef signals
#include <libsecret/secret.h>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "platform.keychain")

const SecretSchema *itemSchema()
{
    static const SecretSchema schema = [] {
        // Zero-filled, so the slot after the last attribute has a null name, which ends the list
        // for libsecret.
        SecretSchema s{};
        s.name = SecretServiceConnection::schemaName;
        // Without flags libsecret matches the schema name as well, so items with equal attributes
        // under another schema are not found.
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"access-group", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Owns the attribute table of one call. Members are initialized in declaration order, so the three
// UTF-8 buffers must stay declared before the table built from them.
struct Attributes {
    explicit Attributes(const Keychain::ItemKey &key)
        : service(key.service.toUtf8())
        , accessGroup(key.accessGroup.toUtf8())
        , account(key.account.toUtf8())
        , table(secret_attributes_build(itemSchema(), "service", service.constData(), "access-group",
                                        accessGroup.constData(), "account", account.constData(), nullptr))
    {
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;

    QByteArray service;
    QByteArray accessGroup;
    QByteArray account;
    GHashTable *table;
};

// One asynchronous libsecret call in flight. A call given up at its deadline is freed by its own
// completion, which arrives during a later turn of the private context.
struct PendingCall {
    GAsyncResult *result = nullptr;
    bool abandoned = false;

    // Completes a call in one of two ways: it hands the result to the waiting run(), or frees a
    // call nobody waits for. After a timeout run() turns the context no more, so an abandoned call
    // ends in the drain in ~Private.
    static void finished(GObject *, GAsyncResult *result, gpointer data)
    {
        auto *call = static_cast<PendingCall *>(data);
        if (call->abandoned) {
            delete call;
            return;
        }
        // The added reference keeps the result alive after this callback; it passes through run()
        // to the caller, who must drop it.
        call->result = G_ASYNC_RESULT(g_object_ref(result));
    }
};

// Frees the error on each way out of a function; clearing one that was never set does nothing.
struct ErrorHolder {
    ~ErrorHolder() { g_clear_error(&error); }
    GError *error = nullptr;
};

} // namespace

struct LibsecretService::Private {
    using Start = std::function<void(GCancellable *, GAsyncReadyCallback, gpointer)>;

    explicit Private(std::chrono::milliseconds deadline)
        : context(g_main_context_new())
        , deadline(deadline)
    {
    }
    ~Private()
    {
        g_clear_object(&service);
        // Let abandoned calls complete and free themselves.
        while (g_main_context_iteration(context, FALSE)) { }
        g_main_context_unref(context);
    }

    // Runs one call on the private context (so Qt's own GLib loop never sees it) and gives its
    // result, or nothing when it did not finish within the deadline.
    GAsyncResult *run(const Start &start)
    {
        if (unresponsive)
            return nullptr;
        // Must come before the start: an asynchronous GLib call delivers its completion to the
        // context that is the thread's default when it begins.
        g_main_context_push_thread_default(context);
        GCancellable *cancellable = g_cancellable_new();
        // On the heap because an abandoned call outlives this function.
        auto *call = new PendingCall;
        start(cancellable, &PendingCall::finished, call);

        bool timedOut = false;
        // The limit holds for one call, not a whole operation. With a deadline of 2000 ms, a read
        // whose search takes 1900 ms can spend another 2000 ms on the collection check, 3900 ms in
        // all.
        GSource *timer = g_timeout_source_new(static_cast<guint>(deadline.count()));
        g_source_set_callback(
            timer,
            [](gpointer flag) -> gboolean {
                *static_cast<bool *>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &timedOut, nullptr);
        g_source_attach(timer, context);
        // Each turn sleeps until a source is ready; the timer is one of them, so a silent service
        // cannot keep the loop waiting. If both fire in the same turn, the result counts and the
        // call is not a timeout.
        while (!call->result && !timedOut)
            g_main_context_iteration(context, TRUE);
        // The timer holds a pointer to the local flag, so it must leave the context before this
        // function returns.
        g_source_destroy(timer);
        g_source_unref(timer);

        GAsyncResult *result = call->result;
        if (result) {
            delete call;
        } else {
            g_cancellable_cancel(cancellable);
            call->abandoned = true;
            unresponsive = true;
            qCWarning(lcKeychain) << "The Secret Service did not answer in time and is not asked again";
        }
        g_object_unref(cancellable);
        g_main_context_pop_thread_default(context);
        return result;
    }

    // Only an unlocked default collection can take items without a prompt or vouch for a miss:
    // nothing when it can, else why not.
    std::optional<QString> defaultCollectionProblem()
    {
        GAsyncResult *result = run([this](GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable,
                                        callback, data);
        });
        if (!result)
            return QStringLiteral("it did not answer in time");
        ErrorHolder error;
        SecretCollection *collection = secret_collection_for_alias_finish(result, &error.error);
        g_object_unref(result);
        // Null without an error means that no collection has the default alias.
        if (!collection)
            return error.error ? QString::fromUtf8(error.error->message)
                               : QStringLiteral("it has no default collection");
        const bool locked = secret_collection_get_locked(collection);
        g_object_unref(collection);
        if (locked)
            return QStringLiteral("its default collection is locked");
        return std::nullopt;
    }

    GMainContext *context;
    std::chrono::milliseconds deadline;
    SecretService *service = nullptr;
    bool unresponsive = false;
    QString refusal;
};

LibsecretService::LibsecretService(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

LibsecretService::~LibsecretService() = default;

std::unique_ptr<LibsecretService> LibsecretService::connect(std::chrono::milliseconds deadline)
{
    auto d = std::make_unique<Private>(deadline);
    GAsyncResult *result = d->run([](GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data) {
        secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable, callback, data);
    });
    if (!result)
        return nullptr;
    ErrorHolder error;
    // Stored in Private at once, so its destructor releases the service on later paths.
    d->service = secret_service_open_finish(result, &error.error);
    g_object_unref(result);
    if (!d->service) {
        qCDebug(lcKeychain) << "No Secret Service:" << (error.error ? error.error->message : "");
        return nullptr;
    }
    return std::unique_ptr<LibsecretService>(new LibsecretService(std::move(d)));
}

Keychain::ReadResult LibsecretService::read(const Keychain::ItemKey &key)
{
    const Attributes attributes(key);
    GAsyncResult *result = d->run([&](GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data) {
        // All matches are asked for, so a locked one does not hide a readable one. Unlocking is
        // not requested, so locked items come back without a value.
        const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
        secret_service_search(d->service, itemSchema(), attributes.table, flags, cancellable, callback, data);
    });
    if (!result)
        return {Keychain::Status::Unusable, {}};
    ErrorHolder error;
    GList *items = secret_service_search_finish(d->service, result, &error.error);
    g_object_unref(result);
    if (error.error)
        return {Keychain::Status::Unusable, {}};

    // The first readable match wins. With a locked item followed by a readable one, the status
    // goes from NotFound to Unusable to Found; with locked items alone it ends as Unusable.
    Keychain::ReadResult found{Keychain::Status::NotFound, {}};
    for (GList *entry = items; entry; entry = entry->next) {
        auto *item = SECRET_ITEM(entry->data);
        SecretValue *value = secret_item_get_secret(item);
        if (!value) {
            // A locked item hides its value: the keychain cannot answer for it.
            found.status = Keychain::Status::Unusable;
            continue;
        }
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        // Copied with its explicit length, so zero bytes within a secret survive, and before the
        // value is released.
        found = {Keychain::Status::Found, QByteArray(bytes, static_cast<qsizetype>(length))};
        secret_value_unref(value);
        break;
    }
    g_list_free_full(items, g_object_unref);
    // The service returns nothing, without an error, from a collection it cannot open.
    if (found.status == Keychain::Status::NotFound && d->defaultCollectionProblem())
        found.status = Keychain::Status::Unusable;
    return found;
}

bool LibsecretService::write(const Keychain::ItemKey &key, const QByteArray &value)
{
    // Checked first, so a locked or missing collection becomes a refusal with a reason and no
    // store is tried.
    if (const std::optional<QString> problem = d->defaultCollectionProblem()) {
        d->refusal = *problem;
        return false;
    }
    const Attributes attributes(key);
    // Account "a" and service "b" give "Quillbox a (b)". Both are filled in by one arg() call, so
    // a "%2" inside an account name is not replaced.
    const QByteArray label = QStringLiteral("Quillbox %1 (%2)").arg(key.account, key.service).toUtf8();
    SecretValue *secret = secret_value_new(value.constData(), value.size(), "application/octet-stream");
    GAsyncResult *result = d->run([&](GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data) {
        secret_service_store(d->service, itemSchema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.constData(),
                             secret, cancellable, callback, data);
    });
    // Released before the result is looked at, so the timeout path drops it too.
    secret_value_unref(secret);
    if (!result) {
        d->refusal = QStringLiteral("it did not answer in time");
        return false;
    }
    ErrorHolder error;
    const bool stored = secret_service_store_finish(d->service, result, &error.error);
    g_object_unref(result);
    if (!stored)
        d->refusal = error.error ? QString::fromUtf8(error.error->message) : QStringLiteral("it refused the item");
    return stored;
}

QString LibsecretService::refusal() const
{
    // The reason for the latest failed write. A later success does not clear it, so it has meaning
    // right after write() returned false.
    return d->refusal;
}

bool LibsecretService::remove(const Keychain::ItemKey &key)
{
    // A locked collection could still hold the item, so its removal cannot be confirmed.
    if (d->defaultCollectionProblem())
        return false;
    const Attributes attributes(key);
    GAsyncResult *result = d->run([&](GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data) {
        secret_service_clear(d->service, itemSchema(), attributes.table, cancellable, callback, data);
    });
    if (!result)
        return false;
    ErrorHolder error;
    secret_service_clear_finish(d->service, result, &error.error);
    g_object_unref(result);
    // Nothing to delete is not an error; only a failure is.
    return !error.error;
}

} // namespace quillbox

// C linkage keeps the symbol's name as written. The caller owns the object returned, and gets null
// when no service could be opened within the deadline.
extern "C" quillbox::SecretServiceConnection *quillbox_connect_secret_service(long long deadlineMilliseconds)
{
    return quillbox::LibsecretService::connect(std::chrono::milliseconds(deadlineMilliseconds)).release();
}
