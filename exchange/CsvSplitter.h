#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

// Hands the splitter the next physical line of the file when a qualified value runs past the end
// of the current one; returns false at the end of the file.
using CsvNextLine = std::function<bool(QString &line)>;

// Splits one line of a CSV file into its values. Value k of the result (counted from 0, empty
// values included) is the k-th value of the line. Every value is expected to be followed by the
// delimiter: text after the last delimiter is read only when it is a complete qualified value. A
// qualified value may hold the delimiter and line breaks (further lines are pulled through
// nextLine and joined with CR LF); a doubled qualifier stands for one. A null delimiter or
// qualifier means none.
QStringList SplitCsvLine(const QString &line, QChar delimiter, QChar qualifier,
                         const CsvNextLine &nextLine);

} // namespace exchange
