/*
 * Tests the record dialog TRecordDlg against a catalogue session: its lookup lists, the age rule
 * worked out from the distilled and bottled years, the input() and setInput() round trip, Clear,
 * picture loading, removal and saving, the web search menu, Enter and Escape, the layout, key
 * filtering in the number boxes, the checks run when OK is pressed, and length limits read from
 * the schema. Every slot builds its own dialog over the one m_catalogue, except
 * limitsFollowTheSchema, which alters a column and so uses a catalogue of its own. Modal windows
 * (file dialogs, message boxes) are answered through whenModal handlers. Each handler is
 * registered before the click that opens its window, because the click does not return until that
 * window closes.
 */
#include "TestCatalogue.h"
#include "TestPictures.h"
#include "tst_recordhost.h"

#include "PictureFiles.h"
#include "PictureView.h"
#include "RecordDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using edit::TRecordDlg;
using F = db::Field;

namespace {

// Writes a solid dark red image of the given size and format into the folder and returns its path.
// If the save fails, qFatal stops the whole run instead of letting later checks run against a
// missing file. saveWritesBitmapWhateverTheExtension relies on the dark red colour when it reads a
// pixel back.
QString writePicture(const QString &folder, const QString &name, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    const QString path = folder + u'/' + name;
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Gives the file dialog `path` and accepts; tries again while the dialog is still busy reading
// its folder and ignores the answer.
void acceptFileDialog(QPointer<QFileDialog> dialog, const QString &path, int tries)
{
    // The file name box, with the full path: the dialog's own selection may still be reset
    // while it reads the folder.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // If the dialog has no child named fileNameEdit, the path goes straight to selectFile.
    if (name)
        name->setText(path);
    else
        dialog->selectFile(path);
    // accept is called by name, and the dialog may not close yet. So visibility, not a return
    // value, decides whether to try again.
    QMetaObject::invokeMethod(dialog, "accept");
    // Retries come every 10 ms, and answerFileDialog starts the count at 50, so accept is
    // attempted at most 51 times over about half a second.
    if (dialog->isVisible() && tries > 0)
        QTimer::singleShot(10, [dialog, path, tries] {
            // The QPointer turns null once the dialog is destroyed, so a retry still queued after
            // the dialog has gone does nothing.
            if (dialog)
                acceptFileDialog(dialog, path, tries - 1);
        });
}

// Answers the next file dialog with `path`.
void answerFileDialog(const QString &path)
{
    // Registering the handler first is what lets a later click() return: the file dialog runs
    // modally inside that click.
    whenModal<QFileDialog>([path](QFileDialog *dialog) { acceptFileDialog(dialog, path, 50); });
}

// Presses a picture button and answers its file dialog with `path`.
void choosePictureFile(QToolButton *button, const QString &path)
{
    // Order matters: the answer is set up before the click that opens the dialog.
    answerFileDialog(path);
    button->click();
}

} // namespace

// QtTest runs these slots in the order declared, on one instance of this class, so every slot
// shares the same m_catalogue.
class TestRecordDlg : public QObject {
    Q_OBJECT
private slots:
    void lookupListsLoadedAndEmpty();
    void ageRule_data();
    void ageRule();
    void handTypedAgeStaysUntilAYearChanges();
    void fieldTexts();
    void inputRoundTrip();
    void clearKeepsNameVolumeWishAndRemovesPicture();
    void removeKeepsImageChangedAndPath();
    void unreadablePictureShowsErrorAndKeepsView();
    void hostilePictureRefusedWhenChosen();
    void saveWritesBitmapWhateverTheExtension();
    void webMenuSearchesWithTypedTexts();
    void enterAndEscape_data();
    void enterAndEscape();
    void controlsAndLayout();
    void pictureFiltersOfferTheStoredFormats();
    void numberBoxesTakeNumbersOnly_data();
    void numberBoxesTakeNumbersOnly();
    void okRefusesWhatTheCatalogueCannotHold_data();
    void okRefusesWhatTheCatalogueCannotHold();
    void limitsFollowTheSchema();

private:
    // A catalogue with an open session, passed to each dialog the slots build.
    TestCatalogue m_catalogue;
};

// Each lookup combo must hold exactly as many entries as its table has rows, must open with no
// text chosen, and must already be in the order std::sort gives, which for QString is ordinal by
// UTF-16 code unit. The Amber row added here checks that an item's data is the row's key, 900.
void TestRecordDlg::lookupListsLoadedAndEmpty()
{
    m_catalogue.exec(
        QStringLiteral(R"(INSERT INTO colors ("clid", "value") VALUES(900, 'Amber'))"));
    TRecordDlg dlg(m_catalogue.session());
    // Each combo is paired with its table name, which serves both in the COUNT query and as the
    // failure message.
    const std::pair<QComboBox *, const char *> lists[] = {
        {dlg.LocationCombo, "locations"}, {dlg.DistCombo, "distilleries"},
        {dlg.CatCombo, "categories"},     {dlg.TypeCombo, "types"},
        {dlg.GroupCombo, "groups"},       {dlg.BottlerCombo, "bottlers"},
        {dlg.ColorCombo, "colors"}};
    for (const auto &[combo, table] : lists) {
        const QString count =
            m_catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        // scalar() returns text, so the combo's count is turned into text before the comparison.
        QCOMPARE(QString::number(combo->count()), count);
        QVERIFY2(combo->currentText().isEmpty(), table);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QStringList sorted = items;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(items, sorted);
    }
    QCOMPARE(dlg.ColorCombo->itemData(dlg.ColorCombo->findText(QStringLiteral("Amber"))).toInt(),
             900);
}

// Where both years are numbers and bottled is later, age becomes the difference: 2008 - 1990 = 18.
// A zero or negative difference leaves the typed age alone. The remaining rows expect what you get
// if an empty or non-numeric year counts as 0: distilled "" gives 2010 - 0 = 2010, distilled
// "19x0" gives 2008, and bottled "abc" gives 0 - 1990 < 0, so age stays 3.
void TestRecordDlg::ageRule_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("distilled");
    QTest::addColumn<QString>("bottled");
    QTest::addColumn<QString>("expected");
    QTest::newRow("difference replaces age") << "12"
                                             << "1990"
                                             << "2008"
                                             << "18";
    QTest::newRow("negative difference keeps age") << "7"
                                                   << "2000"
                                                   << "1995"
                                                   << "7";
    QTest::newRow("equal years keep age") << "7"
                                          << "2000"
                                          << "2000"
                                          << "7";
    QTest::newRow("no distilled year") << ""
                                       << ""
                                       << "2010"
                                       << "2010";
    QTest::newRow("distilled not a number") << "3"
                                            << "19x0"
                                            << "2008"
                                            << "2008";
    QTest::newRow("bottled not a number") << "3"
                                          << "1990"
                                          << "abc"
                                          << "3";
}

