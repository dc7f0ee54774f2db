#include "CsvFormat.h"

#include "CatalogueField.h"

namespace exchange {

namespace {

void appendChar(QString &line, QChar c)
{
    if (!c.isNull())
        line += c;
}

QByteArray finish(const QString &line) { return line.toUtf8() + "\r\n"; }

} // namespace

QList<int> UsableCsvFields(const QList<int> &fields)
{
    QList<int> usable;
    for (int f : fields)
        if (isCatalogueField(f))
            usable << f;
    return usable;
}

QByteArray CsvByteOrderMark() { return QByteArrayLiteral("\xEF\xBB\xBF"); }

QByteArray CsvHeaderLine(const QList<int> &fields, QChar delimiter)
{
    QString line;
    for (int f : fields) {
        line += QLatin1String(catalogueField(f).displayName);
        appendChar(line, delimiter);
    }
    return finish(line);
}

QByteArray CsvRecordLine(const QList<int> &fields, const QStringList &values, QChar delimiter,
                         QChar qualifier)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString value = values.value(i);
        if (!qualifier.isNull() && isTextField(fields[i])) {
            QString inner = value;
            inner.replace(qualifier, QString(2, qualifier));
            line += qualifier + inner + qualifier;
        } else {
            line += value;
        }
        appendChar(line, delimiter);
    }
    return finish(line);
}

} // namespace exchange
