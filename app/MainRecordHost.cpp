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
    return m_window.model()->nodeDataPtr(m_window.tree()->currentIndex());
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

void MainRecordHost::changeRecord(qint32 wid, const std::function<void(CatalogueNodeData &)> &change)
{
    const QModelIndex index = m_window.model()->indexOfRecord(wid);
    if (index.isValid())
        m_window.model()->changeNodeData(index, change);
}

void MainRecordHost::removeRecord(qint32 wid)
{
    // The row goes out of sight until the next refill frees it with the others.
    WhiskyTree *tree = m_window.tree();
    const QModelIndex index = m_window.model()->indexOfRecord(wid);
    if (!index.isValid())
        return;
    tree->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (tree->currentIndex() == index)
        tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    tree->setRowHidden(index.row(), index.parent(), true);
}

QStringList MainRecordHost::webNames() { return m_window.WebNames; }

void MainRecordHost::doWebSearch(const QString &name, const QString &distillery, int n)
{
    options::DoWebSearch(m_window.WebURLs, name, distillery, n);
}

void MainRecordHost::setWishChecked(bool checked) { m_window.WishAct->setChecked(checked); }

void MainRecordHost::setSelWID(qint32 wid) { m_window.setSelWID(wid); }

void MainRecordHost::addToCounts(int total, int visible)
{
    m_window.TotalCount += total;
    m_window.addToVisCount(visible);
}

void MainRecordHost::refreshCatalogue() { m_window.RefreshCatalogue(); }

void MainRecordHost::updateStatusLine() { m_window.UpdateStatusLine(); }
