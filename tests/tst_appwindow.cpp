/*
 * Qt Test suite for the application shell. Data-driven rows check the pure helpers: status line,
 * caption, error full stop, file version and instance messages. The remaining tests build whole
 * TWhiskyMain windows on a CatalogueSession to check start-up, opening, failures, menus and
 * closing. initTestCase hands the temporary home and m_errors to UseTestHome, and every test reads
 * the error boxes it caused from that list. main creates DrammeryApplication before running the
 * tests, and cleanupTestCase shuts the engine down once all of them are done.
 */
#include "AboutBox.h"
#include "Application.h"
#include "FileVersion.h"
#include "InstanceMessage.h"
#include "MainWindow.h"
#include "ShellTexts.h"
#include "WindowTestHome.h"

#include <Catalogue.h>
#include <CatalogueSession.h>
#include <DbError.h>
#include <Engine.h>
#include <FilterControls.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Slots run in declaration order and share m_home, so files left by one test are seen by later
// ones: "blocker", "ok/first.wdb" and the settings file.
class TestAppWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors; // "caption|text" of every error box

    // Tests read this file after a close, overwrite it with chosen settings, or put a folder in
    // its place to make it unreadable or unwritable.
    QString settingsFile() const
    {
        return m_home.filePath(QStringLiteral("cfg/Drammery/whiskyconf.ini"));
    }
    // Rows get wid 100, 101, … in list order, so {"Glen A", "Glen B", "Islay C"} gives wid 101 to
    // "Glen B". Names go straight into the quoted literal, so callers pass names without a single
    // quote.
    void insertRecords(db::CatalogueSession &s, const QStringList &names)
    {
        for (int i = 0; i < names.size(); ++i) {
            s.MainQuery.setSql(
                QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, '%2'))")
                    .arg(100 + i)
                    .arg(names[i]));
            s.MainQuery.execute();
        }
        // One commit after all inserts, before the callers refresh the window and count the
        // records.
        s.MainTransaction.commit();
    }

