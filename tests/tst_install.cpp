// The installed tree and the Debian package: every file in place, the desktop entry and metainfo
// pass their validators, and the catalogue file type is recognised once the MIME database is built.

#include "TestCatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Installs the build into a temporary DESTDIR with cmake --install once, in initTestCase, and
// keeps the sorted list of files written there. Every later slot reads that tree through m_root,
// m_share and m_installed, so each depends on initTestCase having run first, which QtTest ensures.
// fileInPlace and nothingElseInstalled check the tree itself. validatorsPass and
// catalogueFileTypeRecognised run outside tools against it. debianPackage builds the package with
// CPack and compares its file list with m_installed. Outside programs go through run(), which
// merges their output so a failed check can print it, and through tool(), which looks them up on
// PATH.
const QString AppId = QStringLiteral("org.example.drammery");
// The MIME type the installed package declares; update-mime-database writes a file named after it
// under mime/.
const QString CatalogueType = QStringLiteral("application/x-drammery-catalogue");
// Each size becomes one fileInPlace row and names its folder, as in "48x48".
const int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// exitCode keeps -1 when the tool times out or does not exit normally, so every caller's check for
// 0 fails, and output then carries the reason.
struct Run {
    int exitCode = -1;
    QString output;
};

// Runs a tool to its end (two minutes at most) with its output and errors together.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run r;
    // waitForFinished returns false on a timeout or a failed start. The process is killed and
    // awaited so QProcess is not destroyed while the tool still runs.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.output = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    // A crashed tool gives no meaningful exit code, so it is reported as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Returns an empty path when the tool is missing; callers check for that, so the test fails with
// this warning beside it.
QString tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        qWarning("%s is not installed (scripts/packages.txt names its package)", name);
    return path;
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root; // the DESTDIR
    QString m_share;
    QStringList m_installed; // what the install wrote, relative to m_root, sorted