// setText is enough to trigger the rule, so the dialog reacts to any text change, not only to
// typing. Age is set first so that the later year changes can overwrite it.
void TestRecordDlg::ageRule()
{
    QFETCH(QString, age);
    QFETCH(QString, distilled);
    QFETCH(QString, bottled);
    QFETCH(QString, expected);
    TRecordDlg dlg(m_catalogue.session());
    dlg.AgeEdit->setText(age);
    dlg.DistEdit->setText(distilled);
    dlg.BotEdit->setText(bottled);
    QCOMPARE(dlg.AgeEdit->text(), expected);
}

// keyClicks changes the text one character at a time, so the rule runs at every step. After
// backspace the bottled year reads "200", and 200 - 1990 is negative, so the hand-typed 40
// survives. Typing "9" then makes 2009 - 1990 = 19.
void TestRecordDlg::handTypedAgeStaysUntilAYearChanges()
{
    TRecordDlg dlg(m_catalogue.session());
    QTest::keyClicks(dlg.DistEdit, QStringLiteral("1990"));
    QTest::keyClicks(dlg.BotEdit, QStringLiteral("2008"));
    QCOMPARE(dlg.AgeEdit->text(), QStringLiteral("18"));
    dlg.AgeEdit->setText(QStringLiteral("40"));
    QTest::keyClicks(dlg.NameEdit, QStringLiteral("Glen"));
    QCOMPARE(dlg.AgeEdit->text(), QStringLiteral("40"));
    QTest::keyClick(dlg.BotEdit, Qt::Key_Backspace);
    QTest::keyClicks(dlg.BotEdit, QStringLiteral("9"));
    QCOMPARE(dlg.AgeEdit->text(), QStringLiteral("19"));
}

