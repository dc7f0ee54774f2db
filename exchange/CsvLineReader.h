#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace exchange {

// Decodes one line of a CSV file: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252,
// the 8-bit code page files from Windows carry.
QString DecodeCsvLine(const QByteArray &bytes);

// Reads a CSV file line by line. Lines end with CR LF or LF alone; a UTF-8 byte-order mark at the
// start of the file is removed. A read failure throws CsvError with the platform's message.
class CsvLineReader {
public:
    explicit CsvLineReader(QIODevice &device);

    // False at the end of the file.
    bool readLine(QString &line);
    // Bytes consumed so far, for progress.
    qint64 position() const { return m_consumed; }

private:
    bool fill();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qint64 m_consumed = 0;
    bool m_atEnd = false;
    bool m_first = true;
};

} // namespace exchange
