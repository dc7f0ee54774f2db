#include "MainRecordHost.h"

#include "MainWindow.h"

#include <CatalogueModel.h>
#include <WebSearch.h>
#include <WhiskyTree.h>

#include <QAction>
#include <algorithm>

namespace {

// The chain of rows from the top level down, so indexes compare in the tree's display order.
std::vector<int> pathOf(QModelIndex index)
{
    std::vector<int> path;
    for (; index.isValid(); index = index.parent())
        path.insert(path.begin(), index.row());
    return path;
}

} // namespace

db::CatalogueSession &MainRecordHost::session() { return m_window.session(); }

QWidget *MainRecordHost::dialogParent() { return &m_window; }

const CatalogueNodeData *MainRecordHost::focusedNode()
{
    const QModelIndex index = m_window.tree()->currentIndex();
    // The focused row may have scrolled far enough for its notes to have been let go.
    m_window.model()->loadNotes(index);
    return m_window.model()->nodeDataPtr(index);
}

std::vector<const CatalogueNodeData *> MainRecordHost::selectedNodes()
{
    QModelIndexList rows = m_window.tree()->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return pathOf(a) < pathOf(b); });
    std::vector<const CatalogueNodeData *> nodes;
    for (const QModelIndex &index : rows)
        if (!m_window.tree()->isRowHidden(index.row(), index.parent()))
            nodes.push_back(m_window.model()->nodeDataPtr(index));
    return nodes;
}

void MainRecordHost::changeRecord(qint32 wid,
                                  const std::function<void(CatalogueNodeData &)> &change)
{
    const QModelIndex index = m_window.model()->indexOfRecord(wid);
    if (index.isValid())
        m_window.model()->changeNodeData(index, change);
}

void MainRecordHost::removeRecord(qint32 wid)
{
    // The node leaves the tree now, and its group's count with it.
    m_window.model()->removeRecord(wid);
}

QStringList MainRecordHost::webNames() { return m_window.WebNames; }

void MainRecordHost::doWebSearch(const QString &name, const QString &distillery, int n)
{
    options::DoWebSearch(m_window.WebURLs, name, distillery, n);
}

void MainRecordHost::setWishChecked(bool checked) { m_window.WishAct->setChecked(checked); }

void MainRecordHost::setSelWID(qint32 wid) { m_window.setSelWID(wid); }

void MainRecordHost::addToCounts(int total, int /*visible*/)
{
    // The model counts the rows it places and takes out itself.
    m_window.TotalCount += total;
}

void MainRecordHost::refreshCatalogue() { m_window.RefreshCatalogue(); }

void MainRecordHost::showChangedRecord(qint32 wid)
{
    if (!m_window.model()->refreshRecord(wid))
        m_window.RefreshCatalogue();
}

void MainRecordHost::updateStatusLine() { m_window.UpdateStatusLine(); }
