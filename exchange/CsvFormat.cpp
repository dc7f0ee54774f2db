/*
 * Formats CSV lines and maps field numbers to display names and back. Lines are UTF-8 ended by CR
 * LF; only text fields are wrapped in the qualifier, with each qualifier inside doubled.
 * CsvFieldNamed searches the numbers 0 to CatalogueFieldCount + BottleValueCount - 1 and returns
 * the first whose name matches.
 */
#include "CsvFormat.h"

#include "CatalogueField.h"
#include "FieldTable.h"

namespace exchange {

namespace {

void appendChar(QString &line, QChar c)
{
    // A null delimiter or qualifier adds nothing, so without a delimiter the values run together.
    if (!c.isNull())
        line += c;
}

QByteArray finish(const QString &line) { return line.toUtf8() + "\r\n"; }

// Texts are enclosed in the qualifier; of the bottle values only the stage is one.
bool qualified(int field)
{
    if (const auto bottle = db::bottleValueOfCsvField(field))
        return db::isTextKind(db::bottleValueInfo(*bottle).kind);
    return isTextField(field);
}

} // namespace

bool IsCsvField(int field) { return isCatalogueField(field) || db::bottleValueOfCsvField(field); }

QList<int> UsableCsvFields(const QList<int> &fields)
{
    QList<int> usable;
    for (int f : fields)
        if (IsCsvField(f))
            usable << f;
    return usable;
}

QString CsvFieldName(int field)
{
    if (const auto bottle = db::bottleValueOfCsvField(field))
        return QLatin1String(db::bottleValueInfo(*bottle).displayName);
    return QLatin1String(catalogueField(field).displayName);
}

int CsvFieldNamed(const QString &name)
{
    for (int f = 0; f < CatalogueFieldCount + db::BottleValueCount; ++f)
        if (name == CsvFieldName(f))
            return f;
    return -1;
}

QByteArray CsvByteOrderMark() { return QByteArrayLiteral("\xEF\xBB\xBF"); }

QByteArray CsvHeaderLine(const QList<int> &fields, QChar delimiter)
{
    QString line;
    for (int f : fields) {
        line += CsvFieldName(f);
        // The delimiter follows every name, the last included: fields A and B with ';' give "A;B;"
        // and CR LF.
        appendChar(line, delimiter);
    }
    return finish(line);
}

QByteArray CsvRecordLine(const QList<int> &fields, const QStringList &values, QChar delimiter,
                         QChar qualifier)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // value() gives an empty string when values is shorter than fields.
        const QString value = values.value(i);
        if (!qualifier.isNull() && qualified(fields[i])) {
            QString inner = value;
            // With qualifier '"' the value He said "hi" is written as "He said ""hi""".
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
