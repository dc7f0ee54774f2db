/*
 * Reaches the embedded Firebird engine through one master interface, whose first use points the
 * engine's lock files at a private per-user folder. Engine status vectors become DbError with the
 * formatted text, the SQLSTATE and the error codes. The deleters of the holder types end each
 * interface without throwing. Threads the engine starts during service actions are found by
 * comparing the process's thread list before and after, and noteEngineThreads records them.
 * shutdown, called once at exit, waits briefly for those threads before stopping the provider.
 */
#include "Engine.h"

#include "PrivateFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <ibase.h>
#include <mutex>
#include <unistd.h>

namespace db::engine {

namespace {

// The engine keeps its lock files in /tmp/firebird by default, which only root may use and any
// user may take first. Give every user a folder inside their private one instead, unless the caller
// has chosen one.
void prepareLockFolder()
{
    // A lock folder the caller has already chosen wins, and the environment is left as it is.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString base = PrivateRuntimeFolder();
    // With no private folder, the engine keeps its default lock folder.
    if (base.isEmpty())
        return;
    // The user id is part of the name: uid 1000 gives "drammery-firebird-1000" under the base
    // folder.
    const QString folder =
        QDir(base).filePath(QStringLiteral("drammery-firebird-%1").arg(::getuid()));
    // The variable is set only when the folder is confirmed to be this user's and closed to
    // others.
    if (EnsurePrivateFolder(folder))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

} // namespace

Firebird::IMaster *master()
{
    // call_once runs before the static below is initialised, so FIREBIRD_LOCK is in place before
    // the master interface is fetched. Concurrent first calls wait for it.
    static std::once_flag once;
    std::call_once(once, prepareLockFolder);
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util() { return master()->getUtilInterface(); }

DbError toError(Firebird::IStatus *status)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, status);
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, status->getErrors());
    // The vector is pairs of a kind and a value; a string argument's value is a pointer and a
    // counted string's is a length and a pointer.
    QList<long> codes;
    // Only isc_arg_gds values are collected. For example, {isc_arg_gds, isc_deadlock,
    // isc_arg_cstring, len, ptr, isc_arg_end} adds isc_deadlock, then skips two slots past the
    // counted string and stops at the end marker.
    for (const ISC_STATUS *v = status->getErrors(); *v != isc_arg_end;) {
        const ISC_STATUS kind = *v++;
        if (kind == isc_arg_gds)
            codes << long(*v);
        v += kind == isc_arg_cstring ? 2 : 1;
    }
    // trimmed removes the whitespace around the formatted text.
    return DbError(QString::fromUtf8(buffer).trimmed(), QString::fromLatin1(state), codes);
}

DbError toError(const Firebird::FbException &e) { return toError(e.getStatus()); }

namespace {

// Ends an interface by `end`, or releases it when the engine refuses.
template <typename T, typename End> void endOrRelease(T *p, End end) noexcept
{
    // An empty holder has nothing to end.
    if (!p)
        return;
    Status status;
    try {
        end(p, status.get());
    } catch (const Firebird::FbException &) {
        p->release();
    }
}

} // namespace

void CursorEnder::operator()(Firebird::IResultSet *p) const noexcept
{
    endOrRelease(p, [](auto *i, auto *st) { i->close(st); });
}

void StatementEnder::operator()(Firebird::IStatement *p) const noexcept
{
    endOrRelease(p, [](auto *i, auto *st) { i->free(st); });
}

void BlobEnder::operator()(Firebird::IBlob *p) const noexcept
{
    endOrRelease(p, [](auto *i, auto *st) { i->cancel(st); });
}

void TransactionEnder::operator()(Firebird::ITransaction *p) const noexcept
{
    // A transaction holder that is destroyed without an explicit commit undoes its work.
    endOrRelease(p, [](auto *i, auto *st) { i->rollback(st); });
}

void AttachmentEnder::operator()(Firebird::IAttachment *p) const noexcept
{
    endOrRelease(p, [](auto *i, auto *st) { i->detach(st); });
}

void MetadataReleaser::operator()(Firebird::IMessageMetadata *p) const noexcept
{
    if (p)
        p->release();
}

namespace {

// Guards engineThreads: noteEngineThreads may append from any thread while shutdown empties the
// list.
std::mutex engineThreadsMutex;
ThreadIds engineThreads;

bool threadAlive(long id)
{
    return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(id));
}

void waitForEngineThreads()
{
    ThreadIds pending;
    {
        const std::lock_guard lock(engineThreadsMutex);
        pending.swap(engineThreads);
    }
    // One deadline is shared by all pending threads. Three threads that never end cost five
    // seconds in total, not fifteen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (long id : pending)
        while (threadAlive(id) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

ThreadIds processThreads()
{
    ThreadIds ids;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        ids.push_back(task.toLong());
    // Sorted because set_difference in noteEngineThreads needs both ranges sorted, so `before`
    // must come from this function too.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void noteEngineThreads(const ThreadIds &before)
{
    ThreadIds started;
    const ThreadIds now = processThreads();
    // With before {10, 11} and now {10, 11, 14}, only 14 is noted.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    const std::lock_guard lock(engineThreadsMutex);
    engineThreads.insert(engineThreads.end(), started.begin(), started.end());
}

void shutdown()
{
    waitForEngineThreads();
    Firebird::IProvider *provider = master()->getDispatcher();
    Status status;
    try {
        // A refusal to shut down is ignored: at process end there is nobody to report it to. The
        // provider is still released.
        provider->shutdown(status.get(), 0, fb_shutrsn_app_stopped);
    } catch (const Firebird::FbException &) {
    }
    provider->release();
}

} // namespace db::engine