private slots:
    // Installing with --prefix /usr under DESTDIR gives paths such as root/usr/bin/drammery. Any
    // failed install stops the whole test with cmake's output.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("root"));
        // Ends with a slash, so later code appends "applications/...", "metainfo/..." or "mime"
        // directly.
        m_share = m_root + QStringLiteral("/usr/share/");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), m_root);
        const Run install = run(QStringLiteral(CMAKE_COMMAND_PATH),
                                {QStringLiteral("--install"), QStringLiteral(DRAMMERY_BUILD_DIR),
                                 QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                env);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        // Every file, in any subfolder, is stored relative to the root, e.g. "usr/bin/drammery",
        // and sorted so debianPackage can compare lists in order.
        QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            m_installed << QDir(m_root).relativeFilePath(it.next());
        m_installed.sort();
    }

    void fileInPlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << QStringLiteral("usr/bin/drammery");
        // The command-line program is only expected when the build defines DRAMMERY_HAS_CLI as
        // true.
        if (DRAMMERY_HAS_CLI)
            QTest::newRow("command-line program") << QStringLiteral("usr/bin/drammery-cli");
        QTest::newRow("desktop entry")
            << QStringLiteral("usr/share/applications/%1.desktop").arg(AppId);
        QTest::newRow("metainfo")
            << QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(AppId);
        QTest::newRow("mime package")
            << QStringLiteral("usr/share/mime/packages/%1.xml").arg(AppId);
        QTest::newRow("scalable icon")
            << QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(AppId);
        // For size 48 the row is named "icon 48" and expects
        // usr/share/icons/hicolor/48x48/apps/org.example.drammery.png.
        for (int size : IconSizes)
            QTest::addRow("icon %d", size)
                << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    }
    void fileInPlace()
    {
        QFETCH(QString, path);
        // The data paths are relative, so the root and a slash are put in front.
        const QFileInfo info(m_root + u'/' + path);
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
        if (path.startsWith(u"usr/bin/"))
            QVERIFY(info.isExecutable());
        // For ".../hicolor/48x48/apps/x.png", section 4 of the '/'-split path is "48x48", and the
        // part before 'x' gives 48.
        if (path.endsWith(u".png")) {
            // Each PNG is drawn at the size its folder names.
            const int size = path.section(u'/', 4, 4).section(u'x', 0, 0).toInt();
            QImageReader reader(info.filePath());
            // size() reads only the header; the full read that follows also catches image data
            // that will not decode.
            QCOMPARE(reader.size(), QSize(size, size));
            QVERIFY(!reader.read().isNull());
        }
    }

    void nothingElseInstalled()
    {
        // Tests, benchmarks and the icon renderer stay in the build tree.
        const QStringList programs =
            QDir(m_root + QStringLiteral("/usr/bin")).entryList(QDir::Files);
        // The comparison is in order; entryList sorts by name, so "drammery" comes before
        // "drammery-cli".
        QStringList expected{QStringLiteral("drammery")};
        if (DRAMMERY_HAS_CLI)
            expected << QStringLiteral("drammery-cli");
        QCOMPARE(programs, expected);
    }

    void validatorsPass_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // tool() runs here, in the data function; a missing validator leaves an empty program,
        // which validatorsPass turns into a failure.
        QTest::newRow("desktop-file-validate")
            << tool("desktop-file-validate")
            << QStringList{m_share + QStringLiteral("applications/%1.desktop").arg(AppId)};
        // --no-net keeps the check offline, and --pedantic makes it report even its smallest
        // remarks, which the warning check then rejects.
        QTest::newRow("appstreamcli validate")
            << tool("appstreamcli")
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           QStringLiteral("--pedantic"),
                           m_share + QStringLiteral("metainfo/%1.metainfo.xml").arg(AppId)};
    }
    void validatorsPass()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QVERIFY2(!program.isEmpty(), "validator missing");
        const Run r = run(program, arguments);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        // desktop-file-validate reports hints on success too; none is expected.
        QVERIFY2(!r.output.contains(QLatin1String("warning"), Qt::CaseInsensitive),
                 qPrintable(r.output));
    }

    void catalogueFileTypeRecognised()
    {
        // The MIME cache is built inside the installed tree only, from the package XML under
        // mime/packages.
        const QString updater = tool("update-mime-database");
        QVERIFY(!updater.isEmpty());
        const Run r = run(updater, {m_share + QStringLiteral("mime")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        // The per-type file exists only if the installed package XML was read and the type
        // registered.
        QVERIFY(QFile::exists(m_share + QStringLiteral("mime/%1.xml").arg(CatalogueType)));

        // A real catalogue, named as the program names them, and one under another name.
        TestCatalogue catalogue;
        catalogue.session().CatalogueDb.disconnect();
        // A name without the .wdb pattern, so only the file's content can identify it.
        const QString renamed = m_dir.filePath(QStringLiteral("cellar.fdb"));
        QVERIFY(QFile::copy(catalogue.path(), renamed));

        // The installed tree before the system's, as a desktop sees it; other programs also
        // claim *.wdb, so the file's content has to settle it.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("nohome")).toLocal8Bit());
        // XDG_DATA_HOME points at a folder that does not exist, which keeps any user definitions
        // out. Both variables are set before the QMimeDatabase below is made.
        qputenv("XDG_DATA_DIRS", (m_share + QStringLiteral(":/usr/share")).toLocal8Bit());
        const QMimeDatabase mime;
        QCOMPARE(mime.mimeTypeForFile(catalogue.path()).name(), CatalogueType);
        QCOMPARE(mime.mimeTypeForFile(renamed).name(), CatalogueType);
        // The glob stays declared, even though the content decides for the renamed file.
        QVERIFY(
            mime.mimeTypeForName(CatalogueType).globPatterns().contains(QStringLiteral("*.wdb")));
        // The content alone, as for a file without a name.
        QFile file(catalogue.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the first 64 bytes are read, so the content rule must match within them.
        QCOMPARE(mime.mimeTypeForData(file.read(64)).name(), CatalogueType);
    }

    // The package holds the installed tree and names what the program needs at run time: the
    // libraries it links (found by dpkg-shlibdeps) and the plugins it loads.
    void debianPackage()
    {
        // A fresh output folder, so the pattern below can only match this run's package.
        const QString out = m_dir.filePath(QStringLiteral("package"));
        const Run pack = run(
            QStringLiteral(CPACK_COMMAND_PATH),
            {QStringLiteral("--config"), QStringLiteral(DRAMMERY_BUILD_DIR "/CPackConfig.cmake"),
             QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
        const QStringList debs = QDir(out).entryList({QStringLiteral("drammery_*.deb")});
        // Exactly one package is expected; the name pattern is not meant to choose between
        // versions.
        QCOMPARE(debs.size(), 1);
        const QString deb = out + u'/' + debs.front();

        // dpkg-deb -f prints the control fields as "Name: value" lines.
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb});
        QVERIFY2(info.exitCode == 0, qPrintable(info.output));
        QMap<QString, QString> control;
        // Continuation lines, such as the rest of a long Description, start with a space and are
        // skipped. A line splits at its first ": ", so "Depends: libc6 (>= 2.34), libfbclient2"
        // gives key "Depends" and the whole rest as value.
        for (const QString &line : info.output.split(u'\n'))
            if (!line.startsWith(u' ') && line.contains(QLatin1String(": ")))
                control.insert(line.section(QLatin1String(": "), 0, 0),
                               line.section(QLatin1String(": "), 1));
        QCOMPARE(control.value(QStringLiteral("Package")), QStringLiteral("drammery"));
        QCOMPARE(control.value(QStringLiteral("Version")),
                 QStringLiteral(DRAMMERY_PACKAGE_VERSION));
        const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        // The package must be built for the architecture dpkg reports here; trimmed drops the
        // newline.
        QCOMPARE(control.value(QStringLiteral("Architecture")), arch.output.trimmed());
        QVERIFY(!control.value(QStringLiteral("Maintainer")).isEmpty());
        QVERIFY(!control.value(QStringLiteral("Description")).isEmpty());
        QStringList depends;
        // Only the package name of each entry counts: " libc6 (>= 2.34)" gives "libc6", and "a |
        // b" gives "a".
        for (const QString &d : control.value(QStringLiteral("Depends")).split(u','))
            depends << d.trimmed().section(u' ', 0, 0);
        // The list holds libraries the program links, which dpkg-shlibdeps adds, and plugin
        // packages it only loads at run time.
        for (const char *needed :
             {"firebird3.0-server-core", "qt6-qpa-plugins", "qt6-image-formats-plugins",
              "libfbclient2", "libqt6widgets6", "libqt6network6", "libjpeg62-turbo", "libc6"})
            QVERIFY2(depends.contains(QLatin1String(needed)),
                     qPrintable(QStringLiteral("%1 not in Depends: %2")
                                    .arg(QLatin1String(needed), depends.join(u' '))));

        // Its files are exactly the installed tree's.
        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
        QVERIFY2(contents.exitCode == 0, qPrintable(contents.output));
        // dpkg-deb -c prints a listing like tar's; each line's mode comes first and its path last.
        QStringList packaged;
        for (const QString &line : contents.output.split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(u'-'))                     // regular files
                packaged << line.section(u' ', -1).mid(2); // "./usr/bin/drammery"
        // Sorted like m_installed, so any file present on only one side fails the comparison.
        packaged.sort();
        QCOMPARE(packaged, m_installed);
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
