#pragma once

#include <QString>
#include <QtGlobal>

namespace exchange {

// What a long export or import tells the user while it runs. The format code knows only this
// interface, so it stays free of widgets; commands hand in a dialog, tests and benchmarks nothing.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    // total is 0 when the amount of work is not known in advance.
    virtual void begin(const QString &label, qint64 total, bool cancellable) = 0;
    // Returns false once the user has asked to stop.
    virtual bool advance(qint64 done) = 0;
    virtual void end() = 0;
};

// Ends the reporter's run on every path out of an import or export; a null reporter is allowed.
class ProgressEnd {
public:
    explicit ProgressEnd(ProgressReporter *progress) : m_progress(progress) {}
    ~ProgressEnd()
    {
        if (m_progress)
            m_progress->end();
    }
    ProgressEnd(const ProgressEnd &) = delete;
    ProgressEnd &operator=(const ProgressEnd &) = delete;

private:
    ProgressReporter *m_progress;
};

} // namespace exchange
