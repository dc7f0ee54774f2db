/*
 * Exercises the add, edit and delete record commands against a fresh test catalogue. The record
 * dialog, message boxes and picture loads are answered ahead of time with whenModal and ifModal.
 * Helpers read single columns back, count UPDATEs through triggers and look up ids in the value
 * tables, so each test can compare what the dialog was given with what reached the catalogue.
 * Failure tests make the engine refuse a value through a trigger or a check constraint, then
 * expect a note, a reopened dialog and an untouched catalogue. Group rows of a grouped view must
 * open nothing and delete nothing.
 */
#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "PictureView.h"
#include "RecordCommands.h"
#include "RecordDlg.h"
#include "RecordWriter.h"

#include "DataAccess.h"
#include "DbError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

using edit::TRecordDlg;

namespace {

// Writes a 16×12 image of one colour in the given format and returns the file's bytes. A test can
// then compare stored picture data with exactly what is on disk. A failed save aborts the whole
// run.
QByteArray writePicture(const QString &path, QColor colour, const char *format)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Answers the next record dialog: `fill` changes its controls, then OK (or Cancel).
void answerRecordDialog(std::function<void(TRecordDlg *)> fill, bool ok = true)
{
    // fill runs before the button click. A QVERIFY failing inside fill returns only from fill, so
    // the dialog is still closed and the command does not hang.
    whenModal<TRecordDlg>([fill = std::move(fill), ok](TRecordDlg *dlg) {
        fill(dlg);
        (ok ? dlg->OKBtn : dlg->CancelBtn)->click();
    });
}

// Counts every UPDATE that reaches whisky and images, so a test can see what was sent.
void logUpdates(TestCatalogue &c)
{
    // The triggers add one log row for each updated row, so the counts are rows updated rather
    // than statements.
    c.exec(QStringLiteral("CREATE TABLE upd_log (tbl VARCHAR(10))"));
    c.exec(QStringLiteral("CREATE TRIGGER log_whisky FOR WHISKY AFTER UPDATE AS BEGIN "
                          "INSERT INTO upd_log VALUES('whisky'); END"));
    c.exec(QStringLiteral("CREATE TRIGGER log_images FOR IMAGES AFTER UPDATE AS BEGIN "
                          "INSERT INTO upd_log VALUES('images'); END"));
}

// Returns the count as text, such as "0" or "1", for comparison with a string literal.
QString updates(TestCatalogue &c, const char *table)
{
    return c.scalar(
        QStringLiteral("SELECT COUNT(*) FROM upd_log WHERE tbl = '%1'").arg(QLatin1String(table)));
}

QString column(TestCatalogue &c, qint32 wid, const QString &expression)
{
    // expression is inserted into the query unchanged. Callers therefore pass quoted column names,
    // or whole expressions such as a CAST or a concatenation.
    return c.scalar(
        QStringLiteral(R"(SELECT %1 FROM whisky WHERE "wid" = %2)").arg(expression).arg(wid));
}

qint32 lookupId(TestCatalogue &c, const char *table, const char *key, const QString &value)
{
    const QString id = c.scalar(QStringLiteral(R"(SELECT "%1" FROM %2 WHERE "value" = '%3')")
                                    .arg(QLatin1String(key), QLatin1String(table), value));
    // Returns -1 when no row holds that value. Tests use this to show that a typed lookup value
    // never reached its table.
    return id.isEmpty() ? -1 : id.toInt();
}

// What a failed write showed: its note, then the reopened dialog (which is cancelled) with the
// name box as it came back and the control that had the focus.
struct WriteFailureSeen {
    // Text of the message box that reports the failed write.
    QString note;
    // Name box text in the reopened dialog, which shows whether the typed input survived the
    // failure.
    QString reopenedName;
    // Nose note text in the reopened dialog.
    QString reopenedNose;
    // objectName of the control holding the focus, compared with the name of the box whose value
    // was refused.
    QString focused;
};
using WriteFailure = std::shared_ptr<WriteFailureSeen>;

WriteFailure closeWriteFailure()
{
    // A shared pointer is used because the handlers fill the struct later, while the command runs,
    // after this function has returned.
    auto seen = std::make_shared<WriteFailureSeen>();
    whenModal<QMessageBox>([seen](QMessageBox *box) {
        seen->note = box->text();
        box->accept();
        // Armed from inside the first handler, so it catches the dialog reopened after the note
        // rather than the first dialog.
        whenModal<TRecordDlg>([seen](TRecordDlg *dlg) {
            seen->reopenedName = dlg->NameEdit->text();
            seen->reopenedNose = dlg->NoseMemo->toPlainText();
            if (QWidget *focus = dlg->focusWidget())
                seen->focused = focus->objectName();
            // Rejecting the reopened dialog ends the command. The test then sees what a cancel
            // after a failure leaves behind.
            dlg->reject();
        });
    });
    return seen;
}

} // namespace

class TestRecordCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void addWritesEveryPart();
    void addConvertsNumbers_data();
    void addConvertsNumbers();
    void addCancelledWritesNothing();
    void addFailingPartWayLeavesNothing();
    void insertStatementText();
    void editUnchangedSendsNoUpdate_data();
    void editUnchangedSendsNoUpdate();
    void editPriceShownRounded_data();
    void editPriceShownRounded();
    void editClearsLookupAndNote();
    void editAgeFromYears();
    void editPicture_data();
    void editPicture();
    void editFailingPartWayLeavesNothing();
    void writeFailureNamesTheInput_data();
    void writeFailureNamesTheInput();
    void notAPictureKeepsTheStoredOne();
    void editOnGroupRowOpensNothing();
    void deleteAsksOnce_data();
    void deleteAsksOnce();
    void deleteLeavesGroupRowsAlone();
};

// QtTest runs init before each test function. Every test therefore starts in the C locale, even
// after rows that switch to German.
void TestRecordCommands::init() { QLocale::setDefault(QLocale::c()); }

// One add with every kind of input: text with a quote mark and non-ASCII characters, a new
// distillery and colour, numbers, notes with mixed line ends, a picture file and a web search
// started from the dialog.
void TestRecordCommands::addWritesEveryPart()
{
    TestCatalogue c;
    // An existing record lets the test find the new one by wid and check that the total rises to
    // 2.
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1000, 'Old'))"));
    RecordTestHost host(c.session());
    host.names = {QStringLiteral("Shop")};
    const QByteArray png =
        writePicture(c.folder() + QStringLiteral("/bottle.png"), Qt::blue, "PNG");
    // The note has a bare line feed and a bare carriage return, and both come back as CRLF in the
    // stored text.
    const QString nose = QStringLiteral("Torf, Rauch – crème brûlée\nÆrø ✓ 日本\rEnde");
    const int distilleries = c.scalar(QStringLiteral("SELECT COUNT(*) FROM distilleries")).toInt();

    QString webSearch;
    answerRecordDialog([&](TRecordDlg *dlg) {
        dlg->NameEdit->setText(QStringLiteral("Glen O'Neu"));
        dlg->DistCombo->setEditText(QStringLiteral("Neue Brennerei"));
        dlg->ColorCombo->setEditText(QStringLiteral("Bernstein"));
        dlg->AgeEdit->setText(QStringLiteral("12"));
        dlg->StrengthEdit->setText(QStringLiteral("46.3"));
        dlg->RatingEdit->setText(QStringLiteral("85"));
        dlg->NoseMemo->setPlainText(nose);
        dlg->URLMemo->setPlainText(QStringLiteral("https://a.example\nhttps://b.example"));
        dlg->WishCheck->setChecked(true);
        QVERIFY(dlg->loadPictureFile(c.folder() + QStringLiteral("/bottle.png")));
        // Triggering the first web search action records a search on the host, checked below as
        // name|distillery|0.
        dlg->WebPopup2->actions().value(0)->trigger();
    });
    edit::AddActExecute(host);
    QCOMPARE(host.searches, QStringList{QStringLiteral("Glen O'Neu|Neue Brennerei|0")});

    const qint32 wid =
        c.scalar(QStringLiteral(R"(SELECT "wid" FROM whisky WHERE "wid" <> 1000)")).toInt();
    QVERIFY(wid > 0);
    QCOMPARE(column(c, wid, QStringLiteral(R"("name")")), QStringLiteral("Glen O'Neu"));
    QCOMPARE(column(c, wid, QStringLiteral(R"("age")")), QStringLiteral("12"));
    QCOMPARE(column(c, wid, QStringLiteral(R"("strength")")).toDouble(), 46.3);
    // Volume was left empty, yet 0.7 is stored.
    QCOMPARE(column(c, wid, QStringLiteral(R"("volume")")).toDouble(), 0.7);
    QCOMPARE(column(c, wid, QStringLiteral(R"("wish")")), QStringLiteral("-1"));
    // A new distillery text joined its list, and the record refers to that row.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM distilleries")).toInt(),
             distilleries + 1);
    QCOMPARE(column(c, wid, QStringLiteral(R"("distillery")")).toInt(),
             lookupId(c, "DISTILLERIES", "did", QStringLiteral("Neue Brennerei")));
    QCOMPARE(column(c, wid, QStringLiteral(R"("color")")).toInt(),
             lookupId(c, "COLORS", "clid", QStringLiteral("Bernstein")));
    // No category was given, so the column stays NULL and reads back empty.
    QVERIFY(column(c, wid, QStringLiteral(R"("cat")")).isEmpty());
    // Rated, so the trigger gave it a tasted date.
    QCOMPARE(column(c, wid, QStringLiteral(R"("datetasted")")).isEmpty(), false);
    QCOMPARE(column(c, wid, QStringLiteral(R"("nose")")),
             QStringLiteral("Torf, Rauch – crème brûlée\r\nÆrø ✓ 日本\r\nEnde"));
    QCOMPARE(column(c, wid, QStringLiteral(R"("url")")),
             QStringLiteral("https://a.example\r\nhttps://b.example"));
    QVERIFY(column(c, wid, QStringLiteral(R"("taste")")).isEmpty());
    // The picture is the file's own bytes.
    const QString img = column(c, wid, QStringLiteral(R"("img")"));
    QVERIFY(!img.isEmpty());
    auto &s = c.session();
    QCOMPARE(db::LoadPicture(s, img.toInt()), png);
    // The picture came from a file, and its transparent flag is stored as 0.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "transparent" FROM images)")), QStringLiteral("0"));

    // The view shows the new record, selected, and the status line the new total.
    QVERIFY(host.focused);
    QCOMPARE(host.focused->wid, wid);
    // The old record plus the new one gives 2.
    QCOMPARE(host.TotalCount, 2);
    QCOMPARE(host.status, QStringLiteral("Whisky in database 2"));
    // The next dialog offers the new distillery.
    TRecordDlg next(s);
    QVERIFY(next.DistCombo->findText(QStringLiteral("Neue Brennerei")) >= 0);
}

