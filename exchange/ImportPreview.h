#pragma once

#include "ColumnLimits.h"
#include "CsvFormat.h"
#include "ImportTally.h"
#include "Transaction.h"
#include "XmlImportMode.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace db {
struct CatalogueSession;
}

namespace exchange {

// What an import will do, counted while the preview reads on.
struct PreviewSummary {
    qint64 read = 0;                      // records read so far
    ImportTally tally;                    // new, merged, matching, skipped records; new list values
    QMap<QString, qint64> skippedBecause; // records passed over, by reason
    qint64 failing = 0;                   // records the import refuses
    qint64 unreadNumbers = 0;             // values written that are no number: 0 is stored
    qint64 cutShort = 0;      // lines whose text after the last delimiter, a value, is not read
    qint64 firstCutShort = 0; // the first of those lines
    QString firstFailure;     // where the import would stop, and why
    bool finished = false;
};

// One record as the table shows it.
struct PreviewRow {
    qint64 line = 0;
    QString action;
    QStringList cells;            // one per field written
    QHash<int, QString> reasons;  // cells that fail, by column
    QHash<int, QString> warnings; // cells stored otherwise than the file says, by column
};

// The preview of a CSV or XML import: reads the file once, a record at a time, converting and
// matching every record with the import's own code while writing nothing. Records are matched
// against the catalogue through the session's read transaction (pending work belongs committed
// first, as the import commits it). The first TableRows records fill the table; the summary counts
// on until the end of the file. It works in slices (step()), so a window stays responsive and a
// file of any size is never held in memory.
class ImportPreview final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int TableRows = 100;
    enum Column { LineColumn, ActionColumn, FirstFieldColumn };
    static constexpr int ReasonRole = Qt::UserRole + 1; // why a cell fails; empty when it does not
    // What a cell stores in place of the file's value; empty when it stores that value.
    static constexpr int WarningRole = Qt::UserRole + 2;

    ImportPreview(db::CatalogueSession &s, const CsvSettings &settings, const QString &path,
                  DuplicateChoice duplicates, QObject *parent = nullptr);
    ImportPreview(db::CatalogueSession &s, const XmlImportModes &modes, const QString &path,
                  DuplicateChoice duplicates, QObject *parent = nullptr);
    ~ImportPreview() override;

    // Reads on for about `budgetMs` milliseconds; false once the whole file has been read (or
    // could not be). A file that cannot be read ends the preview with the reason as a failure.
    bool step(qint64 budgetMs);
    const PreviewSummary &summary() const { return m_summary; }
    // The record value positions of the table's field columns.
    const QList<int> &fieldPositions() const { return m_positions; }
    // The file is no longer the one read: its size or modification time differs.
    bool fileChanged() const;
    const QString &path() const { return m_path; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Lists the table shows; a value compared as the catalogue compares it.
    struct Lists;
    // One file format's reading and deciding.
    class Reader;

signals:
    // The summary counted on (sent at most once per step).
    void summaryChanged();

private:
    ImportPreview(db::CatalogueSession &s, const QString &path, QObject *parent);
    void fail(qint64 line, const QString &where, const QString &why);
    void addRow(PreviewRow row);

    friend class CsvPreviewReader;
    friend class XmlPreviewReader;

    db::CatalogueSession &m_session;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    db::Transaction m_checks; // the engine's reading of values, apart from every other transaction
    db::ColumnLimits m_limits;
    std::unique_ptr<Lists> m_lists;
    std::unique_ptr<Reader> m_reader;
    QList<int> m_positions;
    std::vector<PreviewRow> m_rows;
    PreviewSummary m_summary;
};

// The summary in words, one line per fact, for the preview window.
QString PreviewSummaryText(const PreviewSummary &summary, DuplicateChoice duplicates);

} // namespace exchange
