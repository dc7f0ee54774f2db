/*
 * Tests the bottle state of a record in the record dialog, in record writing, in quick edits, in
 * the row card's drawing and hit areas, and in the catalogue tree. The helpers read the stored
 * BOTTLE_STATE row as one line, "owned state fill opened finished", with "-" for a missing date
 * and "no table" when the table is absent. They also build BottleState values and save screenshots
 * when asked. Each test works on its own TestCatalogue. A RecordTestHost supplies the selection
 * and record lookup for the quick-edit commands and lets tests read records back as the window
 * shows them.
 */
#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "HotAreaTable.h"
#include "LayoutMetrics.h"
#include "QuickEdits.h"
#include "RecordDlg.h"
#include "RecordWriter.h"
#include "RowArea.h"
#include "RowCard.h"
#include "RowDelegate.h"
#include "RowTexts.h"
#include "PictureView.h"
#include "WhiskyTree.h"

#include "BottleState.h"

#include <QComboBox>
#include <QGroupBox>
#include <QScreen>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

using db::BottleStage;
using db::BottleState;

namespace {

bool tableExists(TestCatalogue &c)
{
    // An empty scalar means no row matched, so the table is absent.
    return !c.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                    "'BOTTLE_STATE'"))
                .isEmpty();
}

QString storedState(TestCatalogue &c, qint32 wid)
{
    // The commit comes first so states written through the session are visible to the table check
    // and the select.
    c.session().MainTransaction.commit();
    if (!tableExists(c))
        return QStringLiteral("no table");
    // The stage is stored as its number, so an open state reads like "2 1 60 2025-04-05 -".
    // COALESCE turns a missing date into '-'.
    return c.scalar(
        QStringLiteral(
            R"(SELECT "owned" || ' ' || "state" || ' ' || "fill" || ' ' || COALESCE("opened", '-') || ' ' || COALESCE("finished", '-') FROM BOTTLE_STATE WHERE "wid" = %1)")
            .arg(wid));
}

BottleState state(int owned, BottleStage stage, int fill, QDate opened = {}, QDate finished = {})
{
    // Fields are set one by one. Dates left out stay invalid, which is how a state without an
    // opened or finished date is held.
    BottleState s;
    s.owned = owned;
    s.stage = stage;
    s.fill = fill;
    s.opened = opened;
    s.finished = finished;
    return s;
}

QString iso(QDate date) { return date.toString(Qt::ISODate); }

// With DRAMMERY_SCREENSHOTS set to a folder the window is saved there as a PNG file (run under
// xvfb-run with QT_QPA_PLATFORM=xcb for a real screen).
void keepShot(QWidget &w, const char *name)
{
    // Without DRAMMERY_SCREENSHOTS nothing is saved.
    const QByteArray folder = qgetenv("DRAMMERY_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Pending events are processed first so the widget has painted before the grab.
    QCoreApplication::processEvents();
    // On xcb the screen's copy of the window is grabbed; on other platforms the widget renders
    // itself.
    const QImage image = QGuiApplication::platformName() == u"xcb"
                             ? w.screen()->grabWindow(w.winId()).toImage()
                             : w.grab().toImage();
    image.save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) +
               QStringLiteral(".png"));
}

} // namespace

class TestBottles : public QObject {
    Q_OBJECT
private slots:
    void dialogShowsAndGivesTheBottle();
    void dialogRefuses_data();
    void dialogRefuses();
    void addAndEditWriteTheBottleWithTheRecord();
    void failedAddStoresNoBottle();
    void quickEdits_data();
    void quickEdits();
    void cardKeepsItsAreas_data();
    void cardKeepsItsAreas();
    void dialogAtItsSmallestKeepsEveryBox();
    void treeShowsStoredBottles();
};

