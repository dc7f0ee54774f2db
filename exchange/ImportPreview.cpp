/*
 * Runs an import without writing anything. A reader for the file's format, CSV or XML, takes one
 * record at a time, converts and matches it with the import's own code, and passes the outcome to
 * the model through addRow() and fail(). The model counts every record in the summary but keeps
 * only the first TableRows rows for the table. The shared Lists object reads each lookup list once
 * and marks the values the file would add. The m_checks transaction lets the engine judge date
 * text, and the column limits catch numbers a column cannot hold. step() drives the reader in time
 * slices until next() returns false or throws; after that the summary is marked finished and the
 * reader is released. The readers use the model's private members as friends, and their
 * constructors fill m_positions, which fixes the order of the field columns before any row is
 * added.
 */
#include "ImportPreview.h"

#include "CatalogueSession.h"
#include "CsvError.h"
#include "CsvMatch.h"
#include "CsvRecordWriter.h"
#include "CsvRowReader.h"
#include "DataAccess.h"
#include "DbError.h"
#include "FieldTable.h"
#include "Picture.h"
#include "Query.h"
#include "SqlText.h"
#include "UserLocale.h"
#include "BottleExchange.h"
#include "XmlError.h"
#include "XmlMatch.h"
#include "XmlPlan.h"
#include "XmlReader.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <optional>

namespace exchange {

namespace {

// A long note in one table cell: its start, line breaks shown.
QString shown(const QString &text)
{
    constexpr qsizetype Shown = 200;
    QString s = text.left(Shown);
    // "\r\n" is replaced before "\n"; in the other order a stray "\r" would be left in front of
    // each mark. The cut comes first, so a 500-character note shows its first 200 characters and
    // an ellipsis.
    s.replace(QLatin1String("\r\n"), QStringLiteral(" \u23CE "))
        .replace(u'\n', QStringLiteral(" \u23CE "));
    return text.size() > Shown ? s + QStringLiteral("\u2026") : s;
}

QString fieldName(int position)
{
    // The name used in column headers and in failure messages for a record value position.
    return QString::fromLatin1(db::recordValueInfo(position).displayName);
}

// Appended to a lookup value that the catalogue's list does not hold yet.
constexpr QLatin1StringView NewMark(" (new)");

// Why a number of the file is stored as its fallback (`stored` as shown).
QString unreadReason(int field, const QString &text, const QString &stored)
{
    double v = 0;
    // The wording follows the field. A Volume text that ReadUserFloat still accepts can only have
    // been refused for not being above 0. Number fields other than Rating take whole numbers.
    // Anything else is simply "a number". Example: Rating text "abc" with "0" stored gives "“abc”
    // is not a number; 0 is stored".
    const QString what = field == int(db::Field::Volume) && db::ReadUserFloat(text, v)
                             ? QStringLiteral("a volume above 0")
                         : db::fieldInfo(db::Field(field)).kind == db::FieldKind::Number &&
                                 field != int(db::Field::Rating)
                             ? QStringLiteral("a whole number")
                             : QStringLiteral("a number");
    return QStringLiteral("\u201C%1\u201D is not %2; %3 is stored").arg(text, what, stored);
}

} // namespace

// The lookup lists as the catalogue holds them, read once each, and the values the file adds.
struct ImportPreview::Lists {
    explicit Lists(db::CatalogueSession &s) : session(s) {}

    // The text as shown: a value the list does not hold yet is marked, and counted once.
    QString show(db::LookupKind kind, const QString &text, ImportTally &tally)
    {
        const auto k = size_t(kind);
        // Each list is read the first time show() meets a value of its kind, so a list the file
        // never uses is not read at all.
        if (!loaded[k]) {
            db::LookupList list;
            db::Query q(session.ReadTransaction);
            db::LoadLookupList(q, list, kind);
            for (const db::LookupEntry &e : list)
                known[k].insert(EngineCompared(e.value));
            loaded[k] = true;
        }
        // The text is cut to the list's value length and passed through EngineCompared before the
        // lookup. Two file values that compare equal in that form therefore count as a single new
        // value.
        const QString key = EngineCompared(text.left(db::LookupValueLength));
        if (known[k].contains(key))
            return text;
        // added remembers the values already counted, so a new value on many lines raises
        // newLookups once, while every one of those lines still shows the mark.
        if (!added[k].contains(key)) {
            added[k].insert(key);
            ++tally.newLookups[k];
        }
        return text + NewMark;
    }

