// The child of the kill test: does one piece of catalogue work and says on stdout what it has
// committed, line by line, until the test kills it.
#include "Catalogue.h"
#include "CatalogueModel.h"
#include "CatalogueNode.h"
#include "CatalogueSession.h"
#include "CsvImport.h"
#include "RecordWriter.h"
#include "TreeCommands.h"
#include "WhiskyTree.h"
#include "XmlImport.h"

#include <QApplication>
#include <cstdio>

namespace {

// Every create and open here uses these credentials, with an empty password.
const db::Credentials Credentials{QStringLiteral("SYSDBA"), QString()};
// Every create and open passes this same catalogue version number.
constexpr int Version = 1000007000;

void say(const QString &line)
{
    // Flushing after each line makes it reach the parent's pipe before a kill; without it the line
    // could still sit in the stdout buffer when the process dies.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool open(db::CatalogueSession &s, const QString &path)
{
    return db::OpenCatalogueFile(s, path, Version, Credentials) == 0;
}

// Adds records and edits each once; every line is said after its commit.
void edits(db::CatalogueSession &s)
{
    // The loop has no end: the process runs until the parent kills it.
    for (int i = 0;; ++i) {
        edit::RecordInput in;
        in[db::Field::Name] = QStringLiteral("Edit %1").arg(i);
        in[db::Field::Distillery] = QStringLiteral("Distillery %1").arg(i % 7);
        in[db::Field::Nose] = QStringLiteral("Nose %1\r\nsecond line").arg(i);
        const qint32 wid = edit::AddRecord(s, in);
        // Said only once AddRecord has returned, so every "added" line names a record that is
        // stored.
        say(QStringLiteral("added %1 %2").arg(wid).arg(in[db::Field::Name]));
        // stored describes the record as AddRecord wrote it, and UpdateRecord receives it as the
        // record's current state.
        CatalogueNodeData stored;
        stored.wid = wid;
        stored.name = in[db::Field::Name];
        stored.distillery = in[db::Field::Distillery];
        stored.nose = in[db::Field::Nose];
        stored.volume = 0.7;
        // The price is 10 + i, so the "updated" line carries the stored price; for i = 3 it says
        // 13.
        in[db::Field::Price] = QStringLiteral("%1").arg(10 + i);
        in[db::Field::Taste] = QStringLiteral("Taste %1").arg(i);
        edit::UpdateRecord(s, stored, in);
        say(QStringLiteral("updated %1 %2").arg(wid).arg(10 + i));
    }
}

// Rating keys on every record in turn, through the tree as the keypad uses them; the ratings are
// said once a refill has committed them.
void quickEdits(db::CatalogueSession &s)
{
    CatalogueModel model(s);
    WhiskyTree tree;
    tree.setCatalogueModel(&model);
    for (;;) {
        // Each pass refills the model and finishes loading before reading rowCount, so the rows
        // show the latest committed state.
        model.RefreshCatalogue();
        model.finishLoading();
        QStringList ratings;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            edit::ChangeRating(s, tree, index, +1);
            const CatalogueNodeData &node = model.nodeData(index);
            // The rating is read from the node right after its change, before the second refill.
            ratings << QStringLiteral("rated %1 %2").arg(node.wid).arg(node.rating);
        }
        model.RefreshCatalogue();
        model.finishLoading();
        for (const QString &line : ratings)
            say(line);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A mode and a catalogue path are required; anything less exits with 2.
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    db::CatalogueSession s;
    try {
        // create says "start" before and "done" after making or opening the catalogue, and it
        // exits 1 on a nonzero result.
        if (mode == u"create") {
            say(QStringLiteral("start"));
            if (db::CreateOrOpenCatalogue(s, args[2], Version, Credentials) != 0)
                return 1;
            say(QStringLiteral("done"));
            return 0;
        }
        // All other modes need the catalogue to open first; on failure they exit 1 without saying
        // "start".
        if (!open(s, args[2]))
            return 1;
        say(QStringLiteral("start"));
        if (mode == u"csv") {
            exchange::CsvSettings settings{{0, 1, 16, 10}, u';', u'"', false};
            // "done" carries the number of records the import reports.
            say(QStringLiteral("done %1").arg(exchange::ImportCsv(s, settings, args[3]).records));
        } else if (mode == u"xml") {
            exchange::XmlImportModes modes;
            modes.fill(exchange::XmlImportMode::Overwrite);
            say(QStringLiteral("done %1").arg(exchange::ImportXmlFile(s, modes, args[3]).records));
        } else if (mode == u"edits") {
            edits(s);
        } else if (mode == u"quick") {
            quickEdits(s);
        } else {
            return 2;
        }
    } catch (const std::exception &e) {
        // Any std::exception thrown while working becomes an "error" line and exit code 1.
        say(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}
