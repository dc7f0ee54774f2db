#pragma once

#include "CsvFormat.h"
#include "CsvLineReader.h"

#include <QStringList>

class QIODevice;

namespace exchange {

// One record of a CSV file: its values in file column order, and the line it starts on.
struct CsvRow {
    qint64 line = 0;
    QStringList values;
    QString unread; // text after the line's last delimiter, which is not read
};

// Reads a CSV file one record at a time, as the import and its preview both read it: the header
// line skipped when the settings say so, empty lines passed over, qualified values running over
// several lines joined. Throws CsvError naming the line for a qualified value never closed, and
// for a read failure.
class CsvRowReader final {
public:
    CsvRowReader(QIODevice &device, const CsvSettings &settings);
    // False at the end of the file.
    bool next(CsvRow &row);
    qint64 bytesRead() const { return m_lines.position(); }

private:
    bool nextLine(QString &line);

    CsvLineReader m_lines;
    const CsvSettings &m_settings;
    qint64 m_lineNumber = 0;
    bool m_started = false;
};

} // namespace exchange