    db::CatalogueSession &session;
    // loaded, known and added are indexed by lookup kind. known holds the catalogue's entries in
    // compared form; added holds the new values already counted.
    std::array<bool, db::LookupKindCount> loaded{};
    std::array<QSet<QString>, db::LookupKindCount> known, added;
};

class ImportPreview::Reader {
public:
    virtual ~Reader() = default;
    // Reads and decides the next record; false at the end of the file. Throws for a file that
    // cannot be read on.
    virtual bool next() = 0;
};

namespace {

const db::ColumnLimit *limitOf(const db::ColumnLimits &limits, int position)
{
    // Limits are keyed as "WHISKY." followed by the column name. A column with no entry, or with a
    // limit that is not numeric, yields null, and the callers then neither check nor round.
    const auto limit = limits.constFind(QStringLiteral("WHISKY.") +
                                        QLatin1String(db::recordValueInfo(position).recordColumn));
    return limit == limits.constEnd() || !limit->number ? nullptr : &*limit;
}

// A number the column cannot hold: the engine would refuse the record.
std::optional<QString> outOfRange(const db::ColumnLimits &limits, int position, const QString &sql)
{
    const db::ColumnLimit *limit = limitOf(limits, position);
    if (!limit)
        return std::nullopt;
    bool ok = false;
    const double v = sql.toDouble(&ok);
    // The accepted range is one wider on the negative side, as with a signed integer: with max
    // 32767, values from -32768 to 32767 pass. Text that does not parse as a double is not
    // reported here.
    if (!ok || (v <= limit->max && v >= -limit->max - 1))
        return std::nullopt;
    return QStringLiteral("%1 is more than the catalogue can hold here (at most %2)")
        .arg(sql, QLocale().toString(limit->max, 'g', 15));
}

// A number as the column stores it, rounded to its scale (half away from zero, on the decimal
// digits, as the engine rounds the text it is given), in the user's notation as the tree shows it.
QString shownNumber(const db::ColumnLimits &limits, int position, const QString &sql)
{
    QString stored = sql;
    const db::ColumnLimit *limit = limitOf(limits, position);
    const qsizetype dot = sql.indexOf(u'.');
    // Only plain decimal text with more fraction digits than the column's scale is rounded. Text
    // with an exponent or without a dot is shown as given.
    if (limit && dot >= 0 && !sql.contains(u'e') && sql.size() - dot - 1 > limit->scale) {
        const int scale = limit->scale;
        // Only the digit just past the scale decides the rounding. With scale 2, "2.675" keeps
        // "2.67", sees '5' and adds 0.01, giving 2.68. With scale 0, "-1.5" keeps "-1" and
        // subtracts 1, giving -2.
        double v = sql.left(scale == 0 ? dot : dot + 1 + scale).toDouble();
        if (sql[dot + 1 + scale] >= u'5')
            v += (sql.startsWith(u'-') ? -1 : 1) * std::pow(10.0, -scale);
        stored = db::formatShortest(v);
    }
    // The separator is swapped only for display; the checks above ran on the engine's notation.
    return stored.replace(u'.', db::decimalSeparator());
}

} // namespace

// Decides each CSV row as the import would. A row fails on a bottle problem, an out-of-range
// number or a date the engine refuses. A row with no value is skipped. A row already in the
// catalogue is skipped or created, according to the duplicate choice.
class CsvPreviewReader final : public ImportPreview::Reader {
public:
    CsvPreviewReader(ImportPreview &preview, const CsvSettings &settings, const QString &path,
                     DuplicateChoice duplicates)
        : m_preview(preview), m_settings(settings), m_file(path), m_duplicates(duplicates),
          m_known(preview.m_session), m_dates(preview.m_checks)
    {
        // The error thrown here is caught by the model's constructor, which records it as a
        // failure.
        if (!m_file.open(QIODevice::ReadOnly))
            throw CsvError(
                QStringLiteral("Cannot open file %1. %2").arg(path, m_file.errorString()));
        m_rows = std::make_unique<CsvRowReader>(m_file, m_settings);
        // The engine itself decides which date text it accepts, through the model's own read
        // transaction; the statement is set once here and reused for every date.
        m_dates.setSql(QStringLiteral("SELECT CAST(? AS DATE) FROM rdb$database"));
        // Fields keep the order the settings list them in. Fields the CSV import does not take are
        // dropped, and so are repeats, so the index of a field in m_positions is its column.
        for (int f : m_settings.csvFields)
            if (const auto field = db::fieldOf(f);
                field && db::fieldInfo(*field).csvImport && !preview.m_positions.contains(f))
                preview.m_positions << f;
    }

