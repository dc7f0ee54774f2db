/*
 * Produces the exchange file as UTF-8 bytes: XmlWriter writes the opening, one whisky element per
 * XmlRecord and the closing, and begin must come before the records and end after them, though
 * nothing here enforces that order. Each record is built whole in memory and handed to the device
 * in one write. Texts pass through XmlEscape, which adds what it leaves out to the writer's
 * running count; dates go through XmlDateNumber and the picture through XmlBase64Lines. Element
 * names come from the field tables, so the order of the appendElement calls fixes the element
 * order of the file.
 */
#include "XmlFormat.h"

#include "BottleExchange.h"
#include "FieldTable.h"
#include "UserLocale.h"
#include "XmlError.h"

#include <QIODevice>

namespace exchange {

namespace {

constexpr int Base64LineLength = 76;
const QByteArray LineEnd("\r\n");

// Writes <tag>value</tag> and CR LF with the value as given, so callers escape any free text
// first.
void appendElement(QByteArray &out, const char *tag, const QString &value)
{
    out += '<';
    out += tag;
    out += '>';
    out += value.toUtf8();
    out += "</";
    out += tag;
    out += '>';
    out += LineEnd;
}

} // namespace

QString XmlEscape(const QString &text, qint64 *leftOut)
{
    QString out;
    out.reserve(text.size());
    qint64 dropped = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A high surrogate followed by a low one is one character outside the BMP and is copied as
        // a pair; a surrogate on its own fails the test below. For example "a\x01b" gives "ab" and
        // adds 1 to the count.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const bool allowed = (u >= 0x20 || u == '\t' || u == '\r' || u == '\n') &&
                             !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF;
        if (!allowed) {
            ++dropped;
            continue;
        }
        switch (u) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    if (leftOut)
        *leftOut += dropped;
    return out;
}

double XmlDateNumber(const QDate &stored)
{
    // Example: 31 January 2000 less 30 days is 1 January 2000, whose Julian day 2451545 gives
    // 2451544.5; an invalid date falls back to 30 December 1899 before the shift.
    const QDate day = (stored.isValid() ? stored : QDate(1899, 12, 30)).addDays(-XmlDateShiftDays);
    // toJulianDay numbers the day from its noon; the day starts half a day earlier.
    return double(day.toJulianDay()) - 0.5;
}

QByteArray XmlBase64Lines(const QByteArray &data)
{
    const QByteArray text = data.toBase64();
    QByteArray out;
    out.reserve(text.size() + text.size() / Base64LineLength * 2 + 2);
    for (qsizetype i = 0; i < text.size(); i += Base64LineLength) {
        const QByteArray line = text.mid(i, Base64LineLength);
        out += line;
        // Only full lines end in CR LF: 100 bytes give 136 characters, one line of 76 with CR LF
        // and a last line of 60 without.
        if (line.size() == Base64LineLength)
            out += LineEnd;
    }
    return out;
}

XmlWriter::XmlWriter(QIODevice &device) : m_device(device), m_separator(db::decimalSeparator()) {}

void XmlWriter::put(const QByteArray &bytes)
{
    // A short write counts as a failure too; m_written grows only after a complete write.
    if (m_device.write(bytes) != bytes.size())
        throw XmlError(m_device.errorString());
    m_written += bytes.size();
}

void XmlWriter::begin() { put(QByteArray("\xEF\xBB\xBF<whiskydb>") + LineEnd); }

void XmlWriter::end() { put(QByteArray("</whiskydb>") + LineEnd); }

namespace {
const char *tag(db::Field field) { return db::fieldInfo(field).xmlElement; }
const char *tag(int recordValue) { return db::recordValueInfo(recordValue).xmlElement; }
} // namespace

void XmlWriter::write(const XmlRecord &r)
{
    using db::Field;
    const auto number = [this](double v) { return db::formatShortest(v, m_separator); };
    const auto whole = [](qint64 v) { return QString::number(v); };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };

    QByteArray out;
    // Room for the texts plus the Base64 of the picture (4 characters per 3 bytes) and about 2
    // bytes of CR LF per 57 bytes, one full line.
    out.reserve(1024 + r.jpeg.size() * 4 / 3 + r.jpeg.size() / 28);
    out += "<whisky>" + LineEnd;
    appendElement(out, tag(Field::Name), XmlEscape(r.name, &m_leftOut));
    appendElement(out, tag(Field::Nose), XmlEscape(r.nose, &m_leftOut));
    appendElement(out, tag(Field::Taste), XmlEscape(r.taste, &m_leftOut));
    appendElement(out, tag(Field::Finish), XmlEscape(r.finish, &m_leftOut));
    appendElement(out, tag(Field::Comment), XmlEscape(r.comment, &m_leftOut));
    appendElement(out, tag(Field::Url), XmlEscape(r.url, &m_leftOut));
    appendElement(out, tag(Field::Price), number(r.price));
    appendElement(out, tag(Field::Strength), number(r.strength));
    appendElement(out, tag(Field::Volume), number(r.volume));
    appendElement(out, tag(Field::DateAdded), number(XmlDateNumber(r.dateAdded)));
    appendElement(out, tag(Field::DateTasted), number(XmlDateNumber(r.dateTasted)));
    appendElement(out, tag(Field::Age), whole(r.age));
    appendElement(out, tag(Field::Distilled), whole(r.distilled));
    appendElement(out, tag(Field::Bottled), whole(r.bottled));
    appendElement(out, tag(Field::Rating), whole(r.rating));
    appendElement(out, tag(db::BookmarkValue), flag(r.bookmark));
    appendElement(out, tag(db::WishValue), flag(r.wish));
    // The seven lookups take the positions following Field::Location, in the order of r.lookups.
    for (int k = 0; k < 7; ++k)
        appendElement(out, tag(int(Field::Location) + k),
                      XmlEscape(r.lookups[size_t(k)], &m_leftOut));
    if (!r.jpeg.isEmpty()) {
        // Written only with a picture; the path text holds just digits, so no count is passed.
        appendElement(out, "imagepath",
                      XmlEscape(QString::number(r.imageId) + QLatin1String(".jpg")));
        const QByteArray image(tag(db::ImageValue));
        out += '<' + image + '>' + XmlBase64Lines(r.jpeg) + "</" + image + '>' + LineEnd;
    }
    if (r.bottle) {
        // Bottle dates get the same 30-day shift and number format as the record's dates.
        const auto date = [&number](const QDate &d) { return number(XmlDateNumber(d)); };
        for (int v = 0; v < db::BottleValueCount; ++v)
            appendElement(out, db::bottleValueInfo(db::BottleValue(v)).xmlElement,
                          BottleValueText(*r.bottle, db::BottleValue(v), date));
    }
    out += "</whisky>" + LineEnd;
    put(out);
}

} // namespace exchange
