#include "CsvSplitter.h"

#include <QStringView>

namespace exchange {

namespace {

// Finds qualifiers that are not part of a pair. Remembers its last answer, so a line of many
// unqualified values is scanned once rather than once per value.
class SingleQualifierFinder {
public:
    SingleQualifierFinder(const QString &text, QChar qualifier)
        : m_text(text), m_qualifier(qualifier)
    {
    }

    void textChanged() { m_cacheFrom = -1; }

    // The first qualifier at or after `from` not immediately followed by another; a pair is passed
    // over as a whole. -1 when there is none.
    qsizetype find(qsizetype from)
    {
        if (m_qualifier.isNull())
            return -1;
        // A scan from an earlier start passes through `from` on a pair boundary unless `from` sits
        // right after a qualifier, so its answer holds when it lies at or beyond `from`.
        if (m_cacheFrom >= 0 && m_cacheFrom <= from &&
            (m_cacheResult < 0 || from <= m_cacheResult) &&
            (from == m_cacheFrom || m_text[from - 1] != m_qualifier))
            return m_cacheResult;
        m_cacheFrom = from;
        m_cacheResult = scan(from);
        return m_cacheResult;
    }

private:
    qsizetype scan(qsizetype from) const
    {
        const qsizetype n = m_text.size();
        qsizetype j = from;
        while (j < n) {
            j = m_text.indexOf(m_qualifier, j);
            if (j < 0)
                return -1;
            if (j + 1 < n && m_text[j + 1] == m_qualifier) {
                j += 2;
                continue;
            }
            return j;
        }
        return -1;
    }

    const QString &m_text;
    QChar m_qualifier;
    qsizetype m_cacheFrom = -1;
    qsizetype m_cacheResult = -1;
};

// Where the qualifier opening the value at `from` stands: at its start, or after blanks only. A
// qualifier further inside belongs to an unqualified value ("12" cask") and is kept as written.
// -1 when the value is not qualified.
qsizetype openingQualifier(const QString &text, qsizetype from, QChar delimiter, QChar qualifier)
{
    if (qualifier.isNull())
        return -1;
    qsizetype i = from;
    while (i < text.size() && text[i] == u' ' && delimiter != u' ' && qualifier != u' ')
        ++i;
    return i < text.size() && text[i] == qualifier ? i : -1;
}

qsizetype findDelimiter(const QString &text, QChar delimiter, qsizetype from, qsizetype to)
{
    if (delimiter.isNull() || from >= to)
        return -1;
    const qsizetype at =
        QStringView(text).sliced(from, to - from).indexOf(delimiter, 0, Qt::CaseInsensitive);
    return at < 0 ? -1 : from + at;
}

} // namespace

QStringList SplitCsvLine(const QString &line, QChar delimiter, QChar qualifier,
                         const CsvNextLine &nextLine, QString *unread)
{
    if (unread)
        unread->clear();
    QStringList values;
    QString text = line;
    SingleQualifierFinder singles(text, qualifier);
    const QString pair = QString(qualifier) + qualifier;
    qsizetype p = 0;
    qsizetype resumeClose = -1; // after a join: where the search for the closing qualifier goes on
    while (p >= 0 && p < text.size()) {
        const qsizetype q = openingQualifier(text, p, delimiter, qualifier);
        // A single character after the last delimiter is never read; an opening qualifier there
        // starts a value that goes on in the next line (a text that begins with a line break).
        if (q < 0 && p == text.size() - 1) {
            if (unread)
                *unread = text.sliced(p);
            break;
        }
        QString value;
        if (q >= 0) {
            const qsizetype e = singles.find(std::max(q + 1, resumeClose));
            resumeClose = -1;
            if (e >= 0) {
                value = text.sliced(q + 1, e - q - 1);
                const qsizetype next = findDelimiter(text, delimiter, e + 1, text.size());
                p = next >= 0 ? next + 1 : -1;
            } else {
                QString more;
                if (!nextLine || !nextLine(more))
                    throw CsvUnclosedValue(
                        QStringLiteral("a value that opens with %1 is not closed before "
                                       "the end of the file")
                            .arg(qualifier));
                // Keeping the value from its qualifier lets the next round go on where this
                // search stopped.
                if (q > 0)
                    text.remove(0, q);
                resumeClose = text.size();
                text += QLatin1String("\r\n");
                text += more;
                singles.textChanged();
                p = 0;
                continue;
            }
        } else {
            const qsizetype d = findDelimiter(text, delimiter, p, text.size());
            if (d < 0) { // text after the last delimiter is not read
                if (unread)
                    *unread = text.sliced(p);
                break;
            }
            value = text.sliced(p, d - p);
            p = d + 1;
        }
        if (!qualifier.isNull())
            value.replace(pair, QString(qualifier));
        values.append(value);
    }
    return values;
}

} // namespace exchange