    bool next() override
    {
        CsvRow row;
        if (!m_rows->next(row))
            return false;
        PreviewSummary &sum = m_preview.m_summary;
        ++sum.read;
        const CsvRecord record = ConvertCsvRow(row, m_settings.csvFields);
        PreviewRow out;
        out.line = record.line;
        // A bottle problem fails the record before any value is shown. The failure is named after
        // the bottle value concerned, or after Owned when the problem names none.
        if (!record.bottleProblem.isEmpty()) {
            const auto value = BottleValueOfProblem(record.bottleProblem);
            m_preview.fail(
                record.line,
                QLatin1String(
                    db::bottleValueInfo(value.value_or(db::BottleValue::Owned)).displayName),
                BottleProblemReason(record.bottleProblem));
            out.action = QStringLiteral("Fails");
            cutShort(row, out);
            m_preview.addRow(std::move(out));
            return true;
        }
        if (record.values.empty()) {
            ++sum.skippedBecause[QStringLiteral("lines without a value to import")];
            out.action = QStringLiteral("Skipped: no value to import");
            cutShort(row, out);
            m_preview.addRow(std::move(out));
            return true;
        }
        // A match with the catalogue is counted even when the record is then skipped, so the
        // summary reports every duplicate.
        const bool duplicate = m_known.contains(record);
        sum.tally.matchedExisting += duplicate ? 1 : 0;
        const bool skip = duplicate && m_duplicates == DuplicateChoice::Skip;
        // The cells are sized to every field column, so each value lands in its own column and
        // fields the record lacks stay empty.
        out.cells.resize(m_preview.m_positions.size());
        ImportTally ignored; // a skipped record adds no list value
        for (const CsvValue &v : record.values) {
            const int column = int(m_preview.m_positions.indexOf(v.field));
            const db::FieldInfo &info = db::fieldInfo(db::Field(v.field));
            QString text;
            switch (info.kind) {
            case db::FieldKind::Lookup:
                text = m_preview.m_lists->show(*info.lookup, v.value.toString(),
                                               skip ? ignored : sum.tally);
                break;
            case db::FieldKind::Date: text = dateText(v.value, out, column); break;
            case db::FieldKind::Note: text = shown(v.value.toString()); break;
            default:
                text = v.value.toString();
                // The range check runs on the engine's text before that text is turned into its
                // display form.
                if (const auto why = outOfRange(m_preview.m_limits, v.field, text))
                    out.reasons.insert(column, *why);
                text = shownNumber(m_preview.m_limits, v.field, text);
            }
            out.cells[column] = text;
        }
        // The warning quotes the cell text already filled, which is the fallback the record stores
        // in place of the unread text.
        for (const CsvValue &v : record.unread) {
            const int column = int(m_preview.m_positions.indexOf(v.field));
            out.warnings.insert(column,
                                unreadReason(v.field, v.value.toString(), out.cells[column]));
        }
        if (!out.reasons.isEmpty()) {
            // Only one reason goes to fail(), the first one the hash yields; all of them still
            // show on their cells.
            const int column = out.reasons.constBegin().key();
            m_preview.fail(record.line, fieldName(m_preview.m_positions[column]),
                           out.reasons.constBegin().value());
            out.action = QStringLiteral("Fails");
        } else if (skip) {
            ++sum.tally.skipped;
            out.action = QStringLiteral("Skipped: already in the catalogue");
        } else {
            ++sum.tally.created;
            // Values not read as numbers are counted only for records that are created, since a
            // failing or skipped record stores nothing.
            sum.unreadNumbers += out.warnings.size();
            out.action = duplicate ? QStringLiteral("New, although in the catalogue")
                                   : QStringLiteral("New");
        }
        // Called on every path that reaches a row, so failed and skipped lines also count towards
        // cutShort.
        cutShort(row, out);
        m_preview.addRow(std::move(out));
        return true;
    }

private:
    // A value after a line's last delimiter is not read (each value ends with the delimiter);
    // a file from a program that leaves the last delimiter out loses its last column unseen.
    void cutShort(const CsvRow &row, PreviewRow &out)
    {
        const qsizetype k = row.values.size();
        // k is the number of values the row read. A warning is added only when non-blank text
        // follows the last delimiter and the settings expect at least k + 1 fields. Example: five
        // expected fields and four values read put the text on the fifth field's column.
        if (row.unread.trimmed().isEmpty() || k >= m_settings.csvFields.size())
            return;
        PreviewSummary &sum = m_preview.m_summary;
        // The post-increment sees 0 only on the first such line, so firstCutShort keeps that line.
        if (sum.cutShort++ == 0)
            sum.firstCutShort = row.line;
        const int column = int(m_preview.m_positions.indexOf(m_settings.csvFields[k]));
        // An existing warning on that column is kept, and a column outside the row is ignored.
        if (column >= 0 && column < out.cells.size() && !out.warnings.contains(column))
            out.warnings.insert(column,
                                QStringLiteral("\u201C%1\u201D follows the last delimiter of the "
                                               "line and is not read")
                                    .arg(shown(row.unread)));
    }

