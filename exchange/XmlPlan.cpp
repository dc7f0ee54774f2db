#include "XmlPlan.h"

#include "BottleExchange.h"
#include "DbError.h"
#include "FieldTable.h"
#include "Picture.h"
#include "SqlText.h"
#include "UserLocale.h"
#include "XmlError.h"
#include "XmlFormat.h"
#include "XmlMatch.h"
#include "XmlReader.h"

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

// The element's value as stored; nothing when it is to be left out.
std::optional<XmlValue> Convert(int position, const XmlChild &e)
{
    const db::FieldInfo &field = db::recordValueInfo(position);
    XmlValue v;
    v.position = position;
    switch (field.kind) {
    case db::FieldKind::Note:
        v.text = e.text;
        db::NormalizeLineBreaks(v.text);
        return v;
    case db::FieldKind::Decimal: {
        // A volume of 0 would break every read of the computed price per litre.
        const bool volume = position == int(db::Field::Volume);
        v.literal = volume ? db::VolumeToSql(e.text) : db::FloatToSql(e.text, QStringLiteral("0"));
        // Kept for the preview, which tells the user that the fallback is stored in its place.
        if (!e.text.trimmed().isEmpty() && db::DecimalFallbackStored(e.text, v.literal, volume))
            v.text = e.text;
        return v;
    }
    case db::FieldKind::Number: v.literal = WholeValue(e); return v;
    case db::FieldKind::Flag: v.literal = FlagValue(e.text); return v;
    case db::FieldKind::Date: {
        const auto date = DateValue(e);
        if (!date)
            return std::nullopt;
        v.literal = *date;
        return v;
    }
    case db::FieldKind::Lookup: v.text = e.text; return v;
    case db::FieldKind::Picture: {
        auto picture = PictureValue(e);
        if (!picture)
            return std::nullopt;
        v.picture = std::move(*picture);
        return v;
    }
    case db::FieldKind::Text:
    case db::FieldKind::Computed: break;
    }
    return std::nullopt;
}

std::optional<db::BottleValue> BottleValueOf(const QString &element)
{
    for (int v = 0; v < db::BottleValueCount; ++v)
        if (element == QLatin1String(db::bottleValueInfo(db::BottleValue(v)).xmlElement))
            return db::BottleValue(v);
    return std::nullopt;
}

// Whether the stored state's value counts as empty (IsEmptyValue of its stored text).
bool BottleValueFilled(const std::optional<db::BottleState> &state, db::BottleValue value)
{
    if (!state)
        return false;
    switch (value) {
    case db::BottleValue::Owned: return state->owned != 0;
    case db::BottleValue::Stage: return state->stage != db::BottleStage::Sealed;
    case db::BottleValue::Opened: return state->opened.isValid();
    case db::BottleValue::Fill: return state->fill != 0;
    case db::BottleValue::Finished: return state->finished.isValid();
    }
    return false;
}

std::optional<QDate> BottleDate(const QString &element, const QString &text, bool &ok)
{
    try {
        const auto date = DateValue({element, text});
        return date ? std::optional(QDate::fromString(*date, Qt::ISODate)) : std::nullopt;
    } catch (const XmlError &) {
        ok = false;
        return std::nullopt;
    }
}

// The record's wish flag once the plan's values are written: a wish-list record owns none.
bool WishAfter(const XmlRecordPlan &plan, const FilledValues &filled)
{
    for (const XmlValue &v : plan.values)
        if (v.position == XmlWishPosition)
            return !db::IsEmptyValue(v.literal);
    return filled[size_t(XmlWishPosition)];
}

void Add(std::vector<XmlValue> &values, XmlValue v)
{
    // A repeated element: its later value wins; the column keeps its first place.
    for (XmlValue &old : values) {
        if (old.position == v.position) {
            old = std::move(v);
            return;
        }
    }
    values.push_back(std::move(v));
}

} // namespace

XmlRecordPlan PlanXmlRecord(const XmlWhisky &w, const XmlImportModes &modes,
                            DuplicateChoice duplicates, XmlRecordMatcher &matcher, QDate today)
{
    XmlRecordPlan plan;
    plan.name = w.first(QLatin1StringView("name"));
    plan.droppedControls += db::DropControlCharacters(plan.name);
    XmlRecordMatcher::Match match;
    if (!plan.name.isEmpty()) {
        try {
            QString age = w.first(QLatin1StringView("age"));
            if (!age.isEmpty())
                age = WholeValue({QStringLiteral("age"), age});
            QString strength = w.first(QLatin1StringView("strength"));
            if (!strength.isEmpty())
                strength = db::FloatToSql(strength, QStringLiteral("0"));
            match = matcher.find(plan.name, age, strength);
        } catch (const XmlError &e) {
            plan.failures.push_back({int(db::Field::Age), e.message()});
            return plan;
        } catch (const db::DbError &e) {
            plan.failures.push_back({-1, e.message()});
            return plan;
        }
    }
    plan.matchedExisting = match.id != 0 && match.existed;
    if (match.id != 0 && !(plan.matchedExisting && duplicates != DuplicateChoice::Merge)) {
        plan.action = XmlRecordPlan::Action::Merge;
        plan.target = match.id;
    } else if (plan.matchedExisting && duplicates == DuplicateChoice::Skip) {
        plan.action = XmlRecordPlan::Action::Skip;
        return plan;
    } else {
        match.filled.reset(); // a new record: every current value is empty
        match.bottle.reset();
    }

    BottleInput bottle;
    for (const XmlChild &element : w.children) {
        if (element.text.isEmpty())
            continue;
        XmlChild e = element;
        plan.droppedControls += db::DropControlCharacters(e.text);
        if (e.text.isEmpty())
            continue;
        if (const auto value = BottleValueOf(e.name)) {
            const XmlImportMode mode = modes[size_t(xmlBottlePosition(*value))];
            if (mode == XmlImportMode::DontImport ||
                (mode == XmlImportMode::SetIfEmpty && BottleValueFilled(match.bottle, *value)))
                continue;
            const QString problem =
                ReadBottleValue(bottle, *value, e.text, [&e](const QString &text, bool &ok) {
                    return BottleDate(e.name, text, ok);
                });
            if (!problem.isEmpty())
                plan.failures.push_back({xmlBottlePosition(*value), problem});
            continue;
        }
        const int position = PositionOf(e.name);
        if (position < 0)
            continue;
        const XmlImportMode mode = modes[size_t(position)];
        if (mode == XmlImportMode::DontImport ||
            (mode == XmlImportMode::SetIfEmpty && match.filled[size_t(position)]))
            continue;
        try {
            if (auto v = Convert(position, e))
                Add(plan.values, std::move(*v));
        } catch (const XmlError &error) {
            plan.failures.push_back({position, error.message()});
        }
    }
    if (bottle.any() && plan.failures.empty()) {
        const db::BottleState state = bottle.over(
            match.bottle.value_or(db::DefaultBottleState(WishAfter(plan, match.filled))));
        const QString problem = db::BottleStateProblem(state, today);
        if (problem.isEmpty())
            plan.bottle = state;
        else
            plan.failures.push_back(
                {xmlBottlePosition(BottleValueOfProblem(problem).value_or(db::BottleValue::Owned)),
                 problem});
    }
    return plan;
}

} // namespace exchange
