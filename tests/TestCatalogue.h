#pragma once

#include "CatalogueSession.h"

#include <QTemporaryDir>
#include <memory>

// A throwaway catalogue: a session on a new file (schema and seed values) in a temporary folder.
class TestCatalogue {
public:
    TestCatalogue();
    ~TestCatalogue();
    db::CatalogueSession &session() { return *m_session; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // Runs one statement through MainQuery and commits.
    void exec(const QString &sql);
    // First column of the first row of a query, as text ("" when no row).
    QString scalar(const QString &sql);

    static db::Credentials credentials() { return {QStringLiteral("SYSDBA"), QString()}; }
    static constexpr int Version = 1000007000;

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::CatalogueSession> m_session;
};

// Overwrites the first bytes of a few records on the data pages of WHISKY in a closed catalogue
// file, as a disk fault would; returns the number of records hit.
int DamageRecordPages(const QString &file);