// setMemoText is static and normalises line breaks: lone \r, lone \n and \r\n all come back from
// input() as \r\n.
void TestRecordDlg::fieldTexts()
{
    TRecordDlg dlg(m_catalogue.session());
    dlg.NameEdit->setText(QStringLiteral("Glen X"));
    dlg.LocationCombo->setEditText(QStringLiteral("Shelf 2"));
    dlg.ColorCombo->setEditText(QStringLiteral("Gold"));
    TRecordDlg::setMemoText(dlg.NoseMemo, QStringLiteral("peat\r\nsmoke\rsalt\nend"));
    dlg.RatingEdit->setText(QStringLiteral("85"));
    const edit::RecordInput in = dlg.input();
    QCOMPARE(in[F::Name], QStringLiteral("Glen X"));
    QCOMPARE(in[F::Nose], QStringLiteral("peat\r\nsmoke\r\nsalt\r\nend"));
    QCOMPARE(in[F::Location], QStringLiteral("Shelf 2"));
    QCOMPARE(in[F::Color], QStringLiteral("Gold"));
    QCOMPARE(in[F::Rating], QStringLiteral("85"));
    // The dialog has no boxes for these two dates, so input() leaves them empty.
    for (const F notEdited : {F::DateAdded, F::DateTasted})
        QVERIFY(in[notEdited].isEmpty());
}

// Every value given to the dialog lands in its own box and comes back from it unchanged.
void TestRecordDlg::inputRoundTrip()
{
    TRecordDlg dlg(m_catalogue.session());
    edit::RecordInput given;
    // Each field gets its display name plus "!", which makes every value distinct and, for the
    // number boxes, not a number, so those boxes are given real numbers next.
    for (const F field : edit::DialogFields)
        given[field] = QString::fromLatin1(db::fieldInfo(field).displayName) + u'!';
    // The number boxes hold numbers; distinct ones, with years that keep the age rule quiet.
    const std::pair<F, const char *> numbers[] = {
        {F::Age, "12"},    {F::Strength, "46"},    {F::Volume, "0.7"},  {F::Price, "55"},
        {F::Rating, "88"}, {F::Distilled, "2010"}, {F::Bottled, "2009"}};
    for (const auto &[field, text] : numbers)
        given[field] = QLatin1String(text);
    // The taste memo gets a \r\n line break, which must survive the trip through the memo
    // unchanged.
    given[F::Taste] = QStringLiteral("first\r\nsecond");
    given.wish = true;
    given.transparent = true;
    // A picture given through setInput shows in the view but, as the last check requires, does not
    // count as a change.
    given.picture = QImage(12, 8, QImage::Format_RGB32);
    given.picture.fill(Qt::darkGreen);
    dlg.setInput(given);

    QCOMPARE(dlg.NameEdit->text(), given[F::Name]);
    QCOMPARE(dlg.BottlerCombo->currentText(), given[F::Bottler]);
    QCOMPARE(dlg.URLMemo->toPlainText(), given[F::Url]);
    QCOMPARE(dlg.Image->picture().size(), QSize(12, 8));
    const edit::RecordInput back = dlg.input();
    for (const F field : edit::DialogFields)
        QCOMPARE(back[field], given[field]);
    QVERIFY(back.wish);
    QVERIFY(back.transparent);
    QVERIFY(back.hasPicture);
    QVERIFY(!back.imageChanged);
}

// Clear empties every box except Name and Volume, leaves both check boxes as they were, and drops
// the picture from the dialog and from its view alike.
void TestRecordDlg::clearKeepsNameVolumeWishAndRemovesPicture()
{
    TRecordDlg dlg(m_catalogue.session());
    const QString png =
        writePicture(m_catalogue.folder(), QStringLiteral("a.png"), {30, 20}, "PNG");
    for (QLineEdit *e : {dlg.NameEdit, dlg.AgeEdit, dlg.DistEdit, dlg.BotEdit, dlg.StrengthEdit,
                         dlg.VolumeEdit, dlg.PriceEdit, dlg.RatingEdit})
        e->setText(QStringLiteral("1"));
    for (QPlainTextEdit *m :
         {dlg.NoseMemo, dlg.TasteMemo, dlg.FinishMemo, dlg.CommentMemo, dlg.URLMemo})
        m->setPlainText(QStringLiteral("note"));
    for (QComboBox *c : {dlg.LocationCombo, dlg.DistCombo, dlg.CatCombo, dlg.TypeCombo,
                         dlg.GroupCombo, dlg.BottlerCombo, dlg.ColorCombo})
        c->setEditText(QStringLiteral("value"));
    dlg.WishCheck->setChecked(true);
    dlg.TransparentCheck->setChecked(true);
    // loadPictureFile returns true on success and loads without going through a file dialog.
    QVERIFY(dlg.loadPictureFile(png));

    dlg.ClearBtn->click();
    QCOMPARE(dlg.NameEdit->text(), QStringLiteral("1"));
    QCOMPARE(dlg.VolumeEdit->text(), QStringLiteral("1"));
    QVERIFY(dlg.WishCheck->isChecked());
    QVERIFY(dlg.TransparentCheck->isChecked());
    QVERIFY(!dlg.hasPicture());
    QVERIFY(!dlg.Image->hasPicture());
    const edit::RecordInput in = dlg.input();
    for (const F field : edit::DialogFields) {
        // Name and Volume are left out because Clear keeps them; every other dialog field must be
        // empty.
        if (field != F::Name && field != F::Volume)
            QVERIFY2(in[field].isEmpty(), db::fieldInfo(field).displayName);
    }
}

