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

} // namespace exchange