void TestRecordCommands::addConvertsNumbers_data()
{
    // Each row types age, strength, volume, price and rating under one locale. Empty boxes store
    // 0, except volume, which falls back to 0.7; a typed 0 volume also becomes 0.7. Both decimal
    // signs are accepted in either locale, and 1e2 is read as 100.
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QStringList>("typed");    // age, strength, volume, price, rating
    QTest::addColumn<QStringList>("expected"); // as stored
    QTest::newRow("plain") << false << QStringList{"12", "46", "", "", ""}
                           << QStringList{"12", "46", "0.7", "0", "0"};
    QTest::newRow("comma locale") << true << QStringList{"", "46,5", "0", "129,99", "85"}
                                  << QStringList{"0", "46.5", "0.7", "129.99", "85"};
    QTest::newRow("point in comma locale") << true << QStringList{"", "43.1", "1,5", "", ""}
                                           << QStringList{"0", "43.1", "1.5", "0", "0"};
    QTest::newRow("comma in point locale, exponent")
        << false << QStringList{"12", "46,5", "0,75", "1e2", "85"}
        << QStringList{"12", "46.5", "0.75", "100", "85"};
}

void TestRecordCommands::addConvertsNumbers()
{
    QFETCH(bool, comma);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    // The German locale stays in force until init resets it for the next test function.
    if (comma)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestCatalogue c;
    RecordTestHost host(c.session());
    answerRecordDialog([&typed](TRecordDlg *dlg) {
        dlg->NameEdit->setText(QStringLiteral("Numbers"));
        // The box order matches the typed and expected lists and the columns list below.
        const QList<QLineEdit *> boxes{dlg->AgeEdit, dlg->StrengthEdit, dlg->VolumeEdit,
                                       dlg->PriceEdit, dlg->RatingEdit};
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(typed[i]);
    });
    edit::AddActExecute(host);
    const QStringList columns{"age", "strength", "volume", "price", "rating"};
    for (int i = 0; i < columns.size(); ++i) {
        // The CAST gives the engine's text. It is compared as a double, so a form such as 46.50
        // still matches 46.5.
        const QString stored = c.scalar(
            QStringLiteral(R"(SELECT CAST("%1" AS VARCHAR(20)) FROM whisky)").arg(columns[i]));
        QCOMPARE(stored.toDouble(), expected[i].toDouble());
    }
}

// A cancelled add must leave no record, no new distillery row and no refresh of the view.
void TestRecordCommands::addCancelledWritesNothing()
{
    TestCatalogue c;
    RecordTestHost host(c.session());
    const int refreshes = host.refreshes;
    answerRecordDialog(
        [](TRecordDlg *dlg) {
            dlg->NameEdit->setText(QStringLiteral("Never"));
            dlg->DistCombo->setEditText(QStringLiteral("Nowhere"));
        },
        false);
    edit::AddActExecute(host);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
    QCOMPARE(lookupId(c, "DISTILLERIES", "did", QStringLiteral("Nowhere")), -1);
    QCOMPARE(host.refreshes, refreshes);
}

