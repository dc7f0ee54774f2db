#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "RecordCommands.h"
#include "RecordDlg.h"

#include <Catalogue.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using edit::TRecordDlg;

// Two clients of one catalogue (two attachments of the engine): an edit whose record the other
// client changed while the dialog was open.
class TestRecordConflict : public QObject {
    Q_OBJECT
private slots:
    void editMeetsOthersChange_data();
    void editMeetsOthersChange();
};

void TestRecordConflict::editMeetsOthersChange_data()
{
    QTest::addColumn<bool>("sendAgain");
    QTest::addColumn<QString>("stored");
    QTest::newRow("dialog cancelled after the note") << false << "theirs";
    QTest::newRow("sent again after the note") << true << "mine";
}

// The write is refused with the plain note, never stored over their change; the view is
// refreshed; the dialog comes back with what was typed; sent again, only what the user changed
// is written, so their other change stays.
void TestRecordConflict::editMeetsOthersChange()
{
    QFETCH(bool, sendAgain);
    QFETCH(QString, stored);
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES(1, 'first', 10))"));
    db::CatalogueSession other;
    QCOMPARE(db::OpenCatalogueFile(other, c.path(), TestCatalogue::Version,
                                   TestCatalogue::credentials()),
             0);
    RecordTestHost host(c.session());
    host.select({1}, 1);
    const int refreshes = host.refreshes;

    QString note;
    QString reopenedName;
    whenModal<TRecordDlg>([&](TRecordDlg *dlg) {
        other.MainQuery.setSql(
            QStringLiteral(R"(UPDATE whisky SET "name" = 'theirs', "age" = 12 WHERE "wid" = 1)"));
        other.MainQuery.execute();
        other.MainTransaction.commit();
        dlg->NameEdit->setText(QStringLiteral("mine"));
        whenModal<QMessageBox>([&](QMessageBox *box) {
            note = box->text();
            box->accept();
            whenModal<TRecordDlg>([&](TRecordDlg *again) {
                reopenedName = again->NameEdit->text();
                (sendAgain ? again->OKBtn : again->CancelBtn)->click();
            });
        });
        dlg->OKBtn->click();
    });
    edit::EditActExecute(host);

    QCOMPARE(note, edit::UpdateConflictText);
    QCOMPARE(reopenedName, QStringLiteral("mine"));
    QVERIFY(host.refreshes > refreshes);
    c.session().MainTransaction.commit();
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = 1)")), stored);
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "age" FROM whisky WHERE "wid" = 1)")),
             QStringLiteral("12"));
}

QTEST_MAIN(TestRecordConflict)
#include "tst_recordconflict.moc"
