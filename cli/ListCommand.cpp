/*
 * Implements the list subcommand. It turns --find, --field, --sort and --descending into
 * ViewChoices and runs the catalogue query built from them on a read-only session. Each row is
 * collected either as a JSON object of every field or as text cells of a few columns. All rows are
 * buffered, and the query is closed and its transaction rolled back before any output starts. Text
 * output is a table whose column widths come from the widest cell or header.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueField.h>
#include <FieldTable.h>
#include <QueryBuilder.h>
#include <UserLocale.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace cli {

namespace {

using db::Field;

// The columns of the text form, in order.
constexpr Field TextColumns[] = {Field::Name,   Field::Distillery, Field::Age,   Field::Strength,
                                 Field::Volume, Field::Price,      Field::Rating};

// JSON names: the exchange file's element, or the result column of a computed field.
QString jsonKey(const db::FieldInfo &info)
{
    // A null xmlElement selects resultColumn, so each key is one of the two C strings, read as
    // Latin-1.
    return QLatin1String(info.xmlElement ? info.xmlElement : info.resultColumn);
}

QJsonValue jsonValue(const db::Query &q, int column, db::FieldKind kind)
{
    // NULL becomes JSON null for every kind, so a missing value is told apart from 0 or an empty
    // text.
    if (q.isNull(column))
        return QJsonValue::Null;
    switch (kind) {
    case db::FieldKind::Number: return q.asInteger(column);
    case db::FieldKind::Decimal:
    case db::FieldKind::Computed: return q.asDouble(column);
    case db::FieldKind::Date: return q.asDate(column).toString(Qt::ISODate);
    // Flags are stored as integers; any non-zero value is true.
    case db::FieldKind::Flag: return q.asInteger(column) != 0;
    default: return q.asString(column);
    }
}

QString textValue(const db::Query &q, int column, db::FieldKind kind)
{
    // An empty cell for NULL keeps the columns aligned. Decimal and computed values go through
    // formatShortest with '.' as the separator; other kinds use the query's string form.
    if (q.isNull(column))
        return {};
    switch (kind) {
    case db::FieldKind::Decimal:
    case db::FieldKind::Computed: return db::formatShortest(q.asDouble(column), u'.');
    case db::FieldKind::Date: return q.asDate(column).toString(Qt::ISODate);
    default: return q.asString(column);
    }
}

ViewChoices choicesOf(const QCommandLineParser &parser)
{
    ViewChoices c;
    // parser.value returns an empty string when --find is absent.
    c.findText = parser.value(QStringLiteral("find"));
    if (parser.isSet(QStringLiteral("field")))
        c.SearchField =
            fieldArgument(parser.value(QStringLiteral("field")), QStringLiteral("field"));
    if (parser.isSet(QStringLiteral("sort"))) {
        c.SortField = fieldArgument(parser.value(QStringLiteral("sort")), QStringLiteral("sort"));
        // The test is whether sanitizeSortField changes the field. A field it would replace is
        // refused with exit code 1, quoting the value as given.
        if (sanitizeSortField(c.SortField) != c.SortField)
            throw CliExit{ExitFailure,
                          QStringLiteral("--sort: the catalogue cannot be sorted by \"%1\"")
                              .arg(parser.value(QStringLiteral("sort")))};
    }
    c.sortDescending = parser.isSet(QStringLiteral("descending"));
    return c;
}

} // namespace

int runList(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("find"),
         QStringLiteral("Shows the records whose search field matches TEXT, as the find box does."),
         QStringLiteral("TEXT")},
        {QStringLiteral("field"),
         QStringLiteral("The field searched (name or number; default Name)."),
         QStringLiteral("NAME")},
        {QStringLiteral("sort"), QStringLiteral("The field sorted by (default Name)."),
         QStringLiteral("NAME")},
        {QStringLiteral("descending"), QStringLiteral("Sorts in descending order.")},
        {QStringLiteral("json"), QStringLiteral("Writes every field of each record as JSON.")},
    });
    parseArguments(
        parser, arguments,
        QStringLiteral("Lists the records the window shows for a search, in its order. Never "
                       "changes the file."),
        {QStringLiteral("CATALOGUE")});
    const QString path = parser.positionalArguments().at(0);
    // The choices are checked before the catalogue is opened, so a bad --field or --sort fails
    // without touching the file.
    const ViewChoices choices = choicesOf(parser);
    OpenCatalogue c = openCatalogue(path, Access::Read);
    // The session's export query and its transaction carry the read; both are ended once every row
    // is collected.
    db::Query &q = c.session->ExportQuery;
    q.setSql(BuildCatalogueQuery(choices, -1, false, -1));
    q.open();

    const bool json = parser.isSet(QStringLiteral("json"));
    // Text: a few columns. JSON: the 24 fields, then the two flags.
    std::vector<const db::FieldInfo *> infos;
    // Every catalogue field from 0 to FieldCount - 1, then the bookmark and wish record values,
    // with "id" added to each object below.
    if (json) {
        for (int f = 0; f < db::FieldCount; ++f)
            infos.push_back(&db::fieldInfo(Field(f)));
        infos.push_back(&db::recordValueInfo(db::BookmarkValue));
        infos.push_back(&db::recordValueInfo(db::WishValue));
    } else {
        for (Field f : TextColumns)
            infos.push_back(&db::fieldInfo(f));
    }
    const int count = int(infos.size());
    // Column positions, including the "wid" column that feeds each JSON "id", are resolved once
    // here, so the row loop indexes the query by position.
    const int wid = q.columnIndex(QStringLiteral("wid"));
    std::vector<int> columns;
    for (const db::FieldInfo *info : infos)
        columns.push_back(q.columnIndex(QLatin1String(info->resultColumn)));

    QJsonArray records;
    std::vector<QStringList> rows;
    // Rows are kept in memory because the text widths need every row before the first line can be
    // printed.
    for (; !q.eof(); q.next()) {
        if (json) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.asInteger(wid));
            for (int i = 0; i < count; ++i)
                o.insert(jsonKey(*infos[size_t(i)]),
                         jsonValue(q, columns[size_t(i)], infos[size_t(i)]->kind));
            records.append(o);
        } else {
            QStringList row;
            for (int i = 0; i < count; ++i)
                row << textValue(q, columns[size_t(i)], infos[size_t(i)]->kind);
            rows.push_back(row);
        }
    }
    q.close();
    // Rolling back ends the read transaction without committing anything.
    c.session->ExportTransaction.rollback();

    if (json) {
        // One indented JSON array of objects, one object per record, in query order.
        printOut(QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Indented)));
        return ExitSuccess;
    }
    QStringList header;
    for (const db::FieldInfo *info : infos)
        header << QLatin1String(info->displayName);
    std::vector<qsizetype> widths;
    // Each width starts at its header's length and grows to the longest cell. For example, a
    // 4-character header with cells "abc" and "abcdefgh" gives a width of 8.
    for (const QString &h : header)
        widths.push_back(h.size());
    for (const QStringList &row : rows)
        for (int i = 0; i < count; ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], row[i].size());
    const auto line = [&](const QStringList &cells) {
        QString out;
        for (int i = 0; i < count; ++i) {
            // Texts to the left, figures to the right.
            const bool text = db::isTextKind(infos[size_t(i)]->kind);
            out += text ? cells[i].leftJustified(widths[size_t(i)])
                        : cells[i].rightJustified(widths[size_t(i)]);
            // Two spaces separate columns; none follow the last one.
            if (i + 1 < count)
                out += QStringLiteral("  ");
        }
        // Trailing spaces from padding the last column or empty end cells are trimmed, so no line
        // ends in spaces.
        while (out.endsWith(u' '))
            out.chop(1);
        printOut(out + u'\n');
    };
    // The header goes through the same justification, so the headers of figure columns align right
    // over their numbers.
    line(header);
    for (const QStringList &row : rows)
        line(row);
    return ExitSuccess;
}

} // namespace cli