void TestRecordCommands::addFailingPartWayLeavesNothing()
{
    // The trigger refuses every insert into images, so the add fails at its picture step. All of
    // it must be undone, the new distillery included, and the transaction must be closed.
    TestCatalogue c;
    c.exec(QStringLiteral("CREATE EXCEPTION no_pictures 'pictures refused'"));
    c.exec(QStringLiteral("CREATE TRIGGER refuse_pictures FOR IMAGES BEFORE INSERT AS BEGIN "
                          "EXCEPTION no_pictures; END"));
    RecordTestHost host(c.session());
    const int refreshes = host.refreshes;
    const QString path = c.folder() + QStringLiteral("/p.png");
    writePicture(path, Qt::green, "PNG");
    answerRecordDialog([&path](TRecordDlg *dlg) {
        dlg->NameEdit->setText(QStringLiteral("Half"));
        dlg->DistCombo->setEditText(QStringLiteral("Half Distillery"));
        dlg->NoseMemo->setPlainText(QStringLiteral("note"));
        QVERIFY(dlg->loadPictureFile(path));
    });
    const WriteFailure failure = closeWriteFailure();
    edit::AddActExecute(host);
    // The note names the failing part after a line break, followed by the engine's message.
    QVERIFY2(failure->note.contains(QLatin1String("\nPicture: ")), qPrintable(failure->note));
    QVERIFY2(failure->note.contains(QLatin1String("pictures refused")), qPrintable(failure->note));
    QCOMPARE(failure->reopenedName, QStringLiteral("Half"));
    // No transaction is left open after the failure.
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
    QCOMPARE(lookupId(c, "DISTILLERIES", "did", QStringLiteral("Half Distillery")), -1);
    QCOMPARE(host.refreshes, refreshes);
    // The host's total still counts no record.
    QCOMPARE(host.TotalCount, 0);
}

// Checks the add's statement and values without a catalogue. The placeholders take the wid first,
// then the fields in statement order.
void TestRecordCommands::insertStatementText()
{
    edit::RecordInput in;
    in[db::Field::Name] = QStringLiteral("Glen X");
    in[db::Field::Age] = QStringLiteral("12");
    in[db::Field::Strength] = QStringLiteral("46");
    QCOMPARE(
        edit::InsertRecordSql(),
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distilled", "bottled") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"));
    const auto texts = [](const QVariantList &values) {
        QStringList out;
        for (const QVariant &v : values)
            out << v.toString();
        return out.join(QLatin1String(", "));
    };
    // Blank price and rating become 0, volume becomes 0.7, and wish and the two years become 0.
    // Wid 57 with three fields typed therefore yields all ten values.
    QCOMPARE(texts(edit::InsertRecordValues(57, in)),
             QStringLiteral("57, Glen X, 12, 46, 0, 0, 0.7, 0, 0, 0"));
    // The quote mark passes through unchanged as a bound value. A set wish becomes -1, and the
    // typed bottled year is passed on.
    in[db::Field::Name] = QStringLiteral("It's");
    in.wish = true;
    in[db::Field::Bottled] = QStringLiteral("2001");
    QCOMPARE(texts(edit::InsertRecordValues(1, in)),
             QStringLiteral("1, It's, 12, 46, 0, 0, 0.7, -1, 0, 2001"));
}

namespace {

// A record with every field, a note stored with bare line feeds and a picture whose transparent
// flag is set.
qint32 fullRecord(TestCatalogue &c, const QString &price)
{
    // Image 5 holds text rather than picture data. Only its transparent flag of -1 is used by the
    // callers.
    c.exec(QStringLiteral(
        R"(INSERT INTO images ("imgid", "transparent", "imgdata") VALUES(5, -1, 'not a picture'))"));
    c.exec(QStringLiteral(R"(INSERT INTO distilleries ("did", "value") VALUES(501, 'Dist A'))"));
    c.exec(QStringLiteral(R"(INSERT INTO locations ("lid", "value") VALUES(502, 'Shelf'))"));
    c.exec(QStringLiteral(R"(INSERT INTO colors ("clid", "value") VALUES(503, 'Gold'))"));
    c.exec(QStringLiteral(R"(INSERT INTO bottlers ("bid", "value") VALUES(504, 'Bottler B'))"));
    // ASCII_CHAR(10) joins the two nose lines with a bare line feed. An unchanged save of this
    // record must still count as no change. Doubled quote marks store the name O'Hara's.
    c.exec(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "age", "strength", "volume", "price", "rating", "distilled", "bottled", "wish", "distillery", "location", "color", "bottler", "img", "nose", "taste")
           VALUES(7, 'O''Hara''s', 12, 46.5, 0.75, %1, 85, 1990, 2002, -1, 501, 502, 503, 504, 5, 'line one' || ASCII_CHAR(10) || 'line two', 'plain'))")
            .arg(price));
    // Returns the wid used above, so callers need not repeat it.
    return 7;
}

} // namespace

void TestRecordCommands::editUnchangedSendsNoUpdate_data()
{
    // One row has a price with cents in each locale, and one has five digits before the point. In
    // every row, opening the dialog and pressing OK must send no UPDATE to whisky.
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("price");
    QTest::newRow("point locale") << false << "129.99";
    QTest::newRow("comma locale") << true << "129.99";
    QTest::newRow("price beyond four digits") << false << "12345";
}