    // A date in the user's notation, or any text as the engine reads it when it is stored.
    QString dateText(const QVariant &value, PreviewRow &row, int column)
    {
        // A value already converted to a date is formatted directly. Any other text goes to the
        // engine's CAST, and a DbError marks the cell as failing while the raw text stays shown.
        if (value.typeId() == QMetaType::QDate)
            return db::formatUserDate(value.toDate());
        const QString text = value.toString();
        m_dates.setParam(0, text);
        try {
            m_dates.open();
            const QDate date = m_dates.asDate(0);
            // Closed so that the same query can be opened again for the next date.
            m_dates.close();
            return db::formatUserDate(date);
        } catch (const db::DbError &) {
            row.reasons.insert(column, QStringLiteral("\"%1\" is no date").arg(text));
            return text;
        }
    }

    ImportPreview &m_preview;
    const CsvSettings m_settings;
    QFile m_file;
    DuplicateChoice m_duplicates;
    CsvDuplicates m_known;
    db::Query m_dates;
    // Created in the constructor body only after m_file has opened. Declared after m_file, it is
    // also destroyed before the file it reads.
    std::unique_ptr<CsvRowReader> m_rows;
};

// Plans each XML record with PlanXmlRecord. It tells its matcher what every planned record would
// write, so later records in the same file are matched against them as well as against the
// catalogue.
class XmlPreviewReader final : public ImportPreview::Reader {
public:
    XmlPreviewReader(ImportPreview &preview, const XmlImportModes &modes, const QString &path,
                     DuplicateChoice duplicates)
        : m_preview(preview), m_modes(modes), m_file(path), m_duplicates(duplicates),
          m_matcher(preview.m_session)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw XmlError(QStringLiteral("Cannot open %1: %2").arg(path, m_file.errorString()));
        m_reader = std::make_unique<XmlWhiskyReader>(m_file);
        // Every position whose mode is not DontImport gets a column, in record value order.
        for (int p = 0; p < db::RecordValueCount; ++p)
            if (m_modes[size_t(p)] != XmlImportMode::DontImport)
                preview.m_positions << p;
    }