private slots:
    void initTestCase() { UseTestHome(m_home, m_errors); }
    // Emptied before each test, so counts such as size() == 1 refer only to the boxes of the
    // current test.
    void init() { m_errors.clear(); }
    // Runs after the last test, when every window and session of the tests is already gone.
    void cleanupTestCase() { db::engine::shutdown(); }

    // In these rows the "Visible records" form appears only when some but not all records are
    // visible. 120 of 15 gives "Visible records 15 of 120", while 0 visible or all 120 visible
    // both show the total.
    void statusLine_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("text");
        QTest::newRow("all shown") << 120 << 120 << "Whisky in database 120";
        QTest::newRow("nothing matched") << 120 << 0 << "Whisky in database 120";
        QTest::newRow("some shown") << 120 << 15 << "Visible records 15 of 120";
        QTest::newRow("empty catalogue") << 0 << 0 << "Whisky in database 0";
    }
    void statusLine()
    {
        QFETCH(int, total);
        QFETCH(int, visible);
        QTEST(StatusLineText(total, visible), "text");
    }

    // The caption is "Drammery - " plus the file name without its folder and only its last
    // extension. "my.cellar.wdb" keeps "my.cellar"; a name without a dot, non-ASCII letters
    // included, is kept whole.
    void caption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain") << "/cellar/whisky.wdb"
                               << "Drammery - whisky";
        QTest::newRow("last extension only") << "/c/my.cellar.wdb"
                                             << "Drammery - my.cellar";
        QTest::newRow("no extension") << "/c/Ærø"
                                      << "Drammery - Ærø";
    }
    void caption()
    {
        QFETCH(QString, path);
        QTEST(CatalogueCaption(path), "caption");
    }

    // The rows show the rule: text ending in '.' or a lower code such as '!' or ',' stays as it
    // is. Text ending in a higher code, such as '/' or a letter, gets a '.' appended.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("added") << "Could not create directory: /x/"
                               << "Could not create directory: /x/.";
        QTest::newRow("has one") << "Done."
                                 << "Done.";
        QTest::newRow("lower code") << "Really!"
                                    << "Really!";
        QTest::newRow("comma counts as lower") << "list,"
                                               << "list,";
        QTest::newRow("letter") << "boom"
                                << "boom.";
        QTest::newRow("slash is higher") << "a/"
                                         << "a/.";
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QTEST(ErrorBoxText(message), "shown");
    }

    void fileVersion()
    {
        // This test program links the shell, so it carries the program's version record.
        QCOMPARE(FileVersionString(QCoreApplication::applicationFilePath()),
                 QStringLiteral("1.0.7.0"));
        QCOMPARE(FileVersionString(QStringLiteral("/bin/sh")), QStringLiteral("0.0.0.0"));
        QCOMPARE(FileVersionString(m_home.filePath(QStringLiteral("none"))),
                 QStringLiteral("0.0.0.0"));
        QCOMPARE(db::VersionToNumber(3, ProgramFileVersion()), 1000007000);
        TAbout about;
        about.setVersion(ProgramFileVersion());
        QCOMPARE(about.versionText(), QStringLiteral("Version 1.0.7.0"));
    }

    void instanceMessages()
    {
        const QString path = QStringLiteral("/home/me/Ærø/cellar.wdb");
        QByteArray wire = instance::EncodeMessage(1, path);
        // A 12-byte header, then the text as UTF-16 units plus one terminating unit. "x" therefore
        // takes 12 + 2·2 = 16 bytes.
        QCOMPARE(wire.size(), 12 + (path.size() + 1) * 2);
        wire += instance::EncodeMessage(7, QStringLiteral("x"));

        // 15 bytes is shorter than the first message, so the call asks for more. `partial` is a
        // separate array, so `wire` keeps every byte.
        QByteArray partial = wire.left(15);
        quint64 tag = 0;
        QString got;
        QCOMPARE(instance::TakeMessage(partial, tag, got), instance::Decoded::NeedMore);
        // Each successful call removes exactly one message from the front of `wire`; after the
        // second call nothing is left.
        QCOMPARE(instance::TakeMessage(wire, tag, got), instance::Decoded::Message);
        QCOMPARE(tag, quint64(1));
        QCOMPARE(got, path);
        QCOMPARE(instance::TakeMessage(wire, tag, got), instance::Decoded::Message);
        QCOMPARE(tag, quint64(7));
        QVERIFY(wire.isEmpty());

        // 40000 characters are refused outright as Malformed rather than waited for as NeedMore.
        QByteArray oversized = instance::EncodeMessage(1, QString(40000, u'a'));
        QCOMPARE(instance::TakeMessage(oversized, tag, got), instance::Decoded::Malformed);
        QByteArray odd = instance::EncodeMessage(1, QStringLiteral("ab"));
        // Writing 5 into header byte 8 of an otherwise valid message must make TakeMessage reject
        // it.
        odd[8] = 5;
        QCOMPARE(instance::TakeMessage(odd, tag, got), instance::Decoded::Malformed);
    }

    // An error thrown by an event handler is shown by the application and the loop goes on.
    void errorsFromHandlersAreShown()
    {
        bool after = false;
        // The throwing timer fires first. The 10 ms timer sets `after` only if the event loop
        // carried on past the throw, and QTRY_VERIFY keeps that loop running.
        QTimer::singleShot(
            0, [] { throw db::DbError(QStringLiteral("lock conflict on no wait transaction")); });
        QTimer::singleShot(10, [&] { after = true; });
        QTRY_VERIFY(after);
        // The caption is the program's name, and the full-stop rule adds '.' because the text ends
        // in a letter.
        QCOMPARE(m_errors, QStringList{"Drammery|lock conflict on no wait transaction."});
    }

    // A start with "-open=" of a missing file creates it with its seed values and shows it; the
    // counts follow the data; closing saves all six sections, commits and disconnects.
    void startOpenAndClose()
    {
        // The "cellars" folder does not exist yet; "-open=" creates it together with the file, and
        // the caption drops only ".wdb".
        const QString path = m_home.filePath(QStringLiteral("cellars/my.cellar.wdb"));
        db::CatalogueSession session;
        {
            TWhiskyMain w(session, {QStringLiteral("-open=") + path});
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            QVERIFY(QFileInfo::exists(path));
            QCOMPARE(w.windowTitle(), QStringLiteral("Drammery - my.cellar"));
            QCOMPARE(w.statusText(), QStringLiteral("Whisky in database 0"));
            QCOMPARE(w.FileName, path);
            // No web search is current on this start; in webMenuFromSettings, configured searches
            // make it 0.
            QCOMPARE(w.curWebMode, -1);

            // Rows are added behind the window's back, so both RefreshCatalogue and CountRecords
            // are needed before TotalCount and the status line change.
            insertRecords(session, {"Glen A", "Glen B", "Islay C"});
            w.RefreshCatalogue();
            w.CountRecords();
            QCOMPARE(w.TotalCount, 3);
            QCOMPARE(w.statusText(), QStringLiteral("Whisky in database 3"));

            // "Glen" matches 2 of the 3 names. After the refresh, UpdateStatusLine switches to the
            // "Visible records" form because 2 < 3.
            w.FindEdit->setEditText(QStringLiteral("Glen"));
            w.RefreshCatalogue();
            w.UpdateStatusLine();
            QCOMPARE(w.VisCount(), 2);
            QCOMPARE(w.statusText(), QStringLiteral("Visible records 2 of 3"));

            // A quick edit left in the open transaction survives the close.
            session.MainQuery.setSql(
                QStringLiteral(R"(UPDATE whisky SET "bookmark" = -1 WHERE "wid" = 101)"));
            session.MainQuery.execute();
            // These choices must reach the settings file as SortField=5 and SortDir=1.
            w.viewChoices().SortField = 5;
            w.viewChoices().sortDescending = true;
            QVERIFY(w.close());
            // close() returned true and the connection is gone, so the pending bookmark update was
            // handled by the close.
            QVERIFY(!session.CatalogueDb.isConnected());

            // A search pause ending after the close (as while a slow backup is written) reads
            // nothing and leaves the catalogue closed.
            QTimer &pause = w.findChild<FilterControls *>()->SearchTimer;
            QSignalSpy ended(&pause, &QTimer::timeout);
            pause.start(0);
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
            QVERIFY(!session.CatalogueDb.isConnected());
        }
        // Read after the window is destroyed, once every section has been written.
        QFile ini(settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        for (const char *section :
             {"[Position]", "[Filters]", "[WebSearch]", "[DataBase]", "[CSV]", "[XML]"})
            QVERIFY2(text.contains(QLatin1String(section)), section);
        QVERIFY(text.contains(QStringLiteral("SortField=5")));
        QVERIFY(text.contains(QStringLiteral("SortDir=1")));
        // Connection credentials are expected to stay out of the settings file.
        QVERIFY(!text.contains(QStringLiteral("Password")));

        // The next start without "-open=" finds the catalogue again and the edit in it.
        db::CatalogueSession again;
        TWhiskyMain w2(again, {});
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        // Compared as canonical paths, so a different spelling of the same file still matches.
        QCOMPARE(QFileInfo(again.CatalogueDb.databaseName()).canonicalFilePath(),
                 QFileInfo(path).canonicalFilePath());
        // The count is already right after construction, so start-up counts the records. SortField
        // comes back from the saved settings.
        QCOMPARE(w2.TotalCount, 3);
        QCOMPARE(w2.viewChoices().SortField, 5);
        again.MainQuery.setSql(
            QStringLiteral(R"(SELECT "bookmark" FROM whisky WHERE "wid" = 101)"));
        again.MainQuery.open();
        // The uncommitted bookmark edit from the first window is now visible in a new session.
        QCOMPARE(again.MainQuery.asInteger(0), -1);
        again.MainQuery.close();
        w2.close();
    }

    // A catalogue whose folder cannot be made is reported; the caption and view stay as they were.
    void uncreatableFolderIsReported()
    {
        // A plain file: no folder can be made under it, and failedStartStepLeavesUsableWindow uses
        // it again later.
        const QString blocker = m_home.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString first = m_home.filePath(QStringLiteral("ok/first.wdb"));
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + first});
        QVERIFY(m_errors.isEmpty());
        const QString caption = w.windowTitle();
        // Guarded runs the call the way event handlers are run, so an error thrown inside it
        // should come out as exactly one box in m_errors.
        DrammeryApplication::Guarded(
            [&] { w.OpenCatalogue(blocker + QStringLiteral("/sub/x.wdb")); });
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].startsWith(QStringLiteral("Drammery|Could not create directory: ")),
                 qPrintable(m_errors[0]));
        // The directory text ends in '/', so the full-stop rule adds '.', as in the "added" row of
        // fullStopRule_data.
        QVERIFY(m_errors[0].endsWith(u'.'));
        QCOMPARE(w.windowTitle(), caption);
        w.close();
    }

    void badFileLeavesTheOpenCatalogue_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no database at all") << "junk";
        QTest::newRow("pages lost inside") << "zeroed";
    }

    // A file that fails to open is not shown as open, not saved as the last catalogue, and does
    // not replace the catalogue that was open.
    void badFileLeavesTheOpenCatalogue()
    {
        QFETCH(QString, damage);
        // Each row uses its own folder, so the rows share no files.
        const QString first = m_home.filePath(QStringLiteral("keep-%1/first.wdb").arg(damage));
        const QString bad = m_home.filePath(QStringLiteral("keep-%1/bad.wdb").arg(damage));
        db::CatalogueSession session;
        {
            TWhiskyMain w(session, {QStringLiteral("-open=") + first});
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            insertRecords(session, {"Kept"});
            w.RefreshCatalogue();
            w.CountRecords();
            // A copy of a sound file with the middle of it zeroed still starts like a catalogue.
            QFile::remove(bad);
            QVERIFY(QFile::copy(first, bad));
            QFile f(bad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == u"junk") {
                // Overwrites the first 8192 bytes with 'x', so the file no longer starts like a
                // database.
                QVERIFY(f.write(QByteArray(8192, 'x')) == 8192);
            } else {
                // Zeroes everything except the first two and last two 4096-byte pages. A
                // 40960-byte file keeps bytes 0–8191 and 32768–40959 and loses 24576 bytes in
                // between. The `> 0` check needs a file larger than 16384 bytes.
                QVERIFY(f.seek(2 * 4096));
                QVERIFY(f.write(QByteArray(int(f.size()) - 4 * 4096, '\0')) > 0);
            }
            f.close();
            const QString caption = w.windowTitle();
            const QString status = w.statusText();
            DrammeryApplication::Guarded([&] { w.OpenCatalogue(bad); });
            QVERIFY2(m_errors.size() == 1 && m_errors[0].startsWith(QStringLiteral(
                                                 "Drammery|Cannot open the catalogue")),
                     qPrintable(m_errors.join(u'\n')));
            QCOMPARE(w.windowTitle(), caption);
            QCOMPARE(w.statusText(), status);
            // FileName, databaseName and the connection all still belong to the first catalogue.
            QCOMPARE(w.FileName, first);
            QCOMPARE(session.CatalogueDb.databaseName(), first);
            QVERIFY(session.CatalogueDb.isConnected());
            // A fresh count still finds the one "Kept" record of the catalogue that stayed open.
            w.CountRecords();
            QCOMPARE(w.TotalCount, 1);
            QVERIFY(w.close());
        }
        QFile ini(settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        // Only the catalogue that really opened is remembered as the last one.
        QVERIFY2(text.contains(QStringLiteral("first.wdb")) &&
                     !text.contains(QStringLiteral("bad.wdb")),
                 qPrintable(text));
    }

    // The command table: captions with access keys, shortcuts and separators, menu by menu.
    void commandTable_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("file") << "&File"
                              << QStringList{"&New",
                                             "&Open",
                                             "Open on ser&ver\u2026",
                                             "S&hare this catalogue\u2026",
                                             "Re&load [F5]",
                                             "Re&connect",
                                             "-",
                                             "Import from CSV file",
                                             "&Export to CSV file",
                                             "-",
                                             "Import from XML file",
                                             "Export to &XML file",
                                             "Include bottle state",
                                             "-",
                                             "&Print… [Ctrl+P]",
                                             "Export &PDF…",
                                             "-",
                                             "&Back up now…",
                                             "&Restore from backup…",
                                             "&Check catalogue",
                                             "-",
                                             "&Options",
                                             "-",
                                             "&Exit"};
        // Four groups of radio-style choices, each starting with "All", divided by separators.
        QTest::newRow("filters") << "F&ilters"
                                 << QStringList{"All", "Owned",      "Not owned",      "-",
                                                "All", "Tasted",     "Not tasted",     "-",
                                                "All", "Bookmarked", "Not bookmarked", "-",
                                                "All", "Drink soon"};
        QTest::newRow("whisky") << "&Whisky"
                                << QStringList{"&Add [Ctrl+A]",
                                               "&Edit [Ctrl+E]",
                                               "&Delete [Ctrl+D]",
                                               "-",
                                               "Change date tasted",
                                               "&Wish [F3]",
                                               "-",
                                               "Open a bottle [Ctrl+Shift+O]",
                                               "Pour [Ctrl+Shift+P]",
                                               "Finish bottle [Ctrl+Shift+F]",
                                               "-",
                                               "&Web Search [Ctrl+W]",
                                               "-",
                                               "&Statistics\u2026 [Ctrl+T]"};
        QTest::newRow("bookmarks")
            << "&Bookmarks"
            << QStringList{"Set/Remove Bookmark [Ins]",   "-", "Next bookmark [F2]",
                           "Previous bookmark [Ctrl+F2]", "-", "Clear all bookmarks"};
        QTest::newRow("help") << "&Help"
                              << QStringList{"&About", "Visit Home Page", "Drammery for Android",
                                             "-", "Make a donation"};
    }
    void commandTable()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("ok/first.wdb"))});
        QMenu *found = nullptr;
        // Matches the menu's text exactly, '&' included; QVERIFY(found) fails the row when no
        // top-level menu has that text.
        for (QAction *a : w.menuBar()->actions())
            if (a->text() == menu)
                found = a->menu();
        QVERIFY(found);
        QStringList shown;
        for (QAction *a : found->actions()) {
            QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
            if (!a->shortcut().isEmpty())
                text += QStringLiteral(" [%1]").arg(a->shortcut().toString());
            shown << text;
        }
        QCOMPARE(shown, items);
        QVERIFY(w.close());
    }

    void donationPicture_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("shown");
        QTest::newRow("default") << QStringList() << true;
        // Written in capitals while the test's comment names "-nodonate", so this row expects the
        // switch to match in any case.
        QTest::newRow("-nodonate") << QStringList{"-NODONATE"} << false;
    }
    // "-nodonate" hides the picture on the band; the Help menu keeps its entry.
    void donationPicture()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, shown);
        db::CatalogueSession session;
        // `args` is the row's local copy; "-open=" is appended after the switch under test.
        TWhiskyMain w(session, args << QStringLiteral("-open=") +
                                           m_home.filePath(QStringLiteral("ok/first.wdb")));
        // Needed because isVisible() is false for every child of a window that was never shown.
        w.show();
        QCOMPARE(w.DonateImage->isVisible(), shown);
        // The Help menu entry stays visible and enabled whatever the picture does.
        QVERIFY(w.DonateAct->isVisible());
        QVERIFY(w.DonateAct->isEnabled());
        QVERIFY(w.close());
    }

    // A catalogue the engine cannot create gets the "4:" box of its own; the refill that follows
    // reports the engine's error through the application's handler.
    void failedCreationShowsItsOwnBox()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("ok/first.wdb"))});
        QVERIFY(m_errors.isEmpty());
        // A 300-character file name is longer than common file systems accept for one name, so the
        // engine cannot create the file.
        const QString tooLong =
            m_home.filePath(QStringLiteral("long/") + QString(300, u'a') + QStringLiteral(".wdb"));
        DrammeryApplication::Guarded([&] { w.OpenCatalogue(tooLong); });
        // Two boxes: first the one captioned "Error" whose text starts with "4:", then a
        // "Drammery" box from the refill that follows.
        QVERIFY2(m_errors.size() == 2, qPrintable(m_errors.join(u'\n')));
        QVERIFY2(m_errors[0].startsWith(QStringLiteral("Error|4:")), qPrintable(m_errors[0]));
        QVERIFY(m_errors[1].startsWith(QStringLiteral("Drammery|")));
        // Unlike badFileLeavesTheOpenCatalogue, the previous catalogue is not connected
        // afterwards.
        QVERIFY(!session.CatalogueDb.isConnected());
        QVERIFY(w.close());
    }

    // Web searches from the settings fill the web menu and make the first one current.
    void webMenuFromSettings()
    {
        // Makes the settings folder, which may not exist yet, and Truncate replaces whatever
        // earlier tests saved.
        QDir().mkpath(QFileInfo(settingsFile()).path());
        QFile ini(settingsFile());
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The quoted first entry keeps its comma, so Names holds two entries: "Shop, Europe" and
        // "Wiki".
        ini.write("[WebSearch]\nNames=\"Shop, "
                  "Europe\",Wiki\nURLs=https://a.example/%N,https://b.example/%n\n");
        ini.close();
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("ok/first.wdb"))});
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(w.WebNames, (QStringList{"Shop, Europe", "Wiki"}));
        QCOMPARE(w.curWebMode, 0);
        QStringList captions;
        for (QAction *a : w.WebMenu->actions())
            captions << a->text();
        QCOMPARE(captions, w.WebNames);
        // The first entry is checked, and the web search button's tooltip names that current
        // search.
        QVERIFY(w.WebMenu->actions().front()->isChecked());
        QCOMPARE(w.WebSearchBtn->toolTip(), QStringLiteral("Shop, Europe"));
        QVERIFY(w.close());
    }

    // A settings file that cannot be read stops the start-up with a message; closing still
    // commits and disconnects although the file cannot be written either.
    void unreadableSettingsFile()
    {
        QFile::remove(settingsFile());
        // With a folder at the file's path, the settings can be neither read nor written.
        QVERIFY(QDir().mkpath(settingsFile())); // a folder where the file should be
        db::CatalogueSession session;
        {
            TWhiskyMain w(session, {});
            QCOMPARE(m_errors.size(), 1);
            QVERIFY2(m_errors[0].contains(QStringLiteral("could not be read")),
                     qPrintable(m_errors[0]));
            QVERIFY(w.close());
        }
        QCOMPARE(m_errors.size(), 2);
        // The second box comes from closing, when the settings cannot be written.
        QVERIFY2(m_errors[1].contains(QStringLiteral("could not be")), qPrintable(m_errors[1]));
        // rmdir works only on an empty folder; removing it gives later tests a usable settings
        // path again.
        QVERIFY(QDir().rmdir(settingsFile()));
    }

    // When the settings cannot be written at closing, the error is shown and the pending quick
    // edit is still committed.
    void unwritableSettingsStillCommit()
    {
        // The settings file is replaced by a folder only after start-up, so only saving at close
        // can fail here.
        const QString path = m_home.filePath(QStringLiteral("ok/commit.wdb"));
        db::CatalogueSession session;
        {
            TWhiskyMain w(session, {QStringLiteral("-open=") + path});
            QVERIFY(m_errors.isEmpty());
            insertRecords(session, {"Kept"});
            session.MainQuery.setSql(
                QStringLiteral(R"(UPDATE whisky SET "rating" = 7 WHERE "wid" = 100)"));
            session.MainQuery.execute();
            QFile::remove(settingsFile());
            QVERIFY(QDir().mkpath(settingsFile()));
            QVERIFY(w.close());
            // Exactly one box, from saving, and the connection is still closed afterwards.
            QCOMPARE(m_errors.size(), 1);
            QVERIFY(!session.CatalogueDb.isConnected());
        }
        QVERIFY(QDir().rmdir(settingsFile()));
        // Reopens the file with the program's version number 1000007000 and the SYSDBA user; 0 is
        // the result a good open gives here.
        QCOMPARE(
            db::OpenCatalogueFile(session, path, 1000007000, {QStringLiteral("SYSDBA"), QString()}),
            0);
        session.MainQuery.setSql(
            QStringLiteral(R"(SELECT "rating" FROM whisky WHERE "wid" = 100)"));
        session.MainQuery.open();
        QCOMPARE(session.MainQuery.asInteger(0), 7);
        session.MainQuery.close();
        // The session outlives the test, so its transaction is committed and its connection closed
        // here.
        session.MainTransaction.commit();
        session.CatalogueDb.disconnect();
    }

    // A settings folder that cannot be created stops the start-up at that step; the window still
    // comes up, without a catalogue, and closes cleanly.
    void failedStartStepLeavesUsableWindow()
    {
        // The old value is kept so it can be restored at the end of the test.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // Points the config home below "blocker", the plain file from uncreatableFolderIsReported,
        // which runs earlier, so the settings folder cannot be made.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("blocker/cfg")).toLocal8Bit());
        db::CatalogueSession session;
        {
            TWhiskyMain w(session, {});
            QCOMPARE(m_errors.size(), 1);
            QVERIFY(m_errors[0].startsWith(QStringLiteral("Drammery|")));
            // Only the program name shows, because no catalogue was opened.
            QCOMPARE(w.windowTitle(), QStringLiteral("Drammery"));
            QVERIFY(!session.CatalogueDb.isConnected());
            // Open still works, with the menus and captions of a first start.
            QCOMPARE(w.SortFieldBtn->text(), QStringLiteral("Name"));
            QCOMPARE(w.GroupFieldBtn->text(), QStringLiteral("None"));
            w.OpenCatalogue(m_home.filePath(QStringLiteral("later/opened.wdb")));
            QCOMPARE(w.windowTitle(), QStringLiteral("Drammery - opened"));
            QCOMPARE(w.statusText(), QStringLiteral("Whisky in database 0"));
            QVERIFY(w.close());
        }
        qputenv("XDG_CONFIG_HOME", saved);
        // Opening and closing after the failed start add no further box.
        QCOMPARE(m_errors.size(), 1);
    }
};

// Uses the program's own application class instead of QTEST_MAIN, so errorsFromHandlersAreShown
// exercises its handling of errors thrown from the event loop.
int main(int argc, char *argv[])
{
    // Must exist before qExec, because the tests build widgets and run timers and event loops.
    DrammeryApplication app(argc, argv);
    TestAppWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appwindow.moc"