void TestBottles::dialogShowsAndGivesTheBottle()
{
    TestCatalogue c;
    edit::TRecordDlg dlg(c.session());
    // A fresh dialog gives the default state for a record that is not a wish, and counts as
    // unchanged.
    edit::RecordInput fresh = dlg.input();
    QCOMPARE(fresh.bottle, db::DefaultBottleState(false));
    QVERIFY(!fresh.bottleChanged);

    edit::RecordInput given;
    given[db::Field::Name] = QStringLiteral("Glen X");
    given.bottle = state(3, BottleStage::Open, 45, QDate(2025, 2, 3));
    dlg.setInput(given);
    QCOMPARE(dlg.OwnedSpin->value(), 3);
    QCOMPARE(dlg.StageCombo->currentText(), QStringLiteral("open"));
    QCOMPARE(dlg.OpenedEdit->date(), QDate(2025, 2, 3));
    QCOMPARE(dlg.FillSlider->value(), 45);
    edit::RecordInput back = dlg.input();
    QCOMPARE(back.bottle, given.bottle);
    QVERIFY(!back.bottleChanged); // filling is no change

    dlg.FillSlider->setValue(33); // the slider keeps to steps of 5
    back = dlg.input();
    // Setting 33 yields 35 in the input. Because that differs from the given 45, the bottle now
    // counts as changed.
    QCOMPARE(back.bottle.fill, 35);
    QVERIFY(back.bottleChanged);

    // Finished in the dialog: finished today, unless it was finished before.
    dlg.StageCombo->setCurrentIndex(int(BottleStage::Finished));
    // The given state had no finished date, so choosing Finished fills in today.
    QCOMPARE(dlg.input().bottle.finished, QDate::currentDate());
    given.bottle = state(0, BottleStage::Finished, 0, QDate(2024, 1, 1), QDate(2024, 6, 1));
    dlg.setInput(given);
    // A state that was already finished keeps its own finished date when read back.
    QCOMPARE(dlg.input().bottle, given.bottle);
}

void TestBottles::dialogRefuses_data()
{
    QTest::addColumn<QDate>("opened");
    QTest::addColumn<QDate>("finished");
    // An empty `field` means the dialog must accept.
    QTest::addColumn<QString>("field");
    const QDate today = QDate::currentDate();
    QTest::newRow("opened tomorrow") << today.addDays(1) << QDate() << "Opened";
    // Opened two days ago and finished five days ago puts the opened date after the finished one.
    QTest::newRow("opened after it was finished")
        << today.addDays(-2) << today.addDays(-5) << "Opened";
    QTest::newRow("sound") << today.addDays(-5) << today.addDays(-2) << "";
}