// After DelBtn the chosen path is still reported and ImageChanged stays true, so ImageRemoved is
// the only sign that the picture should be dropped rather than stored from that path.
void TestRecordDlg::removeKeepsImageChangedAndPath()
{
    TRecordDlg dlg(m_catalogue.session());
    QVERIFY(!dlg.ImageChanged());
    const QString jpeg =
        writePicture(m_catalogue.folder(), QStringLiteral("b.jpg"), {40, 30}, "JPEG");
    // This goes through the real Open button, with the file dialog answered with the JPEG path.
    choosePictureFile(dlg.OpenBtn, jpeg);
    QVERIFY(dlg.hasPicture());
    QCOMPARE(dlg.Image->picture().size(), QSize(40, 30));
    QVERIFY(dlg.ImageChanged());
    QCOMPARE(dlg.ImagePath(), jpeg);
    QVERIFY(!dlg.ImageRemoved());

    dlg.DelBtn->click();
    QVERIFY(!dlg.hasPicture());
    QVERIFY(dlg.ImageChanged());
    QCOMPARE(dlg.ImagePath(), jpeg);
    QVERIFY(dlg.ImageRemoved());
}

// A file that is not a picture brings up a note that names the full path and ends with a full
// stop, and the view keeps the picture it showed before.
void TestRecordDlg::unreadablePictureShowsErrorAndKeepsView()
{
    TRecordDlg dlg(m_catalogue.session());
    const QString png = writePicture(m_catalogue.folder(), QStringLiteral("c.png"), {12, 8}, "PNG");
    QVERIFY(dlg.loadPictureFile(png));
    const QString junk = m_catalogue.folder() + QStringLiteral("/junk.png");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is no picture");
    f.close();

    QString shown;
    // This handler is set before the file dialog opens; the note appears only after that dialog
    // has been answered.
    whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    choosePictureFile(dlg.OpenBtn, junk);
    QVERIFY2(shown.contains(junk), qPrintable(shown));
    QVERIFY(shown.endsWith(u'.'));
    QCOMPARE(dlg.Image->picture().size(), QSize(12, 8)); // the view keeps what it showed
    // Refused when chosen: the picture to store is still the one shown.
    QVERIFY(dlg.ImageChanged());
    // The junk file was refused, so ImageChanged and ImagePath here come from the earlier
    // loadPictureFile(png) call. A direct load therefore counts as a change, just as a picture
    // chosen through the button does.
    QCOMPARE(dlg.ImagePath(), png);
    // Still usable: the next file loads.
    choosePictureFile(dlg.OpenBtn, png);
    QVERIFY(dlg.hasPicture());
    QCOMPARE(dlg.ImagePath(), png);
}

// The file's bytes come from tinyProgressiveClaimingGigapixels. Loading must return false within
// 5000 ms, the note must name the path and say "too large", and the 12x8 picture must stay on
// view.
void TestRecordDlg::hostilePictureRefusedWhenChosen()
{
    TRecordDlg dlg(m_catalogue.session());
    const QString png = writePicture(m_catalogue.folder(), QStringLiteral("e.png"), {12, 8}, "PNG");
    QVERIFY(dlg.loadPictureFile(png));
    const QString hostile = m_catalogue.folder() + QStringLiteral("/huge.jpg");
    QFile f(hostile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(tinyProgressiveClaimingGigapixels());
    f.close();

    QString shown;
    whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    // The timer measures only the refused load, which begins after the handler is registered.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!dlg.loadPictureFile(hostile));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    QVERIFY2(shown.contains(hostile) && shown.contains(QStringLiteral("too large")),
             qPrintable(shown));
    QCOMPARE(dlg.Image->picture().size(), QSize(12, 8));
}

