#include "XmlImport.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "FieldTable.h"
#include "Picture.h"
#include "ProgressReporter.h"
#include "SqlText.h"
#include "UserLocale.h"
#include "XmlError.h"
#include "XmlFormat.h"
#include "XmlReader.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <optional>

namespace exchange {

namespace {

// The element of each record value, found by its exact name (letter case included). The name
// element only finds the record, and any element the table does not name is ignored.
int PositionOf(const QString &element)
{
    for (int p = 1; p < db::RecordValueCount; ++p) {
        const char *name = db::recordValueInfo(p).xmlElement;
        if (name && element == QLatin1String(name))
            return p;
    }
    return -1;
}

// The whole-number columns are SMALLINT.
constexpr qint32 SmallIntMin = -32768;
constexpr qint32 SmallIntMax = 32767;

// The earliest stored date taken from a file; the value for "not set" falls before it.
const QDate FirstImportedDate(1899, 12, 31);

// A value for the UPDATE: a literal made here from checked input, or a note bound as a blob.
struct Assignment {
    QString column;
    QString literal;
    bool bound = false;
    QString text;
};

QString WholeValue(const XmlChild &e)
{
    qint32 v = 0;
    if (!db::ReadInt32(e.text.trimmed(), v) || v < SmallIntMin || v > SmallIntMax)
        throw XmlError(
            QStringLiteral("the %1 \"%2\" is not a whole number from %3 to %4")
                .arg(e.name, e.text, QString::number(SmallIntMin), QString::number(SmallIntMax)));
    return QString::number(v);
}

QString FlagValue(const QString &text)
{
    double v = 0;
    const bool number = db::readDecimal(text, u'.', v) || db::readDecimal(text, u',', v);
    return db::BoolToSql(!number || v != 0);
}

// The Julian Date of the file, moved forward by the days the writer took off; nothing for a day
// before the first that can be stored (the "not set" value among them).
std::optional<QString> DateValue(const XmlChild &e)
{
    const QChar user = db::decimalSeparator();
    const QChar other = user == u',' ? QChar(u'.') : QChar(u',');
    double jd = 0;
    if (!db::readDecimal(e.text, user, jd) && !db::readDecimal(e.text, other, jd))
        jd = 0;
    static const qint64 FirstDay = QDate(1, 1, 1).toJulianDay();
    static const qint64 LastDay = QDate(9999, 12, 31).toJulianDay() - XmlDateShiftDays;
    const double day = std::floor(jd + 0.5);
    if (!std::isfinite(day) || day < double(FirstDay) || day > double(LastDay))
        throw XmlError(QStringLiteral("the %1 \"%2\" names no day").arg(e.name, e.text));
    const QDate date = QDate::fromJulianDay(qint64(day)).addDays(XmlDateShiftDays);
    if (date < FirstImportedDate)
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The picture bytes, or nothing for data that is no picture in a format the catalogue reads or
// whose header claims more than any picture may cost to decode.
std::optional<QByteArray> PictureValue(const XmlChild &e)
{
    QByteArray base64 = e.text.toLatin1();
    base64.removeIf([](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw XmlError(QStringLiteral("the %1 is not valid Base64").arg(e.name));
    if (decoded.decoded.isEmpty() || PictureFormatOf(decoded.decoded) == PictureFormat::Unknown ||
        !PictureWithinLimits(decoded.decoded))
        return std::nullopt;
    return decoded.decoded;
}

void Assign(std::vector<Assignment> &list, Assignment a)
{
    // A repeated element: its later value wins; the column keeps its first place.
    for (Assignment &old : list) {
        if (old.column == a.column) {
            old = std::move(a);
            return;
        }
    }
    list.push_back(std::move(a));
}

void Update(db::CatalogueSession &s, qint32 id, const std::vector<Assignment> &list)
{
    QStringList parts;
    for (const Assignment &a : list)
        parts << QStringLiteral(R"("%1" = %2)")
                     .arg(a.column, a.bound ? QStringLiteral("?") : u'\'' + a.literal + u'\'');
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET %1 WHERE "wid" = %2)")
                           .arg(parts.join(QLatin1String(", ")), QString::number(id)));
    int position = 0;
    for (const Assignment &a : list)
        if (a.bound)
            s.MainQuery.setParam(position++, a.text);
    s.MainQuery.execute();
}

QString RecordLabel(const XmlWhisky &w)
{
    const QString name = w.first(QLatin1StringView("name"));
    return name.isEmpty()
               ? QStringLiteral("the record in line %1").arg(w.line)
               : QStringLiteral("the record \"%1\" (line %2)").arg(name, QString::number(w.line));
}

} // namespace

qint32 XmlMerger::lookupId(int kind, const QString &text)
{
    // The list compares the value as it stores it, cut to its column.
    const QString key = text.left(db::LookupValueLength);
    auto &ids = m_lookupIds[kind];
    const auto it = ids.constFind(key);
    if (it != ids.constEnd())
        return it.value();
    const qint32 id = db::GetLookupId(m_session, text, db::LookupKind(kind)).id;
    ids.insert(key, id);
    return id;
}

bool XmlMerger::merge(const XmlWhisky &w, bool *created)
{
    db::CatalogueSession &s = m_session;
    QString name = w.first(QLatin1StringView("name"));
    m_droppedControls += db::DropControlCharacters(name);
    QString age = w.first(QLatin1StringView("age"));
    if (!age.isEmpty())
        age = WholeValue({QStringLiteral("age"), age});
    QString strength = w.first(QLatin1StringView("strength"));
    if (!strength.isEmpty())
        strength = db::FloatToSql(strength, QStringLiteral("0"));

    db::RecordValues current;
    qint32 id = 0;
    if (name.isEmpty()) {
        id = db::NextId(s, QStringLiteral("wid"));
        s.MainQuery.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid") VALUES(%1))").arg(id));
        s.MainQuery.execute();
    } else {
        id = db::FindOrCreateRecord(s, name, age, strength, current);
    }
    if (created)
        *created = std::all_of(current.begin(), current.end(),
                               [](const QString &v) { return v.isEmpty(); });

