/*
 * Reads a device in 64 KiB chunks into a byte buffer and hands out one decoded line at a time.
 * m_start marks the first byte not yet handed out. fill drops the consumed bytes before appending
 * a chunk, and readLine searches for LF, calling fill until one is found or the device is empty.
 * Each line is decoded on its own, so the UTF-8 or Windows-1252 choice is made per line.
 */
#include "CsvLineReader.h"

#include "CsvError.h"
#include "Windows1252.h"

#include <QIODevice>
#include <QStringDecoder>

namespace exchange {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

} // namespace

QString DecodeCsvLine(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence sends the whole line to Windows-1252, so a lone byte such as 0xE9
    // is read as a single 8-bit character.
    return utf8.hasError() ? db::FromWindows1252(bytes) : text;
}

CsvLineReader::CsvLineReader(QIODevice &device) : m_device(device) {}

bool CsvLineReader::fill()
{
    if (m_atEnd)
        return false;
    if (m_start > 0) {
        // Compaction keeps the buffer about the size of the unread tail plus one chunk, however
        // long the file is.
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkSize);
    const qint64 got = m_device.read(m_buffer.data() + old, ChunkSize);
    // The buffer is shrunk back first so no unfilled bytes stay in it after the throw.
    if (got < 0) {
        m_buffer.resize(old);
        throw CsvError(m_device.errorString());
    }
    m_buffer.resize(old + got);
    // Once a read returns nothing, later calls return false without touching the device again.
    if (got == 0)
        m_atEnd = true;
    return got > 0;
}

bool CsvLineReader::readLine(QString &line)
{
    qsizetype searched = m_start;
    qsizetype end = -1;
    while ((end = m_buffer.indexOf('\n', searched)) < 0) {
        const qsizetype unread = m_buffer.size() - m_start; // fill() may move these to the front
        if (!fill()) {
            if (m_start >= m_buffer.size())
                return false;
            end = m_buffer.size(); // last line without a line break
            break;
        }
        // Bytes already searched held no LF, so the search resumes at the first new byte, relative
        // to m_start, which fill may have reset to 0.
        searched = m_start + unread;
    }
    const qsizetype next = end < m_buffer.size() ? end + 1 : end;
    qsizetype length = end - m_start;
    // A CR is dropped only before an LF; a last line ending in a lone CR keeps it.
    if (length > 0 && m_buffer[m_start + length - 1] == '\r' && end < m_buffer.size())
        --length;
    QByteArray bytes = m_buffer.mid(m_start, length);
    // Counts every byte, line breaks and the byte-order mark included, so position() follows the
    // device.
    m_consumed += next - m_start;
    m_start = next;
    if (m_first) {
        m_first = false;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
    }
    line = DecodeCsvLine(bytes);
    return true;
}

} // namespace exchange