// OK keeps the dialog open with a note naming the field when the bottle row cannot be stored.
void TestBottles::dialogRefuses()
{
    QFETCH(QDate, opened);
    QFETCH(QDate, finished);
    QFETCH(QString, field);
    TestCatalogue c;
    edit::TRecordDlg dlg(c.session());
    edit::RecordInput given;
    given[db::Field::Name] = QStringLiteral("Glen X");
    // The dialog starts from a finished state opened in 2020 with the row's finished date. Only
    // the opened date is then changed in its edit.
    given.bottle = state(0, BottleStage::Finished, 0, QDate(2020, 1, 1), finished);
    dlg.setInput(given);
    dlg.OpenedEdit->setDate(opened);
    QString note;
    // The message box is answered only for rows that expect a refusal. A sound row shows none.
    if (!field.isEmpty()) {
        whenModal<QMessageBox>([&note](QMessageBox *box) {
            note = box->text();
            box->accept();
        });
    }
    // The dialog is shown before accept so that staying visible after a refusal can be checked.
    dlg.show();
    dlg.accept();
    // A refused accept leaves the result Rejected and keeps the dialog open.
    QCOMPARE(dlg.result(), field.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (!field.isEmpty()) {
        QVERIFY2(note.startsWith(field + u':'), qPrintable(note));
        QVERIFY(dlg.isVisible());
        QWidget *focus = dlg.focusWidget();
        // Focus goes to the opened-date edit or one of its children.
        QVERIFY(focus == dlg.OpenedEdit || dlg.OpenedEdit->isAncestorOf(focus));
    }
}

void TestBottles::addAndEditWriteTheBottleWithTheRecord()
{
    TestCatalogue c;
    auto &s = c.session();
    edit::RecordInput in;
    in[db::Field::Name] = QStringLiteral("Plain");
    const qint32 plain = edit::AddRecord(s, in);
    QCOMPARE(storedState(c, plain), QStringLiteral("no table")); // untouched row: nothing stored

    in[db::Field::Name] = QStringLiteral("Open one");
    in.bottle = state(2, BottleStage::Open, 60, QDate(2025, 4, 5));
    // bottleChanged must be set for the add to store the bottle at all.
    in.bottleChanged = true;
    const qint32 wid = edit::AddRecord(s, in);
    // The stored row reads owned 2, stage 1 (open), fill 60, opened 2025-04-05, no finished date.
    QCOMPARE(storedState(c, wid), QStringLiteral("2 1 60 2025-04-05 -"));

    RecordTestHost host(s);
    const CatalogueNodeData stored = *host.record(wid);
    QCOMPARE(stored.bottle, in.bottle);
    in.bottle.fill = 30;
    // The record as read back serves as the old record; the update changes only the fill, from 60
    // to 30.
    edit::UpdateRecord(s, stored, in);
    QCOMPARE(storedState(c, wid), QStringLiteral("2 1 30 2025-04-05 -"));

    // A wish flag changed alone stores no bottle for a record without one.
    const CatalogueNodeData plainNode = *host.record(plain);
    edit::RecordInput wish;
    wish[db::Field::Name] = QStringLiteral("Plain");
    wish[db::Field::Volume] = QStringLiteral("0.7");
    wish.wish = true;
    // The bottle is the plain record's default and bottleChanged stays unset, so only the wish
    // differs.
    wish.bottle = plainNode.bottle;
    edit::UpdateRecord(s, plainNode, wish);
    // The table exists since the second add, so a count of 0 shows nothing was stored for the
    // plain record.
    QCOMPARE(
        c.scalar(
            QStringLiteral(R"(SELECT COUNT(*) FROM BOTTLE_STATE WHERE "wid" = %1)").arg(plain)),
        QStringLiteral("0"));
}

// The bottle is written in the record's transaction: when the catalogue refuses it, the record is
// not stored either; a state refused before writing stores nothing.
void TestBottles::failedAddStoresNoBottle()
{
    TestCatalogue c;
    auto &s = c.session();
    // The table is created first so the trigger below can be attached to it.
    s.Bottles.ensure(s.MainTransaction);
    c.exec(QStringLiteral("CREATE EXCEPTION refused 'refused by the catalogue'"));
    // The trigger makes every insert into BOTTLE_STATE fail inside the catalogue.
    c.exec(QStringLiteral(
        "CREATE TRIGGER refuse FOR BOTTLE_STATE BEFORE INSERT AS BEGIN EXCEPTION refused; END"));
    edit::RecordInput in;
    in[db::Field::Name] = QStringLiteral("Doomed");
    in[db::Field::Nose] = QStringLiteral("smoke");
    in.bottle = state(1, BottleStage::Open, 80, QDate(2025, 1, 1));
    in.bottleChanged = true;
    try {
        edit::AddRecord(s, in);
        QFAIL("the add was not refused");
    } catch (const edit::RecordWriteError &e) {
        // The error names only the Bottle input, and its message starts with "Bottle: ".
        QCOMPARE(e.inputs(), QList<edit::Input>{edit::Input::Bottle});
        QVERIFY2(e.message().startsWith(QLatin1String("Bottle: ")), qPrintable(e.message()));
    }
    // Both counts are zero: the refused bottle also undid the record written in the same
    // transaction.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM BOTTLE_STATE")), QStringLiteral("0"));

    c.exec(QStringLiteral("DROP TRIGGER refuse"));
    // With the trigger gone, an opened date three days ahead is refused before anything is
    // written, so the record count stays zero.
    in.bottle.opened = QDate::currentDate().addDays(3);
    QVERIFY_THROWS_EXCEPTION(edit::RecordWriteError, edit::AddRecord(s, in));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

void TestBottles::quickEdits_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("stored"); // owned state fill opened finished; "today" replaced
    const QString today = iso(QDate::currentDate());
    // Opening a bottle on a record without a state stores 1 owned, open (1), full at 100, opened
    // today.
    QTest::newRow("open a bottle of a record without state")
        << "open" << false << QStringLiteral("1 1 100 %1 -").arg(today);
    // The stored open bottle is at 50, so pouring 10 leaves 40 with the other values kept.
    QTest::newRow("pour") << "pour" << true << "2 1 40 2025-01-02 -";
    // Finishing one of two open bottles leaves 1 owned, sealed (0), full at 100, with both dates
    // cleared.
    QTest::newRow("finish, one left and sealed") << "finish" << true << "1 0 100 - -";
    // Pouring with no open bottle writes nothing, so the table is never created.
    QTest::newRow("pour without an open bottle: nothing") << "pour" << false << "no table";
}

// Each command stores first, then the focused row shows what was stored.
void TestBottles::quickEdits()
{
    QFETCH(QString, command);
    QFETCH(bool, storedBefore);
    QFETCH(QString, stored);
    // Replacing "today" with today's ISO date lets the expected row match the date the command
    // writes.
    stored.replace(QLatin1String("today"), iso(QDate::currentDate()));
    TestCatalogue c;
    // Record 1 is never touched by the command; the last check shows it keeps the default state.
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'Other'))"));
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(2, 'Glen X'))"));
    if (storedBefore) {
        c.session().Bottles.ensure(c.session().MainTransaction);
        // The state before the command is 2 owned, open, at 50, opened 2025-01-02.
        db::WriteBottleState(c.session().MainQuery, 2,
                             state(2, BottleStage::Open, 50, QDate(2025, 1, 2)));
        c.session().MainTransaction.commit();
    }
    RecordTestHost host(c.session());
    host.select({2}, 2);
    if (command == u"open")
        edit::OpenBottleActExecute(host);
    else if (command == u"pour")
        edit::PourActExecute(host, 10);
    else
        edit::FinishBottleActExecute(host);
    QCOMPARE(storedState(c, 2), stored);
    const BottleState shown = host.record(2)->bottle;
    // The shown state is formatted like storedState, with the stage as its number, so the two
    // lines compare directly.
    const QString shownText =
        QStringLiteral("%1 %2 %3 %4 %5")
            .arg(shown.owned)
            .arg(int(shown.stage))
            .arg(shown.fill)
            .arg(shown.opened.isValid() ? iso(shown.opened) : QStringLiteral("-"),
                 shown.finished.isValid() ? iso(shown.finished) : QStringLiteral("-"));
    if (stored != u"no table")
        QCOMPARE(shownText, stored);
    else
        QVERIFY(host.repainted.empty());
    QCOMPARE(host.record(1)->bottle, db::DefaultBottleState(false));
}

