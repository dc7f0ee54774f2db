/*
 * Builds a throwaway catalogue file in a temporary folder and keeps one session open on it. exec()
 * and scalar() both reuse the session's MainQuery, and DamageRecordPages corrupts the records of a
 * closed file in place.
 */
#include "TestCatalogue.h"

#include "Catalogue.h"

#include <QFile>
#include <QTest>

TestCatalogue::TestCatalogue()
    : m_path(m_dir.filePath(QStringLiteral("test.wdb"))),
      m_session(std::make_unique<db::CatalogueSession>())
{
    // Creation messages go to qWarning; any nonzero result aborts the whole test run through
    // qFatal.
    const int rc =
        db::CreateOrOpenCatalogue(*m_session, m_path, Version, credentials(),
                                  [](const QString &m) { qWarning("%s", qPrintable(m)); });
    if (rc != 0)
        qFatal("could not create the test catalogue");
}

TestCatalogue::~TestCatalogue()
{
    // Commits outstanding work, then releases the session while the file's folder still exists.
    m_session->MainTransaction.commit();
    m_session.reset();
}

void TestCatalogue::exec(const QString &sql)
{
    m_session->MainQuery.setSql(sql);
    m_session->MainQuery.execute();
    m_session->MainTransaction.commit();
}

QString TestCatalogue::scalar(const QString &sql)
{
    auto &q = m_session->MainQuery;
    q.setSql(sql);
    q.open();
    // A query with no rows gives an empty string; the query is closed before returning.
    const QString v = q.eof() ? QString() : q.asString(0);
    q.close();
    return v;
}

int DamageRecordPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    QByteArray bytes = f.readAll();
    const int pageSize = 4096;
    int hits = 0;
    // Reads a little-endian 16-bit value: bytes 0x81 0x00 give 129.
    auto u16 = [&](qsizetype at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    // Data pages (type 5) of relation 129, the first user table.
    for (qsizetype page = 0; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes[page] != 5 || u16(page + 20) != 129)
            continue;
        // Up to three records per page, fewer when the count at byte 22 is smaller. Each record
        // gets up to 40 bytes overwritten, stopping at the page's end.
        for (int r = 0; r < u16(page + 22) && r < 3; ++r) {
            const quint16 offset = u16(page + 24 + 4 * r);
            for (int i = 0; i < 40 && offset + i < pageSize; ++i)
                bytes[page + offset + i] = char(0xA5);
            ++hits;
        }
    }
    // The whole buffer is written back from the start; a short trailing page is left as it was
    // read.
    f.seek(0);
    f.write(bytes);
    return hits;
}
