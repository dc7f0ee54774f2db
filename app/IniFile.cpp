/*
 * Keeps a settings file as an ordered list of sections, each holding key/value lines, and turns it
 * back into text. load reads the bytes, notes their text encoding and whether they use CRLF line
 * ends, and passes the decoded text to parse. save rebuilds the text with text() in the same
 * encoding and line-end form and writes it through QSaveFile. Lookups go through find and
 * sectionFor, both matching names without regard to case, and the read helpers return the given
 * fallback when a key is absent or its value does not parse.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

bool ParseIniInteger(const QString &text, int &value)
{
    bool ok = false;
    // "0x1F" and "0X1f" both take this branch. Values up to 0xFFFFFFFF are accepted and wrapped
    // into an int, so "0xFFFFFFFF" reads as -1.
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        // A leading sign or blank after the prefix is not a hexadecimal number.
        if (digits.isEmpty() || !digits[0].isLetterOrNumber())
            return false;
        const qint64 v = digits.toLongLong(&ok, 16);
        if (ok && v <= 0xFFFFFFFFLL)
            value = int(quint32(v));
        return ok && v <= 0xFFFFFFFFLL;
    }
    // Anything that is not a plain decimal int, such as "1.5" or a number beyond int range, fails
    // and leaves value as it was.
    const int v = text.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

void IniFile::load(const QString &path)
{
    m_sections.clear();
    // The defaults are reset first, so an absent file leaves a UTF-8, LF-ended state for a later
    // save to write.
    m_encoding = TextEncoding::Utf8;
    m_crlf = false;
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Settings file %1 could not be read: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    const QByteArray bytes = file.readAll();
    // The raw bytes are checked before decoding, and the three patterns catch CRLF in 8-bit text
    // and in UTF-16 of either byte order.
    m_crlf = bytes.contains("\r\n") || bytes.contains(QByteArray("\r\0\n\0", 4)) ||
             bytes.contains(QByteArray("\0\r\0\n", 4));
    parse(DecodeText(bytes, m_encoding));
}

void IniFile::save(const QString &path, bool ownerOnly) const
{
    QSaveFile file(path);
    // When an atomic replace cannot be done in that folder, QSaveFile writes straight into the
    // file. Any failed step, a short write included, throws with QSaveFile's error text.
    file.setDirectWriteFallback(true);
    QByteArray bytes = EncodeText(text(), m_encoding, m_crlf);
    // The permissions are set before anything is written, so no copy is ever readable by others.
    if (!file.open(QIODevice::WriteOnly) ||
        (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Settings file %1 could not be written: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

void IniFile::parse(const QString &text)
{
    m_sections.clear();
    // Splitting only at line feeds leaves a carriage return at the end of CRLF lines. trimmed()
    // removes it with the other blanks, so "key = v\r" gives key "key" and value "v".
    for (QStringView raw : QStringView(text).split(u'\n')) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // A second section with an already-used name is kept as its own entry. Lookups, writes and
        // removals still stop at the first one.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        // Lines before any section header have nowhere to go and are dropped, so a save does not
        // write them back.
        if (m_sections.empty())
            continue;
        // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            m_sections.back().lines.push_back({QString(), line, false});
        else
            m_sections.back().lines.push_back(
                {line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true});
    }
}

QString IniFile::text() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Section &s : m_sections) {
        out += u'[' + s.name + u']' + eol;
        for (const Line &l : s.lines)
            out += (l.isKey ? l.key + u'=' + l.value : l.value) + eol;
        // A blank line follows every section, the last one included.
        out += eol;
    }
    return out;
}

const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line &l : s.lines)
            if (l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return &l;
        return nullptr; // only the first section of a name counts
    }
    return nullptr;
}

// Returns the first section of that name, or appends a new one at the end. The returned reference
// stays valid only until m_sections grows again.
IniFile::Section &IniFile::sectionFor(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    m_sections.push_back({name, {}});
    return m_sections.back();
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // Every line with that key in the first matching section is removed, duplicates included.
        std::erase_if(s.lines, [&key](const Line &l) {
            return l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
        return;
    }
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &fallback) const
{
    const Line *l = find(section, key);
    return l ? l->value : fallback;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const Line *l = find(section, key);
    int value = fallback;
    // A value that is present but does not parse, such as "abc", gives the fallback, just as a
    // missing key does.
    if (!l || !ParseIniInteger(l->value, value))
        return fallback;
    return value;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    // Any nonzero number reads as true, so "2" and "0x10" both give true.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &text)
{
    // A line feed inside a value would end the line and start a stray one; a lone carriage return
    // does not (lines end at line feeds), so it is kept.
    QString value = text;
    // "a\r\nb" becomes "a b". The trim matches what parse does on reading, so the stored value
    // reads back unchanged.
    value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
    value = value.trimmed();
    Section &s = sectionFor(section);
    for (Line &l : s.lines) {
        // Only the first line with this key is updated, and it keeps its place. A new key is
        // appended at the end of its section.
        if (l.isKey && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    }
    s.lines.push_back({key, value, true});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