    std::vector<Assignment> list;
    for (const XmlChild &element : w.children) {
        if (element.text.isEmpty())
            continue;
        XmlChild e = element;
        m_droppedControls += db::DropControlCharacters(e.text);
        if (e.text.isEmpty())
            continue;
        const int position = PositionOf(e.name);
        if (position < 0)
            continue;
        const XmlImportMode mode = m_modes[size_t(position)];
        if (mode == XmlImportMode::DontImport ||
            (mode == XmlImportMode::SetIfEmpty && !db::IsEmptyValue(current[size_t(position)])))
            continue;
        const db::FieldInfo &field = db::recordValueInfo(position);
        Assignment a{QLatin1String(field.recordColumn), {}, false, {}};
        switch (field.kind) {
        case db::FieldKind::Note:
            a.bound = true;
            a.text = e.text;
            db::NormalizeLineBreaks(a.text);
            break;
        case db::FieldKind::Decimal:
            // A volume of 0 would break every read of the computed price per litre.
            a.literal = position == int(db::Field::Volume)
                            ? db::VolumeToSql(e.text)
                            : db::FloatToSql(e.text, QStringLiteral("0"));
            break;
        case db::FieldKind::Number: a.literal = WholeValue(e); break;
        case db::FieldKind::Flag: a.literal = FlagValue(e.text); break;
        case db::FieldKind::Date: {
            const auto date = DateValue(e);
            if (!date)
                continue;
            a.literal = *date;
            break;
        }
        case db::FieldKind::Lookup:
            a.literal = QString::number(lookupId(int(*field.lookup), e.text));
            break;
        case db::FieldKind::Picture: {
            const auto picture = PictureValue(e);
            if (!picture)
                continue;
            a.literal = QString::number(db::StorePicture(s, *picture, false, 0));
            break;
        }
        case db::FieldKind::Text:
        case db::FieldKind::Computed: continue;
        }
        Assign(list, std::move(a));
    }
    if (!list.empty())
        Update(s, id, list);
    return true;
}

XmlImportResult ImportXmlFile(db::CatalogueSession &s, const XmlImportModes &modes,
                              const QString &path, ProgressReporter *progress)
{
    s.MainTransaction.commit();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw XmlError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    XmlImportResult result;
    db::ScopedTransaction transaction(s.MainTransaction);
    const ProgressEnd progressEnd(progress);
    XmlWhiskyReader reader(file);
    XmlMerger merger(s, modes);
    if (progress)
        progress->begin(QStringLiteral("Importing records..."), file.size(), true);
    XmlWhisky w;
    while (reader.next(w)) {
        bool created = false;
        try {
            if (merger.merge(w, &created)) {
                ++result.records;
                result.created += created ? 1 : 0;
            }
        } catch (const db::DbError &e) {
            throw XmlError(QStringLiteral("In %1: %2").arg(RecordLabel(w), e.message()));
        }
        if (progress && !progress->advance(reader.bytesRead())) {
            transaction.rollback();
            result.cancelled = true;
            return result;
        }
    }
    transaction.commit();
    result.droppedControls = merger.droppedControls();
    return result;
}

} // namespace exchange
