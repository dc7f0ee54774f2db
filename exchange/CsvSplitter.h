#pragma once

#include "CsvError.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

// Hands the splitter the next physical line of the file when a qualified value runs past the end
// of the current one; returns false at the end of the file.
using CsvNextLine = std::function<bool(QString &line)>;

// A qualified value still open at the end of the file.
class CsvUnclosedValue : public CsvError {
public:
    using CsvError::CsvError;
};

// Splits one line of a CSV file into its values. Value k of the result (counted from 0, empty
// values included) is the k-th value of the line. Every value is expected to be followed by the
// delimiter: text after the last delimiter is read only when it is a qualified value. A value is
// qualified when it starts with the qualifier (blanks before it allowed); a qualifier inside an
// unqualified value is part of its text. A qualified value may hold the delimiter and line breaks
// (further lines are pulled through nextLine and joined with CR LF); a doubled qualifier stands
// for one. A null delimiter or qualifier means none. Throws CsvUnclosedValue when a qualified value
// is still open at the end of the file. `unread`, when given, receives the text after the last
// delimiter that was not read (empty when there is none).
QStringList SplitCsvLine(const QString &line, QChar delimiter, QChar qualifier,
                         const CsvNextLine &nextLine, QString *unread = nullptr);

} // namespace exchange
