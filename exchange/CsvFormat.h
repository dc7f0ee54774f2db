#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QStringList>

namespace exchange {

// The CSV choices the main window keeps for the run; the export and the import share them. A null
// character means "none". csvIgnoreHead is "Add header" on export and "Ignore header" on import.
struct CsvSettings {
    // Catalogue field indices in file column order; 24 to 28 are the bottle values
    // (db::bottleValueOfCsvField).
    QList<int> csvFields;
    QChar csvDelimiter;
    QChar csvQualifier;
    bool csvIgnoreHead = false;
};

// The entries of `fields` that name a catalogue field or a bottle value; others (from an edited
// settings file) are dropped rather than used as an index.
QList<int> UsableCsvFields(const QList<int> &fields);
bool IsCsvField(int field);
// The header text of a field of the list; the field of a header text, -1 for none.
QString CsvFieldName(int field);
int CsvFieldNamed(const QString &name);

// The UTF-8 byte-order mark every exported file starts with (no line break after it).
QByteArray CsvByteOrderMark();

// The header: each field's display name followed by the delimiter, never qualified; CR LF.
QByteArray CsvHeaderLine(const QList<int> &fields, QChar delimiter);

// One record: values[i] is the text of fields[i]. Each value is followed by the delimiter; text
// fields are enclosed in the qualifier (when one is set) with inner qualifiers doubled. UTF-8,
// CR LF.
QByteArray CsvRecordLine(const QList<int> &fields, const QStringList &values, QChar delimiter,
                         QChar qualifier);

} // namespace exchange
