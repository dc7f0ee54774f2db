/*
 * Qt Test suite that drives the main window's report commands on a catalogue opened from a
 * temporary home folder. Each test makes its own CatalogueSession and a TWhiskyMain given an
 * -open= argument, then writes rows through the session's MainQuery. The tests cover PDF export
 * text, read back with pdftotext, the state of the Print and Export PDF actions, layout switching
 * in the print preview, and how the layout and thumbnail choices are kept in the settings file.
 * Every test that checks it expects m_errors, handed to UseTestHome, to stay empty.
 */
#include "Application.h"
#include "MainWindow.h"
#include "ReportCommands.h"
#include "Settings.h"
#include "WindowTestHome.h"

#include <CatalogueSession.h>
#include <Engine.h>
#include <IniFile.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the external pdftotext tool with "-" so the text comes on standard output. It returns an
// empty string if the tool does not finish within 60 seconds or exits non-zero, so the later
// contains checks fail and print the text they got.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reuses the session's one MainQuery, so each call replaces the previous statement. Nothing is
// committed here; statements stay in the session's transaction until a commit.
void run(db::CatalogueSession &s, const QString &sql)
{
    s.MainQuery.setSql(sql);
    s.MainQuery.execute();
}

// Two distilleries and `extra` more records of a third, each with a long note.
void fill(db::CatalogueSession &s, int extra = 0)
{
    run(s, QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (1, 'Ardbeg'))"));
    run(s,
        QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (2, 'Glenfiddich'))"));
    run(s, QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (3, 'Mortlach'))"));
    // Price 40 plus 45 gives the Ardbeg subtotal of 85 that the grouped row expects. The fourth
    // record has a NULL price.
    const char *rows[] = {
        R"((1, 'Ardbeg Ten', 1, 40, 0))",
        R"((2, 'Ardbeg An Oa', 1, 45, 0))",
        R"((3, 'Glenfiddich 12', 2, 30, 0))",
        R"((4, 'Glenfiddich 15', 2, NULL, 0))",
    };
    for (const char *row : rows)
        run(s,
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "distillery", "price", "rating") VALUES %1)")
                .arg(QLatin1String(row)));
    // Extra records get wid 100 and up, so they never collide with wid 1 to 4. Each nose is bound
    // as parameter 0: a 32-character sentence repeated 12 times, 384 characters.
    for (int i = 0; i < extra; ++i) {
        s.MainQuery.setSql(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "distillery", "price", "nose") VALUES (%1, 'Mortlach %1', 3, 20, ?))")
                .arg(100 + i));
        s.MainQuery.setParam(0, QStringLiteral("Meaty, sulphur and old leather. ").repeated(12));
        s.MainQuery.execute();
    }
    // One commit covers the distilleries, the four fixed records and all extra ones.
    s.MainTransaction.commit();
}

} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT

    using Choice = std::pair<report::ReportLayout, bool>; // layout, thumbnails
    // Packs the window's current report options into a pair, so QCOMPARE can check layout and
    // thumbnails in one step.
    static Choice choiceOf(const TWhiskyMain &w)
    {
        return {w.reports()->options().layout, w.reports()->options().thumbnails};
    }

    // Home folder for the settings file, the .wdb catalogues and the exported PDF, kept for the
    // whole test case.
    QTemporaryDir m_home;
    QStringList m_errors;

