#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Value forms of the settings file that are more than one item.

// Items joined by ","; an item holding "," or a double quote (or a blank at either end, which a
// read would trim away) is quoted with its double quotes doubled. One empty item is written as "".
QString EncodeStringList(const QStringList &items);
QStringList DecodeStringList(const QString &value);

// One character (the CSV delimiter and qualifier): itself, or a blank in double quotes, since a
// read trims blanks at either end of a value. Reading takes the first character of any other
// value; false for an empty one.
QString EncodeCharValue(QChar c);
bool DecodeCharValue(const QString &value, QChar &c);

// Decimal integers joined by "," without blanks; on reading, empty items are skipped and an item
// that is not a decimal integer reads as 0.
QString EncodeIntegerList(const QList<int> &items);
QList<int> DecodeIntegerList(const QString &value);