    bool next() override
    {
        XmlWhisky w;
        if (!m_reader->next(w))
            return false;
        PreviewSummary &sum = m_preview.m_summary;
        ++sum.read;
        const XmlRecordPlan plan = PlanXmlRecord(w, m_modes, m_duplicates, m_matcher);
        PreviewRow row;
        row.line = w.line;
        row.cells.resize(m_preview.m_positions.size());
        // Returns -1 for a position that has no column.
        const auto columnOf = [&](int position) {
            return int(m_preview.m_positions.indexOf(position));
        };
        // Position 0 is filled from the plan's name whenever that position has a column.
        if (const int name = columnOf(0); name >= 0)
            row.cells[name] = plan.name;
        for (const XmlFailure &f : plan.failures)
            row.reasons.insert(std::max(columnOf(f.position), 0), f.message);
        if (!plan.failures.empty()) {
            const XmlFailure &f = plan.failures.front();
            m_preview.fail(
                w.line, f.position < 0 ? QStringLiteral("record") : XmlImportEntryName(f.position),
                f.position >= XmlFirstBottlePosition ? BottleProblemReason(f.message) : f.message);
            row.action = QStringLiteral("Fails");
            m_preview.addRow(std::move(row));
            return true;
        }
        sum.tally.matchedExisting += plan.matchedExisting ? 1 : 0;
        // A positive target is a catalogue record; a negative one is a record created earlier in
        // this file.
        qint32 id = plan.target;
        switch (plan.action) {
        case XmlRecordPlan::Action::Skip:
            ++sum.tally.skipped;
            row.action = QStringLiteral("Skipped: already in the catalogue");
            m_preview.addRow(std::move(row));
            return true;
        case XmlRecordPlan::Action::Merge:
            ++sum.tally.merged;
            row.action = id > 0 ? QStringLiteral("Merged into record %1").arg(id)
                                : QStringLiteral("Merged into the record of line %1")
                                      .arg(m_createdAt.value(id));
            break;
        case XmlRecordPlan::Action::Create:
            // Example: the third record the file creates gets id -3, and its line is kept, so a
            // later record merged into it reads "Merged into the record of line N".
            ++sum.tally.created;
            id = --m_nextId; // ids of its own, apart from the catalogue's
            m_createdAt.insert(id, w.line);
            // Given to the matcher so that a later record with the same name can match this one.
            if (!plan.name.isEmpty())
                m_matcher.created(id, plan.name);
            row.action = plan.matchedExisting ? QStringLiteral("New, although in the catalogue")
                                              : QStringLiteral("New");
            break;
        }
        for (const XmlValue &v : plan.values) {
            const int column = columnOf(v.position);
            const db::FieldInfo &info = db::recordValueInfo(v.position);
            // stored is what the matcher is told was written: the literal in most cases, the full
            // text for a note, and "1" for a lookup or a picture.
            QString text = v.literal, stored = v.literal;
            switch (info.kind) {
            case db::FieldKind::Note:
                text = shown(v.text);
                stored = v.text;
                break;
            case db::FieldKind::Lookup:
                text = m_preview.m_lists->show(*info.lookup, v.text, sum.tally);
                stored = QStringLiteral("1");
                break;
            case db::FieldKind::Picture: {
                const QSize size = PictureSizeOf(v.picture);
                text = QStringLiteral("%1 \u00D7 %2, %3 KB")
                           .arg(size.width())
                           .arg(size.height())
                           .arg((v.picture.size() + 1023) / 1024);
                stored = QStringLiteral("1");
                break;
            }
            case db::FieldKind::Date:
                // Dates arrive as ISO literals and are shown in the user's notation.
                text = db::formatUserDate(QDate::fromString(v.literal, Qt::ISODate));
                break;
            default:
                if (const auto why = outOfRange(m_preview.m_limits, v.position, v.literal))
                    row.reasons.insert(column, *why);
                text = shownNumber(m_preview.m_limits, v.position, v.literal);
                // A non-empty text next to a number literal is file text that was not read as a
                // number.
                if (!v.text.isEmpty() && column >= 0)
                    row.warnings.insert(column, unreadReason(v.position, v.text, text));
            }
            // Every value is reported to the matcher under the record's id, including positions
            // without a column.
            m_matcher.written(id, v.position, stored);
            if (column >= 0)
                row.cells[column] = text;
        }
        if (plan.bottle)
            m_matcher.wroteBottle(id, *plan.bottle);
        if (!row.reasons.isEmpty()) {
            const int column = row.reasons.constBegin().key();
            m_preview.fail(w.line, fieldName(m_preview.m_positions[column]),
                           row.reasons.constBegin().value());
            row.action = QStringLiteral("Fails");
        } else {
            // Warnings count only when the record does not fail.
            sum.unreadNumbers += row.warnings.size();
        }
        m_preview.addRow(std::move(row));
        return true;
    }

private:
    ImportPreview &m_preview;
    const XmlImportModes m_modes;
    QFile m_file;
    DuplicateChoice m_duplicates;
    XmlRecordMatcher m_matcher;
    std::unique_ptr<XmlWhiskyReader> m_reader;
    qint32 m_nextId = 0;
    QHash<qint32, qint64> m_createdAt; // line of each record the file makes
};

