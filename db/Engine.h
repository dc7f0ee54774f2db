#pragma once

#include "DbError.h"

#include <firebird/Interface.h>

namespace db::engine {

// The engine's master interface. The first call prepares the process environment (a private lock
// folder), so it must be the way every part of the layer reaches the engine.
Firebird::IMaster *master();
Firebird::IUtil *util();

// Engine failure text in the engine's own words, and its SQLSTATE.
DbError toError(const Firebird::FbException &e);
DbError toError(Firebird::IStatus *status);

// Stops the embedded engine's threads; call once when the process ends.
void shutdown();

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

// Releases a reference-counted interface (attachment handles, statements, result sets and blobs are
// released through their own close/free calls by their owners; this covers the rest).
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

} // namespace db::engine
