#include "UserLocale.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace db {

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // An empty decimal point string falls back to '.' so that front() is never taken on an empty
    // string.
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year cannot be read back unambiguously; show all four digits.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // For example "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already holds "yyyy" is returned
    // unchanged.
    return format;
}

QString formatUserDate(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

QDate parseUserDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDate d = QLocale().toDate(trimmed, shortDateFormat());
    // The fallback takes text typed with the locale's own two-digit year, which the widened format
    // refuses.
    if (!d.isValid())
        d = QLocale().toDate(trimmed, QLocale().dateFormat(QLocale::ShortFormat));
    return d;
}

QString formatShortest(double value, QChar separator)
{
    if (value == 0)
        value = 0; // no "-0"
    // The 'g' format with 15 digits drops trailing zeros: 2.50 gives "2.5" and 1e20 gives "1e+20".
    QString s = QString::number(value, 'g', 15);
    if (separator != u'.')
        s.replace(u'.', separator);
    return s;
}

namespace {

// Compiling the pattern costs a hundred times more than matching it; imports read thousands.
const QRegularExpression &decimalPattern(QChar separator)
{
    thread_local QHash<QChar, QRegularExpression> patterns;
    auto it = patterns.find(separator);
    if (it == patterns.end()) {
        const QString sep = QRegularExpression::escape(QString(separator));
        it = patterns.insert(
            separator,
            QRegularExpression(
                QStringLiteral("^\\s*[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?\\s*$").arg(sep)));
    }
    return *it;
}

} // namespace

bool readDecimal(const QString &text, QChar separator, double &value)
{
    if (!decimalPattern(separator).match(text).hasMatch())
        return false;
    QString t = text.trimmed();
    t.replace(separator, u'.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

} // namespace db
