/*
 * Tests creating and opening catalogue files. A new file must end up readable and writable by its
 * owner alone, whatever the umask, and with no leftover temporary creation file. A damaged or
 * foreign file must be refused before anything is written to it, with the message naming the path,
 * while the catalogue already open stays connected and usable.
 */
#include "TestCatalogue.h"

#include "Catalogue.h"
#include "DbError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace db;

class TestCatalogueFiles : public QObject {
    Q_OBJECT
private slots:
    void newFileIsTheOwnersOnly_data();
    void newFileIsTheOwnersOnly();
    void badFileIsRefusedUnwritten_data();
    void badFileIsRefusedUnwritten();
};

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An empty result stands for an unreadable file, so a file that vanished also counts as
    // changed.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Sets the process umask for the lifetime of the object and puts the previous mask back when it is
// destroyed.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

} // namespace

void TestCatalogueFiles::newFileIsTheOwnersOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("leftover"); // an interrupted creation left its temporary file
    QTest::newRow("umask 022") << 022 << false;
    // Even with umask 000 the file must come out 0600, so its permissions cannot come from the
    // umask alone.
    QTest::newRow("umask 000, leftover of a killed creation") << 0 << true;
}

void TestCatalogueFiles::newFileIsTheOwnersOnly()
{
    QFETCH(int, mask);
    QFETCH(bool, leftover);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.wdb"));
    // A half-written creation file from an earlier run must not stop the new creation, and it must
    // be gone afterwards.
    if (leftover) {
        QFile junk(CreationPathFor(path));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("half a catalogue");
    }
    CatalogueSession s;
    {
        // The umask applies only while the catalogue is created, and is restored at the end of the
        // block.
        const Umask restricted{mode_t(mask)};
        QCOMPARE(
            CreateOrOpenCatalogue(s, path, TestCatalogue::Version, TestCatalogue::credentials()),
            0);
    }
    QCOMPARE(s.CatalogueDb.databaseName(), path);
    QVERIFY(s.CatalogueDb.isConnected());
    QVERIFY(!QFileInfo::exists(CreationPathFor(path)));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    s.MainQuery.setSql(QStringLiteral(R"(SELECT "version" FROM options)"));
    s.MainQuery.open();
    QCOMPARE(s.MainQuery.asInteger(0), TestCatalogue::Version);
    s.MainQuery.close();
}

void TestCatalogueFiles::badFileIsRefusedUnwritten_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut inside a page") << "inside";
    QTest::newRow("cut at a page boundary") << "boundary";
    QTest::newRow("no database at all") << "junk";
}

// Attaching writes to the file; a file that would only fail afterwards is refused before, stays
// as it was, and the catalogue that was open stays open.
void TestCatalogueFiles::badFileIsRefusedUnwritten()
{
    QFETCH(QString, damage);
    TestCatalogue good;
    TestCatalogue other;
    const QString bad = other.path();
    other.session().CatalogueDb.disconnect();
    QFile f(bad);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // The file must exceed 64 pages so that cutting it in half still leaves a plausible header.
    QVERIFY(size > 64 * 4096);
    if (damage == u"inside")
        QVERIFY(f.resize(size / 2 + 100));
    else if (damage == u"boundary")
        QVERIFY(f.resize(size / 2 / 4096 * 4096));
    else
        QVERIFY(f.write(QByteArray(8192, 'x')) == 8192);
    f.close();
    const QByteArray before = digest(bad);

    auto &s = good.session();
    QString failure;
    // Result 2 is the refusal; the message must name the rejected file.
    QCOMPARE(
        OpenCatalogueFile(s, bad, TestCatalogue::Version, TestCatalogue::credentials(), &failure),
        2);
    QVERIFY2(failure.contains(bad), qPrintable(failure));
    QCOMPARE(digest(bad), before);
    QVERIFY(s.CatalogueDb.isConnected());
    QCOMPARE(s.CatalogueDb.databaseName(), good.path());
    // The good catalogue is still open and still answers queries after the refusal.
    QCOMPARE(good.scalar(QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), QStringLiteral("11"));
}

QTEST_GUILESS_MAIN(TestCatalogueFiles)
#include "tst_cataloguefiles.moc"
