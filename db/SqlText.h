#pragma once

#include <QString>

namespace db {

// Turning typed text into SQL literals. Numbers always use "." whatever the user's notation.
QString BoolToSql(bool flag);
bool IsEmptyValue(const QString &text);
QString IntToSql(const QString &text);
QString FloatToSql(const QString &text, const QString &fallback);
// A stored volume of 0 or below breaks every read of the computed columns; writers store 0.7.
QString VolumeToSql(const QString &text);
// True when `stored`, what FloatToSql (fallback "0") or VolumeToSql made of `text`, is that
// fallback standing in for a text that is no number (or no volume above 0).
bool DecimalFallbackStored(const QString &text, const QString &stored, bool volume);
QString QuoteValue(const QString &text);
QString QuoteText(const QString &text);
void NormalizeLineBreaks(QString &text);
// Control characters other than tab, CR and LF: nothing a user means to store, and they break the
// files a catalogue is exchanged in. Removes them from `text`; returns how many there were.
qsizetype DropControlCharacters(QString &text);

// Strict readers for values that must not reach SQL unless they are numbers.
bool ReadInt32(const QString &text, qint32 &value);
bool ReadUserFloat(const QString &text, double &value);

constexpr int LookupValueLength = 125;

} // namespace db
