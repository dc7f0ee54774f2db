#include "TestCatalogue.h"

#include "Catalogue.h"

#include <QTest>

TestCatalogue::TestCatalogue()
    : m_path(m_dir.filePath(QStringLiteral("test.wdb"))),
      m_session(std::make_unique<db::CatalogueSession>())
{
    const int rc =
        db::CreateOrOpenCatalogue(*m_session, m_path, Version, credentials(),
                                  [](const QString &m) { qWarning("%s", qPrintable(m)); });
    if (rc != 0)
        qFatal("could not create the test catalogue");
}

TestCatalogue::~TestCatalogue()
{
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
    const QString v = q.eof() ? QString() : q.asString(0);
    q.close();
    return v;
}