// Size and modification time are taken before reading starts, so fileChanged() compares with the
// file as it was read. The column limits are read once, for every record.
ImportPreview::ImportPreview(db::CatalogueSession &s, const QString &path, QObject *parent)
    : QAbstractTableModel(parent), m_session(s), m_path(path),
      m_checks(s.CatalogueDb, db::Transaction::Kind::Read), m_limits(db::ReadColumnLimits(s)),
      m_lists(std::make_unique<Lists>(s))
{
    const QFileInfo info(path);
    m_size = info.size();
    m_modified = info.lastModified();
}

ImportPreview::ImportPreview(db::CatalogueSession &s, const CsvSettings &settings,
                             const QString &path, DuplicateChoice duplicates, QObject *parent)
    : ImportPreview(s, path, parent)
{
    // If the file cannot be opened, m_reader stays null, and the first step() ends the preview
    // with this failure.
    try {
        m_reader = std::make_unique<CsvPreviewReader>(*this, settings, path, duplicates);
    } catch (const std::exception &e) {
        fail(0, QString(), QString::fromUtf8(e.what()));
    }
}

ImportPreview::ImportPreview(db::CatalogueSession &s, const XmlImportModes &modes,
                             const QString &path, DuplicateChoice duplicates, QObject *parent)
    : ImportPreview(s, path, parent)
{
    try {
        m_reader = std::make_unique<XmlPreviewReader>(*this, modes, path, duplicates);
    } catch (const std::exception &e) {
        fail(0, QString(), QString::fromUtf8(e.what()));
    }
}

ImportPreview::~ImportPreview()
{
    // The reader goes first because the CSV reader's date query runs on m_checks, which is rolled
    // back next.
    m_reader.reset();
    m_checks.rollbackQuietly();
}

void ImportPreview::fail(qint64 line, const QString &where, const QString &why)
{
    ++m_summary.failing;
    if (!m_summary.firstFailure.isEmpty())
        return;
    m_summary.firstFailure =
        line > 0 ? QStringLiteral("Line %1, %2: %3").arg(QLocale().toString(line), where, why)
                 : why;
}

void ImportPreview::addRow(PreviewRow row)
{
    // Rows past TableRows are dropped; their counts are already in the summary.
    if (m_rows.size() >= TableRows)
        return;
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

bool ImportPreview::step(qint64 budgetMs)
{
    if (m_summary.finished)
        return false;
    QElapsedTimer timer;
    timer.start();
    try {
        // The clock is checked after each record, so every call reads at least one record and may
        // run over the budget by one record's time.
        while (m_reader && m_reader->next())
            if (timer.elapsed() >= budgetMs) {
                emit summaryChanged();
                return true;
            }
    } catch (const std::exception &e) {
        // The import would stop at the same place: the file is refused as a whole.
        fail(0, QString(), QString::fromUtf8(e.what()));
        // The unread remainder counts as a single entry under this reason.
        ++m_summary.skippedBecause[QStringLiteral("the rest of the file, which cannot be read")];
    }
    // Also reached at once when m_reader is null, for example after a constructor failure.
    m_summary.finished = true;
    m_reader.reset();
    emit summaryChanged();
    return false;
}

bool ImportPreview::fileChanged() const
{
    const QFileInfo info(m_path);
    return info.size() != m_size || info.lastModified() != m_modified;
}

int ImportPreview::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreview::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FirstFieldColumn + int(m_positions.size());
}