void TestRecordCommands::editUnchangedSendsNoUpdate()
{
    QFETCH(bool, comma);
    QFETCH(QString, price);
    if (comma)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestCatalogue c;
    const qint32 wid = fullRecord(c, price);
    logUpdates(c);
    RecordTestHost host(c.session());
    host.select({wid}, wid);
    // The dialog is left as loaded, apart from checking that the stored -1 flag ticks the
    // transparency box.
    answerRecordDialog([](TRecordDlg *dlg) { QVERIFY(dlg->TransparentCheck->isChecked()); });
    edit::EditActExecute(host);
    QCOMPARE(updates(c, "whisky"), QStringLiteral("0"));
    // The picture's flag is written back as it was loaded.
    QCOMPARE(updates(c, "images"), QStringLiteral("1"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "transparent" FROM images)")), QStringLiteral("-1"));
    // The price read back equals the one inserted, so showing it and reading the unchanged box did
    // not alter it.
    QCOMPARE(column(c, wid, QStringLiteral(R"(CAST("price" AS VARCHAR(20)))")).toDouble(),
             price.toDouble());
    // The view was refreshed with the record selected again.
    QVERIFY(host.focused);
    QCOMPARE(host.focused->wid, wid);
}

void TestRecordCommands::editPriceShownRounded_data()
{
    // The dialog shows 129.99 as 130. Keeping or retyping that shown value keeps 129.99. Another
    // value is stored as typed, and a cleared box stores 0.
    QTest::addColumn<bool>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("kept") << false << "" << 129.99;
    QTest::newRow("typed as shown") << true << "130" << 129.99;
    QTest::newRow("typed another") << true << "131" << 131.0;
    QTest::newRow("cleared") << true << "" << 0.0;
}

void TestRecordCommands::editPriceShownRounded()
{
    QFETCH(bool, type);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    TestCatalogue c;
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "price") VALUES(3, 'Priced', 129.99))"));
    RecordTestHost host(c.session());
    host.select({3}, 3);
    QString shown;
    answerRecordDialog([&](TRecordDlg *dlg) {
        shown = dlg->PriceEdit->text();
        if (type)
            dlg->PriceEdit->setText(typed);
    });
    edit::EditActExecute(host);
    // Every row first sees the rounded price.
    QCOMPARE(shown, QStringLiteral("130"));
    QCOMPARE(column(c, 3, QStringLiteral(R"("price")")).toDouble(), stored);
}

void TestRecordCommands::editClearsLookupAndNote()
{
    // Clearing the distillery stores NULL, while clearing the nose stores an empty string rather
    // than NULL. A new location text is added to its table, and untouched fields keep their
    // values.
    TestCatalogue c;
    fullRecord(c, QStringLiteral("10"));
    RecordTestHost host(c.session());
    host.select({7}, 7);
    answerRecordDialog([](TRecordDlg *dlg) {
        QCOMPARE(dlg->DistCombo->currentText(), QStringLiteral("Dist A"));
        QCOMPARE(dlg->NoseMemo->toPlainText(), QStringLiteral("line one\nline two"));
        dlg->DistCombo->setEditText(QString());
        dlg->NoseMemo->clear();
        dlg->LocationCombo->setEditText(QStringLiteral("Cellar"));
    });
    edit::EditActExecute(host);
    QVERIFY(column(c, 7, QStringLiteral(R"("distillery")")).isEmpty());
    QCOMPARE(column(c, 7, QStringLiteral(R"(COALESCE(CHAR_LENGTH("nose"), -1))")),
             QStringLiteral("0"));
    QCOMPARE(column(c, 7, QStringLiteral(R"("location")")).toInt(),
             lookupId(c, "LOCATIONS", "lid", QStringLiteral("Cellar")));
    QCOMPARE(column(c, 7, QStringLiteral(R"("taste")")), QStringLiteral("plain"));
    QCOMPARE(column(c, 7, QStringLiteral(R"("color")")), QStringLiteral("503"));
}

void TestRecordCommands::editAgeFromYears()
{
    // With distilled 1990 and bottled 2008 the dialog shows age 18 (2008 − 1990) instead of the
    // stored 12. OK then stores 18.
    TestCatalogue c;
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "distilled", "bottled") VALUES(4, 'Aged', 12, 1990, 2008))"));
    RecordTestHost host(c.session());
    host.select({4}, 4);
    QString shown;
    answerRecordDialog([&shown](TRecordDlg *dlg) { shown = dlg->AgeEdit->text(); });
    edit::EditActExecute(host);
    QCOMPARE(shown, QStringLiteral("18"));
    QCOMPARE(column(c, 4, QStringLiteral(R"("age")")), QStringLiteral("18"));
}

void TestRecordCommands::editPicture_data()
{
    // action is a list of steps, separated by spaces and run in order inside the dialog. open
    // loads the new JPEG, remove clicks the delete button, and vanish deletes the loaded file
    // before OK.
    QTest::addColumn<bool>("hadPicture");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected"); // "old", "new" or "none"
    QTest::newRow("kept") << true << "keep"
                          << "old";
    QTest::newRow("replaced") << true << "open"
                              << "new";
    QTest::newRow("removed") << true << "remove"
                             << "none";
    QTest::newRow("opened, then removed") << true << "open remove"
                                          << "none";
    QTest::newRow("file vanished before OK") << true << "open vanish"
                                             << "old";
    QTest::newRow("first picture") << false << "open"
                                   << "new";
}