// Saving writes a BMP even to a name ending in .jpg. The first two bytes must be the BMP signature
// "BM". setDecideFormatFromContent makes the reader judge by those bytes, not by the suffix. PNG
// and BMP both keep every pixel exactly, so the dark red from writePicture must come back as it
// went in.
void TestRecordDlg::saveWritesBitmapWhateverTheExtension()
{
    TRecordDlg dlg(m_catalogue.session());
    QVERIFY(dlg.loadPictureFile(
        writePicture(m_catalogue.folder(), QStringLiteral("d.png"), {21, 13}, "PNG")));
    const QString target = m_catalogue.folder() + QStringLiteral("/saved.jpg");
    choosePictureFile(dlg.SaveBtn, target);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.read(2), QByteArray("BM"));
    saved.close();
    QImageReader reader(target);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(21, 13));
    QCOMPARE(back.pixelColor(5, 5), QColor(Qt::darkRed));
}

// Each name becomes a menu item, "-" becomes a separator, and "&" is doubled so that the menu
// shows it as a character instead of a shortcut marker. The callback gets the typed name, the
// distillery combo's edit text and the item's position in the list given. The separator counts, so
// Wiki is 2.
void TestRecordDlg::webMenuSearchesWithTypedTexts()
{
    TRecordDlg dlg(m_catalogue.session());
    QStringList calls;
    dlg.setWebSearches({QStringLiteral("Shop & More"), QStringLiteral("-"), QStringLiteral("Wiki")},
                       [&calls](const QString &name, const QString &distillery, int n) {
                           calls << QStringLiteral("%1|%2|%3").arg(name, distillery).arg(n);
                       });
    const QList<QAction *> items = dlg.WebPopup2->actions();
    QCOMPARE(items.size(), 3);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[0]->text(), QStringLiteral("Shop && More"));
    dlg.NameEdit->setText(QStringLiteral("Glen Typed"));
    dlg.DistCombo->setEditText(QStringLiteral("Typed Distillery"));
    items[2]->trigger();
    items[0]->trigger();
    QCOMPARE(calls, QStringList({QStringLiteral("Glen Typed|Typed Distillery|2"),
                                 QStringLiteral("Glen Typed|Typed Distillery|0")}));
}

// Enter in a line edit or combo accepts the dialog, Enter in a memo only adds a line, and Escape
// rejects the dialog even from a memo. A result of -1 means finished never fired.
void TestRecordDlg::enterAndEscape_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result"); // -1: still open
    QTest::newRow("enter in name") << "NameEdit" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("enter in price") << "PriceEdit" << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("enter in combo") << "DistCombo" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("enter in memo") << "TasteMemo" << int(Qt::Key_Return) << -1;
    QTest::newRow("escape") << "NameEdit" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("escape in memo") << "NoseMemo" << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestRecordDlg::enterAndEscape()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, result);
    TRecordDlg dlg(m_catalogue.session());
    // The target is found by objectName, so the control column must hold exact object names.
    QWidget *target = nullptr;
    for (QWidget *w : {static_cast<QWidget *>(dlg.NameEdit), static_cast<QWidget *>(dlg.PriceEdit),
                       static_cast<QWidget *>(dlg.DistCombo), static_cast<QWidget *>(dlg.TasteMemo),
                       static_cast<QWidget *>(dlg.NoseMemo)}) {
        if (w->objectName() == control)
            target = w;
    }
    QVERIFY(target);
    int finished = -1;
    connect(&dlg, &QDialog::finished, [&finished](int r) { finished = r; });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    target->setFocus();
    // The key is sent to whichever widget actually took focus, which need not be the target
    // itself.
    QWidget *receiver = QApplication::focusWidget();
    QVERIFY(receiver);
    QTest::keyClick(receiver, Qt::Key(key));
    QCOMPARE(finished, result);
    if (result < 0)
        QCOMPARE(dlg.TasteMemo->toPlainText(), QStringLiteral("\n"));
}

