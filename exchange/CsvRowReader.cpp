/*
 * Wraps CsvLineReader and SplitCsvLine to yield one record per call, counting every physical line
 * it reads through nextLine. This includes the skipped header and lines pulled in for multi-line
 * values, so line numbers follow the file.
 */
#include "CsvRowReader.h"

#include "CsvSplitter.h"

namespace exchange {

CsvRowReader::CsvRowReader(QIODevice &device, const CsvSettings &settings)
    : m_lines(device), m_settings(settings)
{
}

bool CsvRowReader::nextLine(QString &line)
{
    const bool read = m_lines.readLine(line);
    m_lineNumber += read ? 1 : 0;
    return read;
}

bool CsvRowReader::next(CsvRow &row)
{
    QString line;
    if (!m_started) {
        m_started = true;
        if (m_settings.csvIgnoreHead)
            nextLine(line);
    }
    do {
        if (!nextLine(line))
            return false;
    } while (line.isEmpty());
    // Set before splitting, so a record spanning lines is named by its first line.
    row.line = m_lineNumber;
    try {
        row.values = SplitCsvLine(
            line, m_settings.csvDelimiter, m_settings.csvQualifier,
            [this](QString &more) { return nextLine(more); }, &row.unread);
    } catch (const CsvUnclosedValue &e) {
        // The splitter's message is wrapped with the record's starting line.
        throw CsvError(QStringLiteral("Line %1 cannot be read: %2. Nothing was imported.")
                           .arg(QString::number(row.line), e.message()));
    }
    return true;
}

} // namespace exchange