void TestBottles::cardKeepsItsAreas_data()
{
    QTest::addColumn<int>("owned");
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("fill");
    // The lines BottleLines gives for the record, joined by '|'.
    QTest::addColumn<QString>("lines");
    const int sealed = int(BottleStage::Sealed), open = int(BottleStage::Open),
              finished = int(BottleStage::Finished);
    // A single open bottle shows only its age line, with no count of bottles.
    QTest::newRow("open") << 1 << open << 40 << "opened 14 months ago";
    QTest::newRow("open, three owned") << 3 << open << 100 << "opened 14 months ago|3 bottles";
    QTest::newRow("finished") << 0 << finished << 0 << "finished";
    // A sealed state shows no stage line, only the number owned.
    QTest::newRow("sealed, two owned") << 2 << sealed << 100 << "2 bottles";
}

// The bottle block changes pixels only inside the name's rectangle, lies inside the name's hit
// rectangle, and every point of the row hits the same area as without it.
void TestBottles::cardKeepsItsAreas()
{
    QFETCH(int, owned);
    QFETCH(int, stage);
    QFETCH(int, fill);
    QFETCH(QString, lines);
    const LayoutMetrics metrics = InitLayoutMetrics();
    CatalogueNodeData plain;
    plain.wid = 1;
    plain.name = QStringLiteral("Glen Example 18 years old Single Cask");
    plain.distillery = QStringLiteral("Glen Example");
    plain.price = 85;
    plain.rating = 88;
    plain.nose = QStringLiteral("peat and smoke");
    CatalogueNodeData bottled = plain;
    const QDate today = QDate::currentDate();
    // Only an open state gets an opened date (14 months back), and only a finished one gets a
    // finished date (today).
    bottled.bottle = state(owned, BottleStage(stage), fill,
                           stage == int(BottleStage::Open) ? today.addMonths(-14) : QDate(),
                           stage == int(BottleStage::Finished) ? today : QDate());
    QCOMPARE(BottleLines(bottled, today).join(u'|'), lines);

    // The row is 900 wide and as tall as the card without a bottle. The next check shows the
    // bottle block adds no height.
    const QRect row(0, 0, 900, RowCard(metrics, plain).height(900, 0));
    QCOMPARE(RowCard(metrics, bottled).height(900, 0), row.height());
    const auto render = [&](const CatalogueNodeData &node) {
        QImage image(row.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        RowCard(metrics, node).draw(painter, row, {}, nullptr);
        return image;
    };
    const QImage before = render(plain);
    const QImage after = render(bottled);
    const RowCard card(metrics, bottled);
    const QRect name = card.nameRect(row);
    const QRect block = card.bottleRect(row, today);
    QVERIFY(!block.isEmpty());
    QVERIFY(name.contains(block));
    // Pixels outside the name rectangle must be unchanged. Changed pixels inside the block are
    // counted, so the block must draw something.
    int changedInBlock = 0;
    for (int y = 0; y < row.height(); ++y) {
        for (int x = 0; x < row.width(); ++x) {
            const bool same = before.pixel(x, y) == after.pixel(x, y);
            if (!name.contains(x, y))
                QVERIFY2(same, qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
            else if (!same && block.contains(x, y))
                ++changedInBlock;
        }
    }
    QVERIFY(changedInBlock > 0);
    // A click at the block's centre hits the name area.
    const HotAreaHit blockHit = HitTestRecordRow(metrics, bottled, row, block.center());
    QCOMPARE(blockHit.field, int(RowArea::Name));
    // A grid of every third point in each direction must hit the same field and rectangle with and
    // without the bottle.
    for (int y = 0; y < row.height(); y += 3) {
        for (int x = 0; x < row.width(); x += 3) {
            const HotAreaHit a = HitTestRecordRow(metrics, plain, row, {x, y});
            const HotAreaHit b = HitTestRecordRow(metrics, bottled, row, {x, y});
            QVERIFY(a.field == b.field && a.rect == b.rect);
        }
    }
}

// The bottle row sits in the picture column without squeezing a box below what it needs, even at
// the dialog's smallest size.
void TestBottles::dialogAtItsSmallestKeepsEveryBox()
{
    TestCatalogue c;
    edit::TRecordDlg dlg(c.session());
    edit::RecordInput given;
    given[db::Field::Name] = QStringLiteral("Glen Example 18");
    given.bottle = state(2, BottleStage::Open, 35, QDate(2025, 1, 12));
    dlg.setInput(given);
    // The dialog is sized to its minimum before it is shown, so every check below holds at the
    // smallest size.
    dlg.resize(dlg.minimumSize());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // findChild returns the first QGroupBox under the dialog, which must lie wholly inside it.
    auto *box = dlg.findChild<QGroupBox *>();
    QVERIFY(box);
    const QRect boxRect(box->mapTo(&dlg, QPoint()), box->size());
    QVERIFY(dlg.rect().contains(boxRect));
    const std::vector<QWidget *> bottleRow{dlg.OwnedSpin, dlg.StageCombo, dlg.OpenedEdit,
                                           dlg.FillSlider, dlg.FillLabel};
    std::vector<QWidget *> checked = bottleRow;
    checked.insert(checked.end(), {dlg.Image, dlg.OpenBtn, dlg.TasteMemo, dlg.OKBtn});
    for (QWidget *w : checked) {
        // What the layout grants at the least: the widget's own minimum, else its hint.
        const int least =
            w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height();
        QVERIFY2(w->height() >= least && w->width() > 0, qPrintable(w->objectName()));
        const QRect r(w->mapTo(&dlg, QPoint()), w->size());
        QVERIFY2(dlg.rect().contains(r), qPrintable(w->objectName()));
        // Only the bottle-row widgets may overlap the group box; every other checked widget must
        // lie outside it.
        if (std::find(bottleRow.begin(), bottleRow.end(), w) == bottleRow.end())
            QVERIFY2(!r.intersects(boxRect), qPrintable(w->objectName()));
    }
    QVERIFY(dlg.Image->height() >= dlg.Image->minimumHeight());
    keepShot(dlg, "bottle-dialog");
    dlg.resize(521, 641);
    keepShot(dlg, "bottle-dialog-default");
}

// A refill shows what the catalogue stores for each record, and the default for a record without.
void TestBottles::treeShowsStoredBottles()
{
    TestCatalogue c;
    auto &s = c.session();
    const QDate today = QDate::currentDate();
    // Records are inserted in this order with wid 1 to 5, so records[wid - 1] is each record's
    // expected state.
    const std::pair<const char *, std::optional<BottleState>> records[] = {
        {"Open for a while", state(1, BottleStage::Open, 35, today.addMonths(-14))},
        {"Three of them", state(3, BottleStage::Open, 80, today.addDays(-3))},
        {"Finished", state(0, BottleStage::Finished, 0, today.addYears(-2), today.addDays(-9))},
        {"Two sealed", state(2, BottleStage::Sealed, 100)},
        {"Nothing stored", std::nullopt},
    };
    int wid = 0;
    for (const auto &[name, bottle] : records) {
        ++wid;
        c.exec(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "price", "rating") VALUES(%1, '%2', 60, 85))")
                .arg(wid)
                .arg(QLatin1String(name)));
        // A state is written only where the entry has one. "Nothing stored" must come back with
        // the default.
        if (bottle) {
            s.Bottles.ensure(s.MainTransaction);
            db::WriteBottleState(s.MainQuery, wid, *bottle);
            s.MainTransaction.commit();
        }
    }
    const LayoutMetrics metrics = InitLayoutMetrics();
    RowDelegate delegate(metrics, nullptr);
    CatalogueModel model(s);
    WhiskyTree tree;
    tree.setItemDelegate(&delegate);
    tree.setRowMeasure(delegate.rowMeasure());
    tree.setCatalogueModel(&model);
    // The refresh loads in the background, so the test waits up to 10 s for loading to end.
    model.RefreshCatalogue();
    QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 10000);
    QCOMPARE(model.rowCount(), int(std::size(records)));
    for (int row = 0; row < model.rowCount(); ++row) {
        const CatalogueNodeData &node = model.nodeData(model.index(row, 0));
        const auto &stored = records[node.wid - 1].second;
        // A record without a stored state must show the default for a record that is not a wish.
        QCOMPARE(node.bottle, stored.value_or(db::DefaultBottleState(false)));
    }
    tree.resize(1000, 760);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // Visible row heights are settled before the screenshot is taken.
    tree.settleVisibleHeights();
    keepShot(tree, "bottle-tree");
}

QTEST_MAIN(TestBottles)
#include "tst_bottles.moc"