// Checks fixed properties: the title, the minimum size, OK as the default button and the
// transparency box hidden. It then checks the tab order and the column alignment, and how the
// extra space is shared out after a resize.
void TestRecordDlg::controlsAndLayout()
{
    TRecordDlg dlg(m_catalogue.session());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("RecordDlg"));
    QCOMPARE(dlg.minimumSize(), QSize(420, 551));
    QVERIFY(dlg.OKBtn->isDefault());
    QVERIFY(!dlg.TransparentCheck->isVisibleTo(&dlg));
    // Tab follows the layout: the volume box leads to the colour, the rating to the wish box.
    const auto nextTabStop = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QCOMPARE(nextTabStop(dlg.VolumeEdit), dlg.ColorCombo);
    QCOMPARE(nextTabStop(dlg.RatingEdit), dlg.WishCheck);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Once shown, the dialog opens at 521x641, which is larger than its 420x551 minimum.
    QCOMPARE(dlg.size(), QSize(521, 641));

    const auto geometryOf = [&dlg](QWidget *w) {
        return QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size());
    };
    // Labels in one column, inputs from one left edge.
    const int inputLeft = geometryOf(dlg.NameEdit).left();
    for (QWidget *w :
         {static_cast<QWidget *>(dlg.DistCombo), static_cast<QWidget *>(dlg.ColorCombo),
          static_cast<QWidget *>(dlg.AgeEdit), static_cast<QWidget *>(dlg.StrengthEdit),
          static_cast<QWidget *>(dlg.TasteMemo), static_cast<QWidget *>(dlg.PriceEdit)})
        QCOMPARE(geometryOf(w).left(), inputLeft);
    QCOMPARE(dlg.NoseMemo->height(), 45);
    // The picture buttons sit left to right under the picture, the web button at the bottom left.
    QVERIFY(geometryOf(dlg.OpenBtn).left() < geometryOf(dlg.SaveBtn).left());
    QVERIFY(geometryOf(dlg.SaveBtn).left() < geometryOf(dlg.DelBtn).left());
    QVERIFY(geometryOf(dlg.OpenBtn).top() >= geometryOf(dlg.Image).bottom());
    QVERIFY(geometryOf(dlg.WebBtn).left() < geometryOf(dlg.ClearBtn).left());
    QVERIFY(geometryOf(dlg.OKBtn).left() < geometryOf(dlg.CancelBtn).left());

    const QRect name = geometryOf(dlg.NameEdit), taste = geometryOf(dlg.TasteMemo),
                finish = geometryOf(dlg.FinishMemo), image = geometryOf(dlg.Image),
                ok = geometryOf(dlg.OKBtn), wish = geometryOf(dlg.WishCheck);
    const int rightWidth = image.width();
    // Going from 521x641 to 700x800 adds 179 pixels of width and 159 of height. Below, the name
    // box takes all 179, the taste memo takes all 159, and the finish memo and OK button move down
    // by 159.
    dlg.resize(700, 800);
    // QTRY_COMPARE allows for the window system applying the resize later, and processEvents lets
    // the layouts settle before anything is measured.
    QTRY_COMPARE(dlg.size(), QSize(700, 800));
    QCoreApplication::processEvents();
    // The left column stretches; the right column keeps its width; the taste memo and the
    // picture take the extra height; the rest stays at the bottom.
    QCOMPARE(geometryOf(dlg.NameEdit).width(), name.width() + 179);
    QCOMPARE(geometryOf(dlg.Image).width(), rightWidth);
    QCOMPARE(geometryOf(dlg.TasteMemo).height(), taste.height() + 159);
    QCOMPARE(geometryOf(dlg.FinishMemo).height(), finish.height());
    QCOMPARE(geometryOf(dlg.FinishMemo).top(), finish.top() + 159);
    QCOMPARE(geometryOf(dlg.OKBtn).top(), ok.top() + 159);
    QCOMPARE(geometryOf(dlg.WishCheck).top(), wish.top());
    // The picture must also grow taller, by more than 100, while the wish box keeps its place.
    QVERIFY(geometryOf(dlg.Image).height() > image.height() + 100);
}

