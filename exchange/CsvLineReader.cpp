#include "CsvLineReader.h"

#include "CsvError.h"

#include <QIODevice>
#include <QStringDecoder>

namespace exchange {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five unused codes map to the C1
// controls of the same number, as Windows itself does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString DecodeCsvLine(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? decodeCp1252(bytes) : text;
}

CsvLineReader::CsvLineReader(QIODevice &device) : m_device(device) {}

bool CsvLineReader::fill()
{
    if (m_atEnd)
        return false;
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkSize);
    const qint64 got = m_device.read(m_buffer.data() + old, ChunkSize);
    if (got < 0) {
        m_buffer.resize(old);
        throw CsvError(m_device.errorString());
    }
    m_buffer.resize(old + got);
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
        searched = m_start + unread;
    }
    const qsizetype next = end < m_buffer.size() ? end + 1 : end;
    qsizetype length = end - m_start;
    if (length > 0 && m_buffer[m_start + length - 1] == '\r' && end < m_buffer.size())
        --length;
    QByteArray bytes = m_buffer.mid(m_start, length);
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
