#include "UserLocale.h"

#include <QLocale>
#include <QRegularExpression>

namespace db {

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year cannot be read back unambiguously; show all four digits.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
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
    if (!d.isValid())
        d = QLocale().toDate(trimmed, QLocale().dateFormat(QLocale::ShortFormat));
    return d;
}

QString formatShortest(double value, QChar separator)
{
    if (value == 0)
        value = 0; // no "-0"
    QString s = QString::number(value, 'g', 15);
    if (separator != u'.')
        s.replace(u'.', separator);
    return s;
}

bool readDecimal(const QString &text, QChar separator, double &value)
{
    const QString sep = QRegularExpression::escape(QString(separator));
    const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?\\s*$").arg(sep));
    if (!re.match(text).hasMatch())
        return false;
    QString t = text.trimmed();
    t.replace(separator, u'.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

} // namespace db
