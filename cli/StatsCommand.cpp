#include "CliSupport.h"
#include "Subcommands.h"

#include <UserLocale.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

struct Stats {
    qint64 records = 0;
    qint64 wished = 0;
    qint64 priced = 0;
    double priceSum = 0;
    qint64 rated = 0;
    double averageRating = 0;                             // of the rated records
    std::vector<std::pair<QString, qint64>> distilleries; // most records first; "" for none
};

// A price or rating of 0 is "not set": the record dialog stores 0 for an empty box.
const QString Totals = QStringLiteral(
    R"(SELECT COUNT(*), COUNT(CASE WHEN "wish" <> 0 THEN 1 END), COUNT(CASE WHEN "price" > 0 THEN 1 END), )"
    R"(SUM(CASE WHEN "price" > 0 THEN "price" END), COUNT(CASE WHEN "rating" > 0 THEN 1 END), )"
    R"(AVG(CASE WHEN "rating" > 0 THEN CAST("rating" AS DOUBLE PRECISION) END) FROM whisky)");
const QString PerDistillery = QStringLiteral(
    R"(SELECT DISTILLERIES."value", COUNT(*) FROM whisky LEFT OUTER JOIN DISTILLERIES )"
    R"(ON (DISTILLERIES."did" = WHISKY."distillery") GROUP BY 1 ORDER BY 2 DESC, 1)");

Stats readStats(db::CatalogueSession &s)
{
    Stats st;
    db::Query &q = s.ExportQuery;
    q.setSql(Totals);
    q.open();
    st.records = q.asInteger(0);
    st.wished = q.asInteger(1);
    st.priced = q.asInteger(2);
    st.priceSum = q.isNull(3) ? 0 : q.asDouble(3);
    st.rated = q.asInteger(4);
    st.averageRating = q.isNull(5) ? 0 : q.asDouble(5);
    q.close();
    q.setSql(PerDistillery);
    for (q.open(); !q.eof(); q.next())
        st.distilleries.emplace_back(q.isNull(0) ? QString() : q.asString(0), q.asInteger(1));
    q.close();
    s.ExportTransaction.rollback();
    return st;
}

QString number(double v) { return db::formatShortest(v, u'.'); }

} // namespace

int runStats(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"), QStringLiteral("Writes the figures as JSON.")});
    parseArguments(
        parser, arguments,
        QStringLiteral("Number of records, wish-list records, records with a price and their "
                       "sum, the average rating of rated records, and the records per "
                       "distillery. Never changes the file."),
        {QStringLiteral("CATALOGUE")});
    const QString path = parser.positionalArguments().at(0);
    OpenCatalogue c = openCatalogue(path, Access::Read);
    const Stats st = readStats(*c.session);

    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray distilleries;
        for (const auto &[name, n] : st.distilleries)
            distilleries.append(
                QJsonObject{{QStringLiteral("distillery"), name}, {QStringLiteral("records"), n}});
        const QJsonObject o{
            {QStringLiteral("records"), st.records},
            {QStringLiteral("wished"), st.wished},
            {QStringLiteral("priced"), st.priced},
            {QStringLiteral("priceSum"), st.priceSum},
            {QStringLiteral("rated"), st.rated},
            {QStringLiteral("averageRating"),
             st.rated ? QJsonValue(st.averageRating) : QJsonValue::Null},
            {QStringLiteral("distilleries"), distilleries},
        };
        printOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return ExitSuccess;
    }
    QString out;
    out += QStringLiteral("Records: %1\n").arg(st.records);
    out += QStringLiteral("Wish list: %1\n").arg(st.wished);
    out += QStringLiteral("With a price: %1, together %2\n")
               .arg(QString::number(st.priced), number(st.priceSum));
    out += QStringLiteral("Rated: %1, average rating %2\n")
               .arg(st.rated)
               .arg(st.rated ? number(st.averageRating) : QStringLiteral("-"));
    out += QStringLiteral("Per distillery:\n");
    for (const auto &[name, n] : st.distilleries)
        out += QStringLiteral("  %1  %2\n")
                   .arg(n, 6)
                   .arg(name.isEmpty() ? QStringLiteral("(none)") : name);
    printOut(out);
    return ExitSuccess;
}

} // namespace cli
