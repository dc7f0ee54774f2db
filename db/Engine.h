#pragma once

#include "DbError.h"
#include "EngineHolders.h"

#include <firebird/Interface.h>

#include <vector>

namespace db::engine {

// The engine's master interface. The first call prepares the process environment (a private lock
// folder), so it must be the way every part of the layer reaches the engine.
Firebird::IMaster *master();
Firebird::IUtil *util();

// Engine failure text in the engine's own words, and its SQLSTATE.
DbError toError(const Firebird::FbException &e);
DbError toError(Firebird::IStatus *status);

// Stops the embedded engine's threads; call once when the process ends. Waits first (a few
// seconds at most) for the threads that ran service actions: the engine reports an action done
// while its thread is still on its way out, and stopping the engine unloads the code under it.
void shutdown();

// The threads of this process by id, to tell afterwards which ones the engine started.
using ThreadIds = std::vector<long>;
ThreadIds processThreads();
// Notes the threads alive now that were not in `before`, for shutdown() to wait for.
void noteEngineThreads(const ThreadIds &before);

// Owns one status object; wrapper() throws FbException on an error.
class Status final {
public:
    Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_wrapper.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::ThrowStatusWrapper *operator->() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }

private:
    Firebird::IStatus *m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Runs a call into the engine; a failing status leaves it as DbError with the engine's text. The
// one place where the engine's exception type is turned into ours.
template <typename F> decltype(auto) call(F &&body)
{
    try {
        return body();
    } catch (const Firebird::FbException &e) {
        throw toError(e);
    }
}

// Owning holders for interfaces counted by reference, or disposed of.
template <typename T> struct Releaser {
    void operator()(T *p) const noexcept
    {
        if (p)
            p->release();
    }
};
template <typename T> struct Disposer {
    void operator()(T *p) const noexcept
    {
        if (p)
            p->dispose();
    }
};
template <typename T> using Released = Holder<T, Releaser<T>>;
template <typename T> using Disposed = Holder<T, Disposer<T>>;

// Ends a held interface through `end` (close, free, commit, detach). On success the engine has let
// go of it, so the holder lets go too; on failure the holder keeps it for its deleter and the
// engine's complaint goes on as DbError.
template <typename T, typename D, typename End> void finish(Holder<T, D> &holder, End end)
{
    if (!holder)
        return;
    Status status;
    call([&] { end(holder.get(), status.get()); });
    (void)holder.release();
}

} // namespace db::engine
