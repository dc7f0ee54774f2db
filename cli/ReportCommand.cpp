/*
 * Turns the report subcommand's options into report settings and view choices, reads the matching
 * records from a catalogue opened for reading, and writes them as a PDF. Bad option values raise
 * CliExit before the catalogue is opened. The records are read in full first; then they go to the
 * PDF writer together with a picture loader on the same database.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <CatalogueField.h>
#include <ReportData.h>
#include <ReportPdf.h>
#include <ReportPictures.h>

#include <QDate>

namespace cli {

namespace {

// The match ignores case, so "Cards" or "INVENTORY" are accepted; any other text ends the command
// with a failure naming the value.
report::ReportLayout layoutArgument(const QString &value)
{
    if (value.compare(QLatin1String("inventory"), Qt::CaseInsensitive) == 0)
        return report::ReportLayout::Inventory;
    if (value.compare(QLatin1String("cards"), Qt::CaseInsensitive) == 0)
        return report::ReportLayout::Cards;
    throw CliExit{ExitFailure,
                  QStringLiteral("--layout: \"%1\" is neither inventory nor cards").arg(value)};
}

} // namespace

int runReport(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("layout"),
         QStringLiteral("inventory (a line per record, the default) or cards (a card per record "
                        "with its picture and notes)."),
         QStringLiteral("LAYOUT")},
        {QStringLiteral("thumbnails"), QStringLiteral("Inventory lines show the picture small.")},
        {QStringLiteral("find"),
         QStringLiteral("Reports the records whose search field matches TEXT, as the find box "
                        "does."),
         QStringLiteral("TEXT")},
        {QStringLiteral("field"),
         QStringLiteral("The field searched (name or number; default Name)."),
         QStringLiteral("NAME")},
        {QStringLiteral("group"),
         QStringLiteral("Groups by a lookup field (name or number), with a heading, count and "
                        "subtotal per group."),
         QStringLiteral("NAME")},
    });
    parseArguments(parser, arguments,
                   QStringLiteral("Writes the records the window shows for a search as a PDF "
                                  "report, with the totals on its last page. Never changes the "
                                  "catalogue."),
                   {QStringLiteral("CATALOGUE"), QStringLiteral("FILE.pdf")});
    const QString path = parser.positionalArguments().at(0);
    const QString target = parser.positionalArguments().at(1);

    // The options keep their own layout unless --layout is given, while --thumbnails is always
    // assigned and is false when the option is absent.
    report::ReportOptions options;
    if (parser.isSet(QStringLiteral("layout")))
        options.layout = layoutArgument(parser.value(QStringLiteral("layout")));
    options.thumbnails = parser.isSet(QStringLiteral("thumbnails"));
    ViewChoices choices;
    choices.findText = parser.value(QStringLiteral("find"));
    if (parser.isSet(QStringLiteral("field")))
        choices.SearchField =
            fieldArgument(parser.value(QStringLiteral("field")), QStringLiteral("field"));
    if (parser.isSet(QStringLiteral("group"))) {
        choices.GroupField =
            fieldArgument(parser.value(QStringLiteral("group")), QStringLiteral("group"));
        // A field that sanitizeGroupField changes counts as not being a lookup field, so only a
        // field it returns unchanged may group the report.
        if (sanitizeGroupField(choices.GroupField) != choices.GroupField)
            throw CliExit{ExitFailure, QStringLiteral("--group: \"%1\" is not a lookup field")
                                           .arg(parser.value(QStringLiteral("group")))};
    }

    OpenCatalogue c = openCatalogue(path, Access::Read);
    const auto progress = terminalProgress();
    report::ReportData data;
    data.title = report::CatalogueTitle(path);
    data.date = QDate::currentDate();
    // The last flag is true only for the cards layout. A false return ends the command with the
    // failure code and no message of its own here.
    if (!report::ReadReportData(c.session->CatalogueDb, choices,
                                options.layout == report::ReportLayout::Cards, progress.get(),
                                data))
        return ExitFailure;
    report::PictureReader pictures(c.session->CatalogueDb);
    try {
        // Errors from the PDF writer become CliExit, the same failure the option checks above
        // throw, and keep the writer's message.
        report::WriteReportPdf(target, data, options, pictures.loader(), progress.get());
    } catch (const report::ReportError &e) {
        throw CliExit{ExitFailure, QString::fromStdString(e.what())};
    }
    return ExitSuccess;
}

} // namespace cli
