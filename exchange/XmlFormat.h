#pragma once

#include "BottleState.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <optional>

class QIODevice;

namespace exchange {

// One record as the exchange file carries it: the values of the 24 fixed elements plus the picture
// as JPEG bytes (empty when the record has none or it could not be decoded), and the bottle state
// when the export includes it and the record has one stored.
struct XmlRecord {
    QString name, nose, taste, finish, comment, url;
    double price = 0, strength = 0, volume = 0;
    QDate dateAdded, dateTasted; // invalid when not set
    qint64 age = 0, distilled = 0, bottled = 0, rating = 0;
    bool bookmark = false, wish = false;
    std::array<QString, 7> lookups; // location, distillery, category, type, group, bottler, color
    qint32 imageId = 0;
    QByteArray jpeg;
    std::optional<db::BottleState> bottle;
};

// Files from every version so far carry each date as the Julian Date of the day 30 days before the
// stored one; a date not set counts as 30 December 1899.
inline constexpr int XmlDateShiftDays = 30;
inline constexpr double XmlUnsetDateNumber = 2414988.5;

// Escapes the markup characters and leaves out what XML 1.0 does not allow in a document (control
// characters other than tab, CR and LF, U+FFFE, U+FFFF, unpaired surrogates): a file holding
// them is refused by every reader, its own import included. Adds the number left out to
// `leftOut` when given.
QString XmlEscape(const QString &text, qint64 *leftOut = nullptr);
// Julian Date of midnight at the start of the day 30 days before `stored`.
double XmlDateNumber(const QDate &stored);
// Base64 in lines of 76 characters, each full line followed by CR LF (the last partial one not).
QByteArray XmlBase64Lines(const QByteArray &data);

// Writes the file: byte order mark, "<whiskydb>", one element per record, "</whiskydb>", every
// line ending in CR LF. A record's bottle state follows its picture as elements of their own
// (db::bottleValueInfo), the dates written like the record's. Numbers use the decimal separator of
// the user's locale. Throws XmlError when the device refuses a write.
class XmlWriter final {
public:
    explicit XmlWriter(QIODevice &device);
    void begin();
    void write(const XmlRecord &record);
    void end();
    qint64 bytesWritten() const { return m_written; }
    // Characters of the texts written so far that XML cannot carry (see XmlEscape).
    qint64 leftOut() const { return m_leftOut; }

private:
    void put(const QByteArray &bytes);

    QIODevice &m_device;
    QChar m_separator;
    qint64 m_written = 0;
    qint64 m_leftOut = 0;
};

} // namespace exchange
