/*
 * Tests the command-line parser and the choice of data folders. initTestCase points HOME,
 * XDG_CONFIG_HOME and TMPDIR into one temporary folder and turns QStandardPaths test mode off, so
 * every folder the code derives lands there. init clears the U3 variables before each test, so
 * only u3Mode sees them. Each _data table feeds the test of the same name through QFETCH and
 * QTEST. The mode tests call DetermineDataFolders with a program folder and two flags it may
 * change, then check the returned folders, which of them exist and with what permissions.
 */
#include "CommandLine.h"
#include "DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestAppFolders : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // A null QString unsets the variable and any other value, an empty one included, sets it in
    // the local 8-bit encoding; environmentValue relies on this for its unset row.
    void setEnv(const char *name, const QString &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

private slots:
    void initTestCase()
    {
        // Every mode runs against a home of its own.
        setEnv("HOME", m_home.path());
        // installedMode expects the settings under this folder, as cfg/Drammery/.
        setEnv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("cfg")));
        setEnv("TMPDIR", m_home.filePath(QStringLiteral("tmp")));
        // The temporary folder must exist before any mode test runs; missingTempFolderIsReported
        // points TMPDIR elsewhere on purpose.
        QDir().mkpath(m_home.filePath(QStringLiteral("tmp")));
        // With test mode off, writableLocation follows HOME and the XDG variables set above.
        QStandardPaths::setTestModeEnabled(false);
    }
    void init()
    {
        // Unset before every test, so the values u3Mode sets do not reach the tests run after it.
        for (const char *v : {"U3_DEVICE_SERIAL", "U3_APP_DATA_PATH", "U3_DEVICE_DOCUMENT_PATH"})
            qunsetenv(v);
    }

    void parseCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<bool>("portableApps");
        QTest::addColumn<bool>("noDonate");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("nothing") << QStringList() << false << false << false << QString();
        QTest::newRow("portable") << QStringList{"-portable"} << true << false << false
                                  << QString();
        QTest::newRow("upper case counts")
            << QStringList{"-PORTABLE"} << true << false << false << QString();
        // Only a single dash followed by the exact name counts; a double dash, an "=value" on a
        // switch, no dash, a longer name or "-open" without "=" is ignored.
        QTest::newRow("near misses ignored")
            << QStringList{"--portable", "-portable=1", "portable", "-nodonate2", "-open"} << false
            << false << false << QString();
        QTest::newRow("both layouts")
            << QStringList{"-PortableApps", "-portable"} << true << true << false << QString();
        QTest::newRow("no donate")
            << QStringList{"-NoDonate"} << false << false << true << QString();
        // The option name is matched in any case, but the value keeps its own case.
        QTest::newRow("open keeps case") << QStringList{"-OPEN=/Data/A.wdb"} << false << false
                                         << false << QStringLiteral("/Data/A.wdb");
        // A later -open replaces an earlier one, and the bare "x" between them is not taken.
        QTest::newRow("second open counts")
            << QStringList{"-open=/a.wdb", "x", "-Open=/Ærø/b.wdb"} << false << false << false
            << QStringLiteral("/Ærø/b.wdb");
        // An empty value leaves FileName null, the same as giving no -open at all.
        QTest::newRow("empty open")
            << QStringList{"-open="} << false << false << false << QString();
    }
    void parseCommandLine()
    {
        QFETCH(QStringList, args);
        CommandLineOptions o;
        ParseCommandLine(args, o);
        QTEST(o.doPortable, "portable");
        QTEST(o.doPortableApps, "portableApps");
        QTEST(o.noDonate, "noDonate");
        QTEST(o.FileName, "fileName");
    }

    void cataloguePaths_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("paths");
        // A file manager passes an existing file of any name.
        const QString existing = m_home.filePath(QStringLiteral("cellar.fdb"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A bare argument is a catalogue when it ends in .wdb in any case or names an existing
        // file; gone.fdb fails both and is dropped.
        QTest::newRow("bare catalogue")
            << QStringList{"/cellar/Ærø.wdb"} << QStringList{"/cellar/Ærø.wdb"};
        QTest::newRow("suffix in any case") << QStringList{"a.WDB"} << QStringList{"a.WDB"};
        QTest::newRow("existing file") << QStringList{existing} << QStringList{existing};
        QTest::newRow("missing file without suffix")
            << QStringList{m_home.filePath(QStringLiteral("gone.fdb")), "portable", "x"}
            << QStringList();
        QTest::newRow("in order with open")
            << QStringList{"/a.wdb", "-OPEN=/b.wdb", "-portable", "c.wdb"}
            << QStringList{"/a.wdb", "/b.wdb", "c.wdb"};
        // The value after -style, --platform or -session is skipped even when it ends in .wdb or
        // exists; only d.wdb follows no such option.
        QTest::newRow("toolkit values are not catalogues")
            << QStringList{"-style", "x.wdb", "--platform", existing, "-session", "s.wdb", "d.wdb"}
            << QStringList{"d.wdb"};
        // An argument starting with a dash is never a path, whatever its suffix.
        QTest::newRow("options are never paths")
            << QStringList{"--help.wdb", "-nodonate", "-x.wdb"} << QStringList();
    }
    void cataloguePaths()
    {
        QFETCH(QStringList, args);
        QTEST(CataloguePaths(args), "paths");
        CommandLineOptions o;
        ParseCommandLine(args, o);
        QFETCH(QStringList, paths);
        // FileName is the last catalogue path; for "in order with open" that is "c.wdb", and an
        // empty list gives a null string.
        QCOMPARE(o.FileName, paths.isEmpty() ? QString() : paths.back());
    }

    void requestedInfo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("request");
        // Only the double-dash forms count, so "-h", "-help" and "-version" give None.
        QTest::newRow("none") << QStringList{"-open=/a.wdb", "-h", "-help", "-version"}
                              << int(InfoRequest::None);
        QTest::newRow("help") << QStringList{"/a.wdb", "--help"} << int(InfoRequest::Help);
        QTest::newRow("first wins")
            << QStringList{"--version", "--help"} << int(InfoRequest::Version);
    }
    void requestedInfo()
    {
        QFETCH(QStringList, args);
        QTEST(int(RequestedInfo(args)), "request");
    }

    void stripTwoFolderLevels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stripped");
        // The rows cut "App/Prog" from the deep path, two levels from "/a/bb/cc/", the one level
        // above the root from "/ab/cd/", and leave "/p/" unchanged with its slash.
        QTest::newRow("deep") << "/media/e/Apps/Suite/App/Prog/"
                              << "/media/e/Apps/Suite";
        QTest::newRow("two levels") << "/a/bb/cc/"
                                    << "/a";
        QTest::newRow("one level") << "/ab/cd/"
                                   << "/ab";
        QTest::newRow("too short to cut") << "/p/"
                                          << "/p/";
    }
    void stripTwoFolderLevels()
    {
        QFETCH(QString, path);
        QTEST(StripTwoFolderLevels(path), "stripped");
    }

    void environmentValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << "/media/u3/data"
                             << "/media/u3/data";
        QTest::newRow("unset") << QString() << QString();
        // A value that is just the variable's own name in percent signs, matched without regard to
        // case, counts as unset; other text in percent signs is kept.
        QTest::newRow("unexpanded name") << "%drammery_test_var%" << QString();
        QTest::newRow("percent text kept") << "%other%"
                                           << "%other%";
    }
    void environmentValue()
    {
        QFETCH(QString, value);
        setEnv("DRAMMERY_TEST_VAR", value);
        QTEST(EnvironmentValue(QStringLiteral("DRAMMERY_TEST_VAR")), "expected");
    }

    // Installed: settings in the configuration folder (created), documents in the documents
    // folder (not created), a private temporary folder (created owner-only).
    void installedMode()
    {
        bool portable = false, apps = false;
        // Both flags go in by reference; u3Mode shows that the function may rewrite them.
        const DataFolders f = DetermineDataFolders(QStringLiteral("/opt/drammery"), portable, apps);
        QCOMPARE(f.ProgramFolder, QStringLiteral("/opt/drammery/"));
        QCOMPARE(f.SettingsFolder, m_home.filePath(QStringLiteral("cfg/Drammery/")));
        QVERIFY(QFileInfo(f.SettingsFolder).isDir());
        QCOMPARE(f.DocumentsFolder,
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                     QStringLiteral("/Drammery/"));
        QVERIFY(f.DocumentsFolder.startsWith(m_home.path()));
        QVERIFY(!QFileInfo::exists(f.DocumentsFolder));
        // The canonical path is compared because the returned folder has its links resolved, and
        // only a prefix is checked, since more may follow "/Drammery".
        QVERIFY(
            f.TempFolder.startsWith(QDir(m_home.filePath(QStringLiteral("tmp"))).canonicalPath() +
                                    QStringLiteral("/Drammery")));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(f.TempFolder).constData(), &st), 0);
        // Owner-only: read, write and search for the user, nothing for group or others.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QVERIFY(!f.doU3);
    }

    void portableMode()
    {
        bool portable = true, apps = false;
        const DataFolders f =
            DetermineDataFolders(QStringLiteral("/media/stick/Drammery"), portable, apps);
        // All three folders are the program folder with a trailing slash added.
        for (const QString &folder : {f.SettingsFolder, f.DocumentsFolder, f.TempFolder})
            QCOMPARE(folder, QStringLiteral("/media/stick/Drammery/"));
    }

    // The portable-applications layout wins over plain portable; the documents go to the mount
    // point that holds the program.
    void portableAppsMode()
    {
        bool portable = true, apps = true;
        const QString program =
            m_home.filePath(QStringLiteral("PortableApps/CellarPortable/App/Cellar"));
        const DataFolders f = DetermineDataFolders(program, portable, apps);
        // From .../CellarPortable/App/Cellar two levels are cut off, and Data/ is added beside
        // App.
        QCOMPARE(f.SettingsFolder,
                 m_home.filePath(QStringLiteral("PortableApps/CellarPortable/Data/")));
        QCOMPARE(f.TempFolder, f.SettingsFolder);
        // The root path of the mount holding the home loses its trailing slash, so a root of "/"
        // gives "/Documents/Drammery/".
        QString mount = QStorageInfo(m_home.path()).rootPath();
        if (mount.endsWith(u'/'))
            mount.chop(1);
        QCOMPARE(f.DocumentsFolder, mount + QStringLiteral("/Documents/Drammery/"));
        QVERIFY(!QFileInfo::exists(f.SettingsFolder)); // nothing is created in this mode
    }

    // U3 wins over both portable switches and takes its folders from the environment.
    void u3Mode()
    {
        // Setting the serial is what turns U3 mode on.
        setEnv("U3_DEVICE_SERIAL", QStringLiteral("0815"));
        setEnv("U3_APP_DATA_PATH", QStringLiteral("/u3/appdata"));
        setEnv("U3_DEVICE_DOCUMENT_PATH", QStringLiteral("/u3/docs/"));
        bool portable = false, apps = true;
        const DataFolders f = DetermineDataFolders(QStringLiteral("/u3/prog/"), portable, apps);
        QVERIFY(f.doU3);
        // U3 mode sets portable and clears the portable-applications flag.
        QVERIFY(portable);
        QVERIFY(!apps);
        // A slash is added to the application data path; the documents path already ends in one
        // and gets no second slash.
        QCOMPARE(f.SettingsFolder, QStringLiteral("/u3/appdata/"));
        QCOMPARE(f.TempFolder, QStringLiteral("/u3/appdata/"));
        QCOMPARE(f.DocumentsFolder, QStringLiteral("/u3/docs/Drammery/"));
    }

    void missingTempFolderIsReported()
    {
        // A TMPDIR that does not exist must raise a runtime_error with exactly this text.
        setEnv("TMPDIR", m_home.filePath(QStringLiteral("no/such/tmp")));
        bool portable = false, apps = false;
        try {
            DetermineDataFolders(QStringLiteral("/opt/drammery"), portable, apps);
            QFAIL("no error raised");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Temp data folder could not be found!"));
        }
        // Points TMPDIR back at the existing folder for any test that runs after this one.
        setEnv("TMPDIR", m_home.filePath(QStringLiteral("tmp")));
    }
};

// Runs with a QCoreApplication, no GUI; the moc include below is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAppFolders)
#include "tst_appfolders.moc"
