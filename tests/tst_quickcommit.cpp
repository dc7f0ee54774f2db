// Quick edits are committed when they are made: a process killed with SIGKILL right after them
// leaves every one of them in the catalogue file.

#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "Bookmarks.h"
#include "QuickEdits.h"
#include "TreeCommands.h"

#include "Catalogue.h"
#include "CatalogueModel.h"
#include "WhiskyTree.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

const char ChildOption[] = "--quick-edits-then-wait";

// The child: opens the catalogue, makes one quick edit of each kind on record 1, says so and
// waits to be killed.
int RunQuickEditsThenWait(const QString &path)
{
    QLocale::setDefault(QLocale::c());
    db::CatalogueSession s;
    if (db::CreateOrOpenCatalogue(s, path, TestCatalogue::Version, TestCatalogue::credentials()) !=
        0)
        return 2;
    RecordTestHost host(s);
    WhiskyTree tree;
    tree.setCatalogueModel(&host.model);
    const QModelIndex record = host.model.indexOfRecord(1);
    tree.selectionModel()->setCurrentIndex(record, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    host.select({1}, 1);
    // The date first: its commit would take the other edits along.
    whenModal<QInputDialog>([](QInputDialog *box) {
        box->setTextValue(QStringLiteral("2021-06-30"));
        box->accept();
    });
    edit::TasteDateActExecute(host);
    edit::ChangeRating(s, tree, record, +1);
    edit::BookActExecute(s, tree);
    edit::WishActExecute(host);
    std::puts("edited");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

class TestQuickCommit : public QObject {
    Q_OBJECT
private slots:
    void quickEditsSurviveKill();
};

void TestQuickCommit::quickEditsSurviveKill()
{
    TestCatalogue c;
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "rating", "bookmark", "wish") VALUES(1, 'Kept', 80, 0, 0))"));
    c.session().CatalogueDb.disconnect(); // the embedded engine serves one process at a time

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Lock files of its own: an engine killed while it holds a shared lock would stall every
    // other process that uses the same lock folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString locks = c.folder() + QStringLiteral("/child-locks");
    QVERIFY(QDir().mkpath(locks));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), locks);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(ChildOption), c.path()});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    QByteArray said;
    while (!said.contains("edited") && child.state() == QProcess::Running) {
        if (!child.waitForReadyRead(60000))
            break;
        said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("edited"), "the child made no quick edits");
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(
        c.scalar(QStringLiteral(
            R"(SELECT "rating" || ' ' || "bookmark" || ' ' || "wish" || ' ' || "datetasted" FROM whisky WHERE "wid" = 1)")),
        QStringLiteral("81 -1 -1 2021-06-30"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0)
        return RunQuickEditsThenWait(QString::fromLocal8Bit(argv[2]));
    TestQuickCommit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quickcommit.moc"