void TestRecordCommands::editPicture()
{
    QFETCH(bool, hadPicture);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    TestCatalogue c;
    const QByteArray oldBytes =
        writePicture(c.folder() + QStringLiteral("/old.png"), Qt::red, "PNG");
    const QString newPath = c.folder() + QStringLiteral("/new.jpg");
    const QByteArray newBytes = writePicture(newPath, Qt::yellow, "JPEG");
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(9, 'Pictured'))"));
    // img stays 0 when the record starts without a picture.
    qint32 img = 0;
    if (hadPicture) {
        auto &s = c.session();
        // The picture is stored and committed before the host opens, so the record starts with
        // one.
        img = db::StorePicture(s, oldBytes, false, -1);
        s.MainTransaction.commit();
        c.exec(QStringLiteral(R"(UPDATE whisky SET "img" = %1 WHERE "wid" = 9)").arg(img));
    }
    RecordTestHost host(c.session());
    host.select({9}, 9);
    bool shownOld = false;
    answerRecordDialog([&](TRecordDlg *dlg) {
        shownOld = dlg->hasPicture();
        for (const QString &step : action.split(u' ')) {
            if (step == u"open")
                QVERIFY(dlg->loadPictureFile(newPath));
            else if (step == u"remove")
                dlg->DelBtn->click();
            else if (step == u"vanish")
                QVERIFY(QFile::remove(newPath));
        }
    });
    edit::EditActExecute(host);
    QCOMPARE(shownOld, hadPicture);

    const QString stored = column(c, 9, QStringLiteral(R"("img")"));
    const QString rows = c.scalar(QStringLiteral("SELECT COUNT(*) FROM images"));
    // A removed picture clears img and deletes its images row.
    if (expected == u"none") {
        QVERIFY(stored.isEmpty());
        QCOMPARE(rows, QStringLiteral("0"));
        return;
    }
    // In every other case exactly one images row exists, so a replacement updates the row rather
    // than adding one.
    QCOMPARE(rows, QStringLiteral("1"));
    if (hadPicture)
        QCOMPARE(stored.toInt(), img); // replaced in place
    QCOMPARE(db::LoadPicture(c.session(), stored.toInt()),
             expected == u"new" ? newBytes : oldBytes);
}

void TestRecordCommands::editFailingPartWayLeavesNothing()
{
    // The trigger refuses updates of images, so the edit fails when it replaces the picture. The
    // new name, type and taste must all be undone.
    TestCatalogue c;
    fullRecord(c, QStringLiteral("10"));
    c.exec(QStringLiteral("CREATE EXCEPTION no_pictures 'pictures refused'"));
    c.exec(QStringLiteral("CREATE TRIGGER refuse_pictures FOR IMAGES BEFORE UPDATE AS BEGIN "
                          "EXCEPTION no_pictures; END"));
    const QString path = c.folder() + QStringLiteral("/p.png");
    writePicture(path, Qt::green, "PNG");
    RecordTestHost host(c.session());
    host.select({7}, 7);
    const int refreshes = host.refreshes;
    answerRecordDialog([&path](TRecordDlg *dlg) {
        dlg->NameEdit->setText(QStringLiteral("Renamed"));
        dlg->TypeCombo->setEditText(QStringLiteral("New Type"));
        dlg->TasteMemo->setPlainText(QStringLiteral("changed"));
        QVERIFY(dlg->loadPictureFile(path));
    });
    const WriteFailure failure = closeWriteFailure();
    edit::EditActExecute(host);
    QVERIFY2(failure->note.contains(QLatin1String("\nPicture: ")), qPrintable(failure->note));
    QVERIFY2(failure->note.contains(QLatin1String("pictures refused")), qPrintable(failure->note));
    QCOMPARE(failure->reopenedName, QStringLiteral("Renamed"));
    QCOMPARE(column(c, 7, QStringLiteral(R"("name")")), QStringLiteral("O'Hara's"));
    QCOMPARE(column(c, 7, QStringLiteral(R"("taste")")), QStringLiteral("plain"));
    QCOMPARE(lookupId(c, "TYPES", "tid", QStringLiteral("New Type")), -1);
    QCOMPARE(host.refreshes, refreshes + 1); // cancelled at last: shown as stored
}

