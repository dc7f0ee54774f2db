#include "BenchSupport.h"

#include <QFile>

namespace bench {

static long statusField(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

long peakRssKb() { return statusField("VmHWM"); }
long currentRssKb() { return statusField("VmRSS"); }

} // namespace bench
