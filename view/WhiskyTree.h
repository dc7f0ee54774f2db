#pragma once

#include "CatalogueModel.h"

#include <QTimer>
#include <QTreeView>

#include <functional>
#include <optional>

class QItemSelectionModel;

// The catalogue tree: full-row selection, several rows only among siblings of one level, a right
// click selects the row under the mouse, no expand buttons or tree lines, records inside a group
// indented by 20, an empty 10-pixel header strip and a 32-pixel scroll step.
//
// Rows have the heights the model caches. Rows on screen are measured before they are painted;
// the rest are measured a slice at a time while the application is idle, keeping the rows on
// screen where they are, so the scroll range settles to the true total without measuring every
// row up front. Painting belongs to whatever delegate is set with setItemDelegate(); it should
// leave sizeHint() to QStyledItemDelegate (which reads the cached height) or answer
// CatalogueModel::RowHeightRole itself.
class WhiskyTree : public QTreeView {
    Q_OBJECT
public:
    static constexpr int Indent = 20;
    static constexpr int HeaderHeight = 10;
    static constexpr int ScrollStep = 32;
    static constexpr QRgb SelectionColor = 0xA8CDF1;

    // Height of a row in a tree whose rows are displayWidth wide; level is 1 for a record inside
    // a group, 0 for a top-level row; `shape` as CatalogueModel::RowMeasure has it.
    using RowMeasure = std::function<int(const CatalogueNodeData &node, int displayWidth, int level,
                                         RowShape &shape)>;

    explicit WhiskyTree(QWidget *parent = nullptr);
    ~WhiskyTree() override;

    void setCatalogueModel(CatalogueModel *model);
    CatalogueModel *catalogueModel() const { return m_model; }

    // Until a measure is set every row is DefaultRowHeight high.
    void setRowMeasure(RowMeasure measure);
    // A measure that keeps no shape: every row is measured from its texts each time.
    void setRowMeasure(
        std::function<int(const CatalogueNodeData &node, int displayWidth, int level)> measure);
    // Measures the rows on screen now (also done before every paint).
    void settleVisibleHeights();
    // Measures every row now; true when none was left (for callers that need the full extent).
    void settleAllHeights();
    bool allHeightsSettled() const;
    // A refill is on its way (a key in the find box): the background pass rests until the model
    // is reset or resumeBackground() is called, so the search pause runs out on time; what it
    // measured now would be thrown away with the refill anyway.
    void holdBackground();
    void resumeBackground();
    bool isBackgroundHeld() const { return m_held; }

    QRect visualRect(const QModelIndex &index) const override;
    void doItemsLayout() override;

signals:
    // First thing in the destructor, while this is still a WhiskyTree: the base destructors go on
    // sending events, so whoever filters the tree's events lets go here.
    void destroying();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    CatalogueModel::RowMeasure boundMeasure();
    void checkWidth();
    // Measures up to budgetMs of rows not yet measured; false when none is left.
    bool measureSlice(qint64 budgetMs);
    void restartBackground();
    void dropUnannounced();
    // Tells the view the heights measured since the last time, keeping the top row in place.
    void announceHeights();
    void selectRecord(const QModelIndex &index);
    void withOneItemOption(const std::function<void()> &work);

    CatalogueModel *m_model = nullptr;
    RowMeasure m_measure;
    QTimer m_background;
    int m_measuredWidth = -1;
    bool m_settling = false;
    // Rows are being removed; the current row moved off them is scrolled to once they are gone.
    bool m_removingRows = false;
    bool m_scrollAfterRemoval = false;
    // Where the background pass goes on: the parent's top-level row (-1: the top level) and the
    // next row under it.
    int m_cursorParent = -1;
    int m_cursorRow = 0;
    bool m_pending = false;
    bool m_held = false;
    // Heights measured in the background but not yet told to the view.
    CatalogueModel::RowRange m_unannounced;
    int m_unannouncedParent = -1;
    // New heights are being told to the base class: it gets no row rectangles to repaint.
    bool m_noRowRects = false;
    // Laying out every row or taking in a run of new heights, the base class asks each row's size
    // with an item option made afresh (most of what asking costs); nothing it is made from
    // changes meanwhile, so it is made once.
    bool m_oneItemOption = false;
    mutable std::optional<QStyleOptionViewItem> m_itemOption;
    // Running mean of measured heights, the estimate for rows not measured yet.
    qint64 m_recordSum = 0, m_recordCount = 0, m_groupSum = 0, m_groupCount = 0;
};
