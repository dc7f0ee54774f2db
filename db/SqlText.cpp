/*
 * Turns typed text into SQL literal fragments. Booleans become -1 or 0, and integers are checked
 * against the 32-bit range. Decimals are read in the user's notation or with a dot, then written
 * in shortest form, with fixed fallbacks when the text is no number. The file also doubles single
 * quotes, turns every line break into CRLF and removes control characters.
 */
#include "SqlText.h"

#include "TextInput.h"
#include "UserLocale.h"

#include <QRegularExpression>

#include <algorithm>

namespace db {

QString BoolToSql(bool flag) { return flag ? QStringLiteral("-1") : QStringLiteral("0"); }

bool IsEmptyValue(const QString &text) { return text.isEmpty() || text == u"0"; }

bool ReadInt32(const QString &text, qint32 &value)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    // toLongLong is given the text without a leading plus. "99999999999" passes the pattern but
    // fails the range check.
    const qlonglong v = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = qint32(v);
    return true;
}

QString IntToSql(const QString &text)
{
    qint32 v = 0;
    return ReadInt32(text, v) ? QString::number(v) : QStringLiteral("0");
}

bool ReadUserFloat(const QString &text, double &value)
{
    return readDecimal(text, decimalSeparator(), value) || readDecimal(text, u'.', value);
}

QString FloatToSql(const QString &text, const QString &fallback)
{
    double v = 0;
    if (!ReadUserFloat(text, v))
        return fallback;
    return formatShortest(v);
}

QString VolumeToSql(const QString &text)
{
    const QString v = FloatToSql(text, QStringLiteral("0.7"));
    // A text of "-1" is read and formatted, then replaced by "0.7" because it is not above zero.
    return v.toDouble() <= 0 ? QStringLiteral("0.7") : v;
}

bool DecimalFallbackStored(const QString &text, const QString &stored, bool volume)
{
    // The text is read again only when its fallback was stored.
    double v = 0;
    // With volume, the text "abc" stored as "0.7" gives true. The text "0.7" stored as "0.7" gives
    // false, since it reads as 0.7, which is above zero.
    return stored == (volume ? QStringView(u"0.7") : QStringView(u"0")) &&
           !(ReadUserFloat(text, v) && (v > 0 || !volume));
}

QString QuoteValue(const QString &text)
{
    // The text is cut to 125 characters before quotes are doubled, so the result can be longer
    // than 125.
    QString s = text.left(LookupValueLength);
    s.replace(u'\'', QLatin1String("''"));
    return s;
}

QString QuoteText(const QString &text)
{
    QString s = text;
    s.replace(u'\'', QLatin1String("''"));
    return s;
}

// Lone CR, lone LF and CRLF each become one CRLF: "a\rb\nc\r\nd" gives "a\r\nb\r\nc\r\nd".
void NormalizeLineBreaks(QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    text = out;
}

qsizetype DropControlCharacters(QString &text) { return DropRefusedControls(text); }

} // namespace db