// The first filter lists its patterns between the parentheses, separated by spaces. Taking the
// text after "(" and chopping the final ")" leaves those patterns for the lookups. The last filter
// matches every file.
void TestRecordDlg::pictureFiltersOfferTheStoredFormats()
{
    const QStringList filters = edit::PictureNameFilters();
    QVERIFY(filters.front().startsWith(QLatin1String("All pictures (")));
    const QStringList patterns = filters.front().section(u'(', 1).chopped(1).split(u' ');
    for (const char *pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.tif", "*.tiff"})
        QVERIFY2(patterns.contains(QLatin1String(pattern)), pattern);
    QCOMPARE(filters.back(), QStringLiteral("All files (*)"));
}

namespace {

// A name in the test data that matches no line edit stops the run with qFatal instead of leading
// to a null pointer.
QLineEdit *lineEditNamed(TRecordDlg &dlg, const QString &name)
{
    auto *edit = dlg.findChild<QLineEdit *>(name);
    if (!edit)
        qFatal("no box %s", qPrintable(name));
    return edit;
}

} // namespace

// Typed keys are filtered as they arrive. Letters and blanks are dropped, a fifth age digit or
// year digit is refused, and a third decimal is refused. A decimal in a whole-number box, a sign,
// and the other locale's decimal mark all stay as typed and are dealt with when OK is pressed.
void TestRecordDlg::numberBoxesTakeNumbersOnly_data()
{
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters before digits") << false << "AgeEdit"
                                           << "abc12"
                                           << "12";
    QTest::newRow("a word") << false << "RatingEdit"
                            << "twelve"
                            << "";
    QTest::newRow("letter o for a zero") << false << "StrengthEdit"
                                         << "4o.5"
                                         << "4.5";
    QTest::newRow("age beyond its column") << false << "AgeEdit"
                                           << "99999"
                                           << "9999";
    QTest::newRow("year beyond its column") << false << "BotEdit"
                                            << "40000"
                                            << "4000";
    QTest::newRow("more decimals than the column keeps") << false << "PriceEdit"
                                                         << "12.345"
                                                         << "12.34";
    QTest::newRow("blanks") << false << "PriceEdit"
                            << " 12 "
                            << "12";
    // Shown as typed; OK then says what is wrong instead of storing another number.
    QTest::newRow("decimal in a whole box") << false << "RatingEdit"
                                            << "8.5"
                                            << "8.5";
    QTest::newRow("sign") << false << "VolumeEdit"
                          << "-1"
                          << "-1";
    QTest::newRow("comma under a point locale") << false << "StrengthEdit"
                                                << "46,5"
                                                << "46,5";
    QTest::newRow("point under a comma locale") << true << "VolumeEdit"
                                                << "0.75"
                                                << "0.75";
    QTest::newRow("comma under a comma locale") << true << "PriceEdit"
                                                << "129,99"
                                                << "129,99";
}

void TestRecordDlg::numberBoxesTakeNumbersOnly()
{
    QFETCH(bool, comma);
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    // The default locale is set before the dialog is built, so its boxes are made under that
    // locale. The scope guard puts back the C locale even when a failed QCOMPARE returns early.
    QLocale::setDefault(comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    TRecordDlg dlg(m_catalogue.session());
    QLineEdit *edit = lineEditNamed(dlg, box);
    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->text(), shown);
}

// An empty note means OK must close the dialog. Otherwise the note shown must begin with the given
// text, and after is what the box holds afterwards. Under the C locale "46,5" and "1,5" are read
// as 46.5 and 1.5, and "1,500" is refused because the comma could be a group mark. In the control
// character row, dropping \x01 and \x1f leaves "Glen X", while a tab is kept.
void TestRecordDlg::okRefusesWhatTheCatalogueCannotHold_data()
{
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed"); // as pasted or filled in
    QTest::addColumn<QString>("note");  // empty: OK closes the dialog
    QTest::addColumn<QString>("after"); // the box's text afterwards
    QTest::newRow("age beyond its column")
        << false << "AgeEdit"
        << "99999"
        << "Age: \"99999\" is not a whole number from 0 to 32767."
        << "99999";
    QTest::newRow("letters in a number") << false << "StrengthEdit"
                                         << "abc12"
                                         << "Strength: \"abc12\" is not a number from 0 to "
                                         << "abc12";
    QTest::newRow("decimal in a whole box") << false << "RatingEdit"
                                            << "8.5"
                                            << "Rating: \"8.5\" is not a whole number"
                                            << "8.5";
    QTest::newRow("negative") << false << "VolumeEdit"
                              << "-1"
                              << "Volume: \"-1\" is not a number"
                              << "-1";
    QTest::newRow("group or decimal") << false << "PriceEdit"
                                      << "1,500"
                                      << "Price: \"1,500\" could mean 1500 or 1.500."
                                      << "1,500";
    QTest::newRow("other mark read as meant") << false << "StrengthEdit"
                                              << "46,5"
                                              << ""
                                              << "46.5";
    QTest::newRow("other mark with one decimal") << false << "PriceEdit"
                                                 << "1,5"
                                                 << ""
                                                 << "1.5";
    QTest::newRow("other mark, comma locale") << true << "VolumeEdit"
                                              << "0.75"
                                              << ""
                                              << "0,75";
    QTest::newRow("exponent form of a large price") << false << "PriceEdit"
                                                    << "1.235e+04"
                                                    << ""
                                                    << "1.235e+04";
    QTest::newRow("control character in the name") << false << "NameEdit"
                                                   << "Glen\x01 X\x1f"
                                                   << "Control characters were removed from Name."
                                                   << "Glen X";
    QTest::newRow("tab in the name stays") << false << "NameEdit"
                                           << "Glen\tX"
                                           << ""
                                           << "Glen\tX";
}

void TestRecordDlg::okRefusesWhatTheCatalogueCannotHold()
{
    QFETCH(bool, comma);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(QString, after);
    QLocale::setDefault(comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    TRecordDlg dlg(m_catalogue.session());
    dlg.NameEdit->setText(QStringLiteral("Kept"));
    dlg.NoseMemo->setPlainText(QStringLiteral("typed notes"));
    QLineEdit *edit = lineEditNamed(dlg, box);
    // setText skips the key filtering, so text that typing would not allow, such as "99999" in the
    // age box, reaches the OK check the way a paste would.
    edit->setText(typed);
    int finished = -1;
    connect(&dlg, &QDialog::finished, [&finished](int r) { finished = r; });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QString shown;
    bool answered = false;
    const std::function<void(QMessageBox *)> answer = [&](QMessageBox *b) {
        shown = b->text();
        answered = true;
        b->accept();
    };
    // With no note expected, ifModal answers a box only if one shows up within its 200 wait. A box
    // that appears anyway is still closed, and its text lands in shown, which then fails the
    // check.
    if (note.isEmpty())
        ifModal<QMessageBox>(answer, 200); // none is meant to come
    else
        whenModal<QMessageBox>(answer);
    dlg.OKBtn->click();
    if (note.isEmpty()) {
        QCOMPARE(finished, int(QDialog::Accepted));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    } else {
        // The note may come after click() returns, so the check waits up to 5000 ms for the
        // handler to run.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
        QVERIFY2(shown.startsWith(note), qPrintable(shown));
        QCOMPARE(finished, -1); // still open, with everything typed
        QVERIFY(dlg.isVisible());
        // Focus must go back to the box that was refused, and the text typed elsewhere must still
        // be there.
        QCOMPARE(dlg.focusWidget(), edit);
        QCOMPARE(dlg.NoseMemo->toPlainText(), QStringLiteral("typed notes"));
        // The name row is skipped here because in that row the name box is the one being tested.
        if (box != u"NameEdit")
            QCOMPARE(dlg.NameEdit->text(), QStringLiteral("Kept"));
    }
    QCOMPARE(edit->text(), after);
}

// The length limits come from the catalogue's schema: names and the three combos keep 125
// characters, and setText with 2000 characters is cut to 125. Once the age column is changed to
// INTEGER, a newly built dialog takes a five-digit age, while a year still stops at four digits.
void TestRecordDlg::limitsFollowTheSchema()
{
    TestCatalogue c;
    {
        TRecordDlg dlg(c.session());
        QCOMPARE(dlg.NameEdit->maxLength(), 125); // what a stored name keeps
        for (QComboBox *combo : {dlg.LocationCombo, dlg.DistCombo, dlg.ColorCombo})
            QCOMPARE(combo->lineEdit()->maxLength(), 125);
        dlg.NameEdit->setText(QString(2000, u'n'));
        QCOMPARE(dlg.NameEdit->text().size(), 125);
    }
    // A catalogue whose age column was widened takes larger ages.
    c.exec(QStringLiteral(R"(ALTER TABLE whisky ALTER COLUMN "age" TYPE INTEGER)"));
    TRecordDlg dlg(c.session());
    QTest::keyClicks(dlg.AgeEdit, QStringLiteral("99999"));
    QCOMPARE(dlg.AgeEdit->text(), QStringLiteral("99999"));
    QTest::keyClicks(dlg.DistEdit, QStringLiteral("99999"));
    QCOMPARE(dlg.DistEdit->text(), QStringLiteral("9999"));
}

// QTEST_MAIN creates the application and one instance of the test class. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRecordDlg)
#include "tst_recorddlg.moc"
