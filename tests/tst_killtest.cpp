/*
 * initTestCase builds a base catalogue of BaseRecords records and writes a CSV and an XML input
 * file. Each data row copies the base, or starts from nothing for creation, and runs the helper
 * program with a mode and path. It waits for the helper's "start" line, then waits a set time or
 * until "done", and kills it with SIGKILL. The file must then pass gfix validation and reopen at
 * Version. Import counts must be all or nothing, and every edit the child printed must be found.
 * Each process gets its own lock folder through FIREBIRD_LOCK.
 */
#include "Catalogue.h"
#include "CatalogueSession.h"
#include "Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>

using namespace db;

// Catalogue work killed with SIGKILL at several moments: afterwards every file opens, the engine's
// validation finds it sound, an import is all there or not there, and every edit the child had
// committed is there.
class TestKill : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_base is copied for every row except creation; m_csv and m_xml are passed to the import
    // modes.
    QString m_base, m_csv, m_xml;
    static constexpr int BaseRecords = 20, CsvLines = 1500, XmlRecords = 300;
    // The catalogue version each open expects, also checked in the options table afterwards.
    static constexpr int Version = 1000007000;
    const Credentials m_credentials{QStringLiteral("SYSDBA"), QString()};

    // Returns the folder lock-<name> under the temporary folder, created if absent.
    QString lockFolder(const QString &name)
    {
        const QString folder = m_dir.filePath(QStringLiteral("lock-") + name);
        QDir().mkpath(folder);
        return folder;
    }
    QProcessEnvironment environment(const QString &name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder(name));
        return env;
    }

    // Runs a one-value query and returns its first column as an integer.
    qint64 count(CatalogueSession &s, const QString &sql)
    {
        s.MainQuery.setSql(sql);
        s.MainQuery.open();
        const qint64 n = s.MainQuery.asInteger(0);
        s.MainQuery.close();
        return n;
    }

private slots:
    void initTestCase();
    // The parent's engine is shut down once all rows are done.
    void cleanupTestCase() { engine::shutdown(); }
    void killedAtAnyMoment_data();
    void killedAtAnyMoment();
};

void TestKill::initTestCase()
{
    // Every process gets a lock folder of its own: one killed while it holds the engine's shared
    // memory must not hold up the next.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder(QStringLiteral("parent"))));
    // The parent's first engine call comes after its FIREBIRD_LOCK is set.
    engine::master();
    m_base = m_dir.filePath(QStringLiteral("base.wdb"));
    {
        CatalogueSession s;
        QCOMPARE(CreateOrOpenCatalogue(s, m_base, Version, m_credentials), 0);
        for (int i = 1; i <= BaseRecords; ++i) {
            // The wids come from the generator, so later records added by the child continue after
            // them.
            s.MainQuery.setSql(
                QStringLiteral(
                    R"(INSERT INTO whisky ("wid", "name") VALUES(gen_id(gen_wid, 1), 'Base %1'))")
                    .arg(i));
            s.MainQuery.execute();
        }
        s.MainTransaction.commit();
    }
    m_csv = m_dir.filePath(QStringLiteral("in.csv"));
    QFile csv(m_csv);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // Line i=31 reads "Csv 31";1;"Distillery 31";"Nose\r\nof 31"; with a line break inside the
    // quoted nose. Ages repeat every 30 lines and distilleries every 40.
    for (int i = 0; i < CsvLines; ++i)
        csv.write(QStringLiteral("\"Csv %1\";%2;\"Distillery %3\";\"Nose\r\nof %1\";\r\n")
                      .arg(i)
                      .arg(i % 30)
                      .arg(i % 40)
                      .toUtf8());
    csv.close();
    m_xml = m_dir.filePath(QStringLiteral("in.xml"));
    QFile xml(m_xml);
    QVERIFY(xml.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte order mark and uses "\r\n" line ends.
    xml.write("\xEF\xBB\xBF<whiskydb>\r\n");
    // Record i=10 has age 10 and location "Shelf 1"; ages repeat every 25 records and shelves
    // every 9.
    for (int i = 0; i < XmlRecords; ++i)
        xml.write(QStringLiteral("<whisky><name>Xml %1</name><age>%2</age><nose>n "
                                 "%1</nose><location>Shelf %3</location></whisky>\r\n")
                      .arg(i)
                      .arg(i % 25)
                      .arg(i % 9)
                      .toUtf8());
    xml.write("</whiskydb>\r\n");
    xml.close();
}

void TestKill::killedAtAnyMoment_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("afterMs"); // after the child said it started; -1: once it is done
    // Creation is killed at four delays and once after it finished; -1 means the child finished.
    for (int ms : {0, 150, 400, 900, -1})
        QTest::addRow("creation, %d ms", ms) << "create" << ms;
    for (int ms : {50, 400, -1})
        QTest::addRow("CSV import, %d ms", ms) << "csv" << ms;
    for (int ms : {50, 400, -1})
        QTest::addRow("XML import, %d ms", ms) << "xml" << ms;
    QTest::addRow("record edits, 300 ms") << "edits" << 300;
    QTest::addRow("quick edits, 300 ms") << "quick" << 300;
}