QVariant ImportPreview::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const PreviewRow &row = m_rows[size_t(index.row())];
    // Negative for the line and action columns, which have no reasons or warnings.
    const int field = index.column() - FirstFieldColumn;
    const QString reason = field >= 0 ? row.reasons.value(field) : QString();
    const QString warning = field >= 0 ? row.warnings.value(field) : QString();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == LineColumn)
            return row.line;
        if (index.column() == ActionColumn)
            return row.action;
        // QStringList::value gives an empty string for a field column the row has no cell for.
        return row.cells.value(field);
    case Qt::ToolTipRole:
        // A reason takes precedence over a warning in the tooltip.
        return !reason.isEmpty() ? QVariant(reason) : warning.isEmpty() ? QVariant() : warning;
    case ReasonRole: return reason.isEmpty() ? QVariant() : QVariant(reason);
    case WarningRole: return warning.isEmpty() ? QVariant() : QVariant(warning);
    case Qt::ForegroundRole:
        // Besides a failing cell, the action column of a failed record is red.
        if (!reason.isEmpty() || (index.column() == ActionColumn && row.action == u"Fails"))
            return QColor(Qt::red);
        return warning.isEmpty() ? QVariant() : QVariant(QColor(0x9a, 0x5b, 0x00));
    case Qt::BackgroundRole:
        // Stored, but not as the file says: a warning, not a refusal.
        return warning.isEmpty() || !reason.isEmpty() ? QVariant()
                                                      : QVariant(QColor(0xff, 0xf1, 0xb8));
    default: return {};
    }
}

QVariant ImportPreview::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == LineColumn)
        return QStringLiteral("Line");
    if (section == ActionColumn)
        return QStringLiteral("Import");
    return fieldName(m_positions.value(section - FirstFieldColumn));
}

QString PreviewSummaryText(const PreviewSummary &s, DuplicateChoice duplicates)
{
    const QLocale locale;
    QStringList lines;
    lines << QStringLiteral("Records read: %1%2")
                 .arg(locale.toString(s.read), s.finished ? QString() : QStringLiteral(" so far"));
    lines << QStringLiteral("New records: %1").arg(locale.toString(s.tally.created));
    if (s.tally.merged > 0)
        lines << QStringLiteral("Records merged: %1").arg(locale.toString(s.tally.merged));
    if (s.tally.matchedExisting > 0) {
        // The wording follows the duplicate choice the preview was made with.
        const QString fate = duplicates == DuplicateChoice::Skip    ? QStringLiteral("skipped")
                             : duplicates == DuplicateChoice::Merge ? QStringLiteral("merged")
                                                                    : QStringLiteral("added again");
        lines << QStringLiteral("Already in the catalogue: %1 (%2)")
                     .arg(locale.toString(s.tally.matchedExisting), fate);
    }
    if (const QString lists = NewLookupsText(s.tally.newLookups); !lists.isEmpty())
        lines << QStringLiteral("List values added: %1").arg(lists);
    // QMap iterates in key order, so the reasons appear sorted by their text.
    for (auto it = s.skippedBecause.constBegin(); it != s.skippedBecause.constEnd(); ++it)
        lines << QStringLiteral("Passed over: %1 %2").arg(locale.toString(it.value()), it.key());
    if (s.unreadNumbers > 0)
        lines << QStringLiteral("Values that are not numbers, stored as 0 (a volume as %1): %2")
                     .arg(locale.toString(0.7), locale.toString(s.unreadNumbers));
    if (s.cutShort > 0)
        lines << QStringLiteral("Lines with a value after their last delimiter, which is not read "
                                "(every value ends with the delimiter): %1, the first is line %2")
                     .arg(locale.toString(s.cutShort), locale.toString(s.firstCutShort));
    if (s.failing > 0)
        lines << QStringLiteral("The import would stop at the first of %1 record(s) it refuses "
                                "and write nothing. %2")
                     .arg(locale.toString(s.failing), s.firstFailure);
    return lines.join(u'\n');
}

} // namespace exchange