void TestRecordCommands::writeFailureNamesTheInput_data()
{
    // Each row names a dialog box, a value typed into it and a refusal aimed at that value. The
    // note must carry the box's label, for example "Age: ", and the reopened dialog must put the
    // focus on that box.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("refusal"); // a statement that makes the catalogue refuse the value
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("add: a new distillery")
        << false
        << R"(CREATE TRIGGER refuse FOR DISTILLERIES BEFORE INSERT AS BEGIN EXCEPTION refused; END)"
        << "DistCombo"
        << "Nowhere"
        << "Distillery: ";
    QTest::newRow("add: a note")
        << false
        << R"(CREATE TRIGGER refuse FOR WHISKY BEFORE UPDATE AS BEGIN IF (NEW."taste" IS NOT NULL) THEN EXCEPTION refused; END)"
        << "TasteMemo"
        << "sweet"
        << "Taste: ";
    // A check constraint replaces the trigger here, so a refusal from a constraint must also be
    // named.
    QTest::newRow("edit: an age the catalogue does not take")
        << true << R"(ALTER TABLE whisky ADD CONSTRAINT refused_age CHECK ("age" < 100))"
        << "AgeEdit"
        << "150"
        << "Age: ";
    QTest::newRow("edit: a new bottler")
        << true
        << R"(CREATE TRIGGER refuse FOR BOTTLERS BEFORE INSERT AS BEGIN EXCEPTION refused; END)"
        << "BottlerCombo"
        << "Nobody"
        << "Bottler: ";
}

void TestRecordCommands::writeFailureNamesTheInput()
{
    QFETCH(bool, edit);
    QFETCH(QString, refusal);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES(7, 'Stored', 12))"));
    c.exec(QStringLiteral("CREATE EXCEPTION refused 'refused by the catalogue'"));
    c.exec(refusal);
    RecordTestHost host(c.session());
    host.select({7}, 7);
    // An edit keeps the stored name, so the failing statement writes only the box under test.
    const QString name = edit ? QStringLiteral("Stored") : QStringLiteral("Typed name");
    answerRecordDialog([&](TRecordDlg *dlg) {
        dlg->NameEdit->setText(name);
        dlg->NoseMemo->setPlainText(QStringLiteral("typed nose"));
        // findChild searches by objectName, so each box name in the data must match the control's
        // object name.
        QWidget *control = dlg->findChild<QWidget *>(box);
        QVERIFY(control);
        if (auto *e = qobject_cast<QLineEdit *>(control))
            e->setText(typed);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setEditText(typed);
        else
            qobject_cast<QPlainTextEdit *>(control)->setPlainText(typed);
    });
    const WriteFailure failure = closeWriteFailure();
    if (edit)
        edit::EditActExecute(host);
    else
        edit::AddActExecute(host);
    QVERIFY2(failure->note.contains(named), qPrintable(failure->note));
    QVERIFY2(failure->note.contains(QLatin1String("refused"), Qt::CaseInsensitive),
             qPrintable(failure->note));
    // Reopened with everything typed, on the box named.
    QCOMPARE(failure->reopenedName, name);
    QCOMPARE(failure->reopenedNose, QStringLiteral("typed nose"));
    // Focus lands on the box whose value was refused.
    QCOMPARE(failure->focused, box);
    // Cancelled then: nothing of it was stored.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("1"));
    QCOMPARE(column(c, 7, QStringLiteral(R"("name" || ' ' || "age")")),
             QStringLiteral("Stored 12"));
}

// Loading a file that is not an image is refused with a note naming the file. The picture already
// stored stays shown and stays stored.
void TestRecordCommands::notAPictureKeepsTheStoredOne()
{
    TestCatalogue c;
    const QByteArray jpeg = writePicture(c.folder() + QStringLiteral("/good.jpg"), Qt::red, "JPEG");
    const QString junk = c.folder() + QStringLiteral("/notes.png");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("tasting notes, not a picture");
    f.close();
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(9, 'Pictured'))"));
    auto &s = c.session();
    const qint32 img = db::StorePicture(s, jpeg, false, -1);
    s.MainTransaction.commit();
    c.exec(QStringLiteral(R"(UPDATE whisky SET "img" = %1 WHERE "wid" = 9)").arg(img));
    RecordTestHost host(c.session());
    host.select({9}, 9);
    QString refusal;
    answerRecordDialog([&](TRecordDlg *dlg) {
        // Armed inside the dialog handler, so it answers the refusal raised by loadPictureFile in
        // the same dialog.
        whenModal<QMessageBox>([&refusal](QMessageBox *box) {
            refusal = box->text();
            box->accept();
        });
        QVERIFY(!dlg->loadPictureFile(junk));
        QVERIFY(dlg->hasPicture()); // the stored picture is still shown
    });
    edit::EditActExecute(host);
    QVERIFY2(refusal.contains(junk), qPrintable(refusal));
    QCOMPARE(column(c, 9, QStringLiteral(R"("img")")).toInt(), img);
    QCOMPARE(db::LoadPicture(c.session(), img), jpeg);
}

void TestRecordCommands::editOnGroupRowOpensNothing()
{
    // On a group row the edit command opens no dialog and does not refresh the view.
    TestCatalogue c;
    fullRecord(c, QStringLiteral("10"));
    RecordTestHost host(c.session());
    ViewChoices grouped;
    grouped.GroupField = 16;
    host.model.setViewChoices(grouped);
    host.refreshCatalogue();
    QVERIFY(!host.rows.empty());
    host.focused = host.rows.front();
    host.selected = {host.focused};
    QVERIFY(host.focused->isGroup());
    const int refreshes = host.refreshes;
    bool opened = false;
    ifModal<TRecordDlg>(
        [&opened](TRecordDlg *dlg) {
            opened = true;
            dlg->reject();
        },
        200);
    edit::EditActExecute(host);
    // Gives the conditional handler time to run, so that a dialog opened late would still set
    // opened.
    QTest::qWait(300);
    QVERIFY(!opened);
    QCOMPARE(host.refreshes, refreshes);
}