void TestKill::killedAtAnyMoment()
{
    QFETCH(QString, mode);
    QFETCH(int, afterMs);
    // One file per row, e.g. "csv-400.wdb" or "create--1.wdb".
    const QString path =
        m_dir.filePath(QStringLiteral("%1-%2.wdb").arg(mode, QString::number(afterMs)));
    // Removes any file left by an earlier run, so a creation starts from nothing.
    QFile::remove(path);
    if (mode != u"create")
        QVERIFY(QFile::copy(m_base, path));

    QProcess child;
    QStringList args{mode, path};
    if (mode == u"csv")
        args << m_csv;
    else if (mode == u"xml")
        args << m_xml;
    // Lock folder named after the file, e.g. "lock-csv-400", so a killed child leaves nothing in
    // another's way.
    child.setProcessEnvironment(environment(QFileInfo(path).baseName()));
    child.start(QStringLiteral(DRAMMERY_KILL_HELPER), args);
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    QByteArray out;
    // Each retry appends what arrived to out, so the whole output is kept for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("start\n"), 30000);
    if (afterMs < 0) {
        // "done" must start a line of its own after earlier output.
        QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("\ndone"), 60000);
    } else {
        // Edits are killed in the middle of their work, so the kill waits until some were said.
        if (mode == u"edits" || mode == u"quick")
            QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).count('\n') >= 3,
                                     30000);
        QTest::qWait(afterMs);
    }
    // A child that already ended (a finished creation) has no id left to kill.
    if (const qint64 pid = child.processId(); pid > 0 && child.state() != QProcess::NotRunning)
        ::kill(pid_t(pid), SIGKILL);
    // A child that already ended needs no wait; otherwise it must end within ten seconds of the
    // kill.
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(10000));
    out += child.readAllStandardOutput();
    const QList<QByteArray> said = out.split('\n');
    // Whether the child finished decides which counts must be complete.
    const bool done = out.contains("\ndone");
    qInfo("%s after %d ms: %lld lines said%s", qPrintable(mode), afterMs, qlonglong(said.size()),
          done ? ", finished" : "");
    // Any line starting with "error" fails the row and prints all the child said.
    QVERIFY2(!out.contains("\nerror"), out.constData());

    if (afterMs < 0)
        QVERIFY(done);
    // Creation killed before the file existed is fine, as long as the child did not report it
    // finished.
    if (mode == u"create" && !QFileInfo::exists(path)) {
        QVERIFY(!done);
    } else {
        QProcess gfix;
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.setProcessEnvironment(
            environment(QFileInfo(path).baseName() + QStringLiteral("-gfix")));
        gfix.start(QStringLiteral("gfix"),
                   {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), path});
        QVERIFY2(gfix.waitForFinished(30000), "gfix did not finish");
        const QByteArray report = gfix.readAll();
        // Pages allocated by work that never committed are left as orphans: a warning, not damage.
        bool sound = gfix.exitCode() == 0;
        // Every non-empty line must be the summary heading or a page warning; any other line marks
        // the file unsound.
        for (const QByteArray &line : report.split('\n')) {
            const QByteArray l = line.trimmed();
            sound = sound && (l.isEmpty() || l.startsWith("Summary of validation errors") ||
                              l.contains("page warnings"));
        }
        QVERIFY2(sound, report.constData());
    }

    CatalogueSession s;
    // Reopening must succeed, returning 0, whatever moment the kill came at.
    QCOMPARE(CreateOrOpenCatalogue(s, path, Version, m_credentials), 0);
    QCOMPARE(count(s, QStringLiteral(R"(SELECT "version" FROM options)")), Version);
    // Only the records added by this row count; a copied base already holds BaseRecords.
    const qint64 base = mode == u"create" ? 0 : BaseRecords;
    const qint64 records = count(s, QStringLiteral("SELECT COUNT(*) FROM whisky")) - base;
    if (mode == u"csv" || mode == u"xml") {
        const qint64 whole = mode == u"csv" ? CsvLines : XmlRecords;
        // An import is all or nothing: none of its records or every one.
        QVERIFY2(records == 0 || records == whole, qPrintable(QString::number(records)));
        if (done)
            QCOMPARE(records, whole);
        // With nothing imported, neither distilleries nor locations from the file may remain.
        if (records == 0)
            QCOMPARE(count(s, QStringLiteral("SELECT COUNT(*) FROM distilleries")) +
                         count(s, QStringLiteral("SELECT COUNT(*) FROM locations")),
                     11); // the seeded locations, none of the file's
    }
    // Lines look like "added <wid> ... <n>", "updated <wid> <price>" or "rated <wid> <rating>";
    // lines of fewer than three words, such as "start", are skipped.
    std::map<qint64, qint64> rated;
    for (const QByteArray &line : said) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3)
            continue;
        const QString wid = QString::fromLatin1(words[1]);
        if (words[0] == "added") {
            QCOMPARE(
                count(s,
                      QStringLiteral(
                          R"(SELECT COUNT(*) FROM whisky WHERE "wid" = %1 AND "name" = 'Edit %2')")
                          .arg(wid, QString::fromLatin1(words[3]))),
                1);
        } else if (words[0] == "updated") {
            QCOMPARE(
                count(s, QStringLiteral(R"(SELECT "price" FROM whisky WHERE "wid" = %1)").arg(wid)),
                words[2].toLongLong());
        } else if (words[0] == "rated") {
            // A later line for the same wid overwrites the earlier one, so the last rating said is
            // kept.
            rated[words[1].toLongLong()] = words[2].toLongLong();
        }
    }
    // More than two pieces means the child said edits beyond its start line.
    if (mode == u"edits" || mode == u"quick")
        QVERIFY2(said.size() > 2, out.constData());
    // A rating key pressed after the last one said may have been stored too: ratings only grow.
    for (const auto &[wid, rating] : rated)
        QVERIFY(
            count(s, QStringLiteral(R"(SELECT "rating" FROM whisky WHERE "wid" = %1)").arg(wid)) >=
            rating);
}

QTEST_GUILESS_MAIN(TestKill)
#include "tst_killtest.moc"