private slots:
    void initTestCase()
    {
        // The C locale keeps the decimal point in the exported numbers, for example "85.00",
        // independent of the machine.
        QLocale::setDefault(QLocale::c());
        UseTestHome(m_home, m_errors);
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    // The PDF holds what the window shows: its search and grouping, and a quick edit that is
    // still waiting in the pending transaction.
    void exportFollowsTheWindow_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // With the search "glen", only the two Glenfiddich records are expected, hence "Records:
        // 2" and no "Ardbeg".
        QTest::newRow("a search") << QStringLiteral("glen") << -1
                                  << QStringList{QStringLiteral("Glenfiddich 15"),
                                                 QStringLiteral("Records: 2")}
                                  << QStringList{QStringLiteral("Ardbeg")};
        QTest::newRow("grouped") << QString() << 16
                                 << QStringList{QStringLiteral("Ardbeg"),
                                                QStringLiteral("2 records, subtotal 85.00 €"),
                                                QStringLiteral("Glenfiddich"),
                                                QStringLiteral("Records: 4")}
                                 << QStringList{};
    }
    void exportFollowsTheWindow()
    {
        QFETCH(QString, find);
        QFETCH(int, group);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The group value is part of the file name, so each data row opens its own catalogue:
        // export--1.wdb and export-16.wdb.
        const QString path = m_home.filePath(QStringLiteral("export-%1.wdb").arg(group));
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path});
        fill(session);
        // The grouping and the search are set first, and the refresh after them applies both
        // before the export.
        w.viewChoices().GroupField = group;
        w.FindEdit->setEditText(find);
        w.RefreshCatalogue();
        // A rating key changes the row at once and leaves its statement uncommitted.
        run(session, QStringLiteral(R"(UPDATE whisky SET "rating" = 77 WHERE "wid" = 4)"));

        const QString pdf = m_home.filePath(QStringLiteral("window.pdf"));
        QVERIFY(w.reports()->exportPdf(pdf, {}));
        const QString text = pdfText(pdf);
        // "77" is checked in every row. It is the uncommitted rating of wid 4, Glenfiddich 15,
        // which matches both the search and the grouped view.
        for (const QString &s : present + QStringList{QStringLiteral("77")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
        for (const QString &s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" found in:\n") + text));
        QVERIFY(m_errors.isEmpty());
        QVERIFY(w.close());
    }

    // On a freshly opened, empty catalogue, Print must carry Ctrl+P, and both Print and Export PDF
    // must be enabled.
    void commands()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("c.wdb"))});
        ReportCommands *reports = w.reports();
        QVERIFY(reports);
        QCOMPARE(reports->PrintAct->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(reports->PrintAct->isEnabled());
        QVERIFY(reports->ExportPdfAct->isEnabled());
        QVERIFY(w.close());
    }

    // The layout is chosen in the preview; the cards read the notes the inventory left out.
    void previewSwitchesLayouts()
    {
        const QString path = m_home.filePath(QStringLiteral("preview.wdb"));
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path});
        // Thirty extra records with long nose notes are enough for one inventory page but more
        // than three card pages.
        fill(session, 30);
        w.RefreshCatalogue();
        const auto dialog = w.reports()->createPreview();
        QVERIFY(dialog);
        // The layout combo box and the thumbnail check box are found by object name, the preview
        // widget by type.
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        auto *layout = dialog->findChild<QComboBox *>(QStringLiteral("reportLayout"));
        auto *thumbnails = dialog->findChild<QCheckBox *>(QStringLiteral("reportThumbnails"));
        QVERIFY(preview && layout && thumbnails);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // QTRY polls until the preview has laid out its single inventory page, or fails after 10
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(preview->pageCount(), 1, 10000);

        // Index 1 in the combo box is the Cards layout. The check box must then be disabled, and
        // the preview must grow beyond three pages.
        layout->setCurrentIndex(1);
        QCOMPARE(w.reports()->options().layout, report::ReportLayout::Cards);
        QVERIFY(!thumbnails->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 3, 10000);
        QVERIFY(m_errors.isEmpty());
        dialog->close();
        QVERIFY(w.close());
    }

    // Print and Export PDF start with the layout and thumbnails chosen last, kept in the settings
    // file; a file without them, or with a layout this version does not know, gives the defaults.
    void choicesKeptInTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("before"); // the settings file's [Report] section
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("thumbnails");
        using report::ReportLayout;
        QTest::newRow("an earlier settings file")
            << QByteArray() << int(ReportLayout::Inventory) << false;
        QTest::newRow("cards") << QByteArray("[Report]\nLayout=1\nThumbnails=0\n")
                               << int(ReportLayout::Cards) << false;
        QTest::newRow("inventory with thumbnails")
            << QByteArray("[Report]\nLayout=0\nThumbnails=1\n") << int(ReportLayout::Inventory)
            << true;
        // An unknown layout value falls back to Inventory, while Thumbnails=1 is still honoured.
        QTest::newRow("a layout unknown here") << QByteArray("[Report]\nLayout=7\nThumbnails=1\n")
                                               << int(ReportLayout::Inventory) << true;
    }
    void choicesKeptInTheSettingsFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, layout);
        QFETCH(bool, thumbnails);
        const QString path = m_home.filePath(QStringLiteral("kept.wdb"));
        QString ini;
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {QStringLiteral("-open=") + path});
            ini = SettingsFilePath(w.folders());
            QVERIFY(w.close());
        }
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is truncated and keeps only a [Backup] section plus the row's [Report] text. An
        // empty "before" leaves no [Report] section at all.
        f.write("[Backup]\nKeep=0\n" + before);
        f.close();

        const Choice loaded{report::ReportLayout(layout), thumbnails};
        // Both values are flipped, so the saved file must differ from what was loaded. This proves
        // the second window writes the choices rather than leaving the file as it was.
        const Choice changed{loaded.first == report::ReportLayout::Cards
                                 ? report::ReportLayout::Inventory
                                 : report::ReportLayout::Cards,
                             !thumbnails};
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {QStringLiteral("-open=") + path});
            QCOMPARE(choiceOf(w), loaded);
            w.reports()->setOptions({changed.first, changed.second});
            QVERIFY(w.close());
        }
        IniFile written;
        written.load(ini);
        // The default of -1 makes a missing key fail. Cards is expected as 1 and Inventory as 0.
        QCOMPARE(written.readInteger(QStringLiteral("Report"), QStringLiteral("Layout"), -1),
                 changed.first == report::ReportLayout::Cards ? 1 : 0);
        QCOMPARE(written.readBool(QStringLiteral("Report"), QStringLiteral("Thumbnails"), false),
                 changed.second);
        // A third window must start with the changed choices read back from the file.
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path});
        QCOMPARE(choiceOf(w), changed);
        QVERIFY(w.close());
        QVERIFY(m_errors.isEmpty());
    }
};

QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