void TestRecordCommands::deleteAsksOnce_data()
{
    // yes deletes the three selected records out of four, while no and Escape leave all four.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes") << "yes" << 1;
    QTest::newRow("no") << "no" << 4;
    QTest::newRow("escape") << "escape" << 4;
}

void TestRecordCommands::deleteAsksOnce()
{
    QFETCH(QString, answer);
    QFETCH(int, left);
    TestCatalogue c;
    for (int wid = 1; wid <= 4; ++wid)
        c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, 'R%1'))").arg(wid));
    RecordTestHost host(c.session());
    host.select({1, 2, 3}, 2);
    int questions = 0;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool noIsDefault = false, offersYes = false;
    // Records how the confirmation looks and arms a second handler, so any second question during
    // the same delete is counted and rejected.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        ++questions;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        // No must be the default button, so pressing Enter does not delete.
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        offersYes = box->button(QMessageBox::Yes) != nullptr;
        ifModal<QMessageBox>(
            [&questions](QMessageBox *again) {
                ++questions;
                again->reject();
            },
            200);
        if (answer == u"yes")
            box->button(QMessageBox::Yes)->click();
        else if (answer == u"no")
            box->button(QMessageBox::No)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    edit::DeleteActExecute(host);
    QTest::qWait(300);
    QCOMPARE(questions, 1);
    QCOMPARE(text, QStringLiteral("Really delete all selcted records?"));
    QCOMPARE(title, QStringLiteral("Confirmation"));
    QCOMPARE(icon, QMessageBox::Question);
    QVERIFY(noIsDefault);
    QVERIFY(offersYes);
    c.session().MainTransaction.commit(); // what the next refresh does
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")).toInt(), left);
    QCOMPARE(host.TotalCount, left);
    QCOMPARE(host.VisCount, left);
    // Records 1 to 3 are still shown only when nothing was deleted. Record 4 was never selected
    // and stays.
    for (qint32 wid : {1, 2, 3})
        QCOMPARE(host.shows(wid), left == 4);
    QVERIFY(host.shows(4));
    if (left == 1)
        QCOMPARE(host.status, QStringLiteral("Whisky in database 1"));
}

void TestRecordCommands::deleteLeavesGroupRowsAlone()
{
    // In the grouped view the three records fall under two top rows, both groups. A delete with
    // only group rows selected asks nothing and removes nothing. A delete of a group row together
    // with a record removes only the record.
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO distilleries ("did", "value") VALUES(601, 'Alpha'))"));
    c.exec(QStringLiteral(R"(INSERT INTO distilleries ("did", "value") VALUES(602, 'Beta'))"));
    c.exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES(1, 'A1', 601))"));
    c.exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES(2, 'A2', 601))"));
    c.exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES(3, 'B1', 602))"));
    RecordTestHost host(c.session());
    ViewChoices grouped;
    grouped.GroupField = 16;
    host.model.setViewChoices(grouped);
    host.refreshCatalogue();
    QCOMPARE(host.rows.size(), size_t(2));
    host.selected = host.rows;
    host.focused = host.rows.front();

    // Only group rows: nothing to delete, nothing asked.
    int questions = 0;
    ifModal<QMessageBox>(
        [&questions](QMessageBox *box) {
            ++questions;
            box->reject();
        },
        200);
    edit::DeleteActExecute(host);
    QTest::qWait(300);
    QCOMPARE(questions, 0);
    QCOMPARE(host.rows.size(), size_t(2));
    QCOMPARE(host.VisCount, 3);
    QCOMPARE(host.TotalCount, 3);

    // A group row beside a record: the record goes, the group row stays.
    host.model.WhiskyTreeInitChildren(host.model.index(0, 0));
    host.collectRows();
    host.selected = {host.rows.front(), host.record(1)};
    whenModal<QMessageBox>([&questions](QMessageBox *box) {
        ++questions;
        box->button(QMessageBox::Yes)->click();
    });
    edit::DeleteActExecute(host);
    QCOMPARE(questions, 1);
    QVERIFY(host.rows.front()->isGroup());
    QVERIFY(!host.shows(1));
    QVERIFY(host.shows(2));
    QCOMPARE(host.TotalCount, 2);
    QCOMPARE(host.VisCount, 2);
    c.session().MainTransaction.commit();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("2"));
    // The deleted record no longer has a row, so its name reads back empty.
    QCOMPARE(column(c, 1, QStringLiteral(R"("name")")), QString());
}

QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
