#pragma once

// A tiny main window for the record command tests: the real catalogue model reads the tree, the
// host keeps the rows it shows, the focus, the selection, the counters and the status line.

#include "CatalogueModel.h"
#include "RecordHost.h"

#include "CatalogueSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

class RecordTestHost final : public edit::RecordHost {
public:
    explicit RecordTestHost(db::CatalogueSession &s) : model(s), m_session(s)
    {
        QObject::connect(&model, &CatalogueModel::recordSelectionRequested, &model,
                         [this](const QModelIndex &index) {
                             focused = model.nodeDataPtr(index);
                             selected = {focused};
                         });
        s.MainQuery.setSql(QStringLiteral("SELECT COUNT(*) FROM WHISKY"));
        s.MainQuery.open();
        TotalCount = int(s.MainQuery.asInteger(0));
        s.MainQuery.close();
        refreshCatalogue();
    }

    db::CatalogueSession &session() override { return m_session; }
    QWidget *dialogParent() override { return &window; }
    const CatalogueNodeData *focusedNode() override
    {
        if (focused && focused->isRecord())
            model.loadNotes(model.indexOfRecord(focused->wid));
        return focused;
    }
    std::vector<const CatalogueNodeData *> selectedNodes() override { return selected; }
    void changeRecord(qint32 wid, const std::function<void(CatalogueNodeData &)> &change) override
    {
        model.changeNodeData(model.indexOfRecord(wid), change);
        repainted.push_back(wid);
    }
    void removeRecord(qint32 wid) override
    {
        std::erase_if(rows,
                      [wid](const CatalogueNodeData *d) { return d->isRecord() && d->wid == wid; });
        std::erase_if(selected,
                      [wid](const CatalogueNodeData *d) { return d->isRecord() && d->wid == wid; });
        if (focused && focused->isRecord() && focused->wid == wid)
            focused = nullptr;
    }
    QStringList webNames() override { return names; }
    void doWebSearch(const QString &name, const QString &distillery, int n) override
    {
        searches << QStringLiteral("%1|%2|%3").arg(name, distillery).arg(n);
    }
    void setWishChecked(bool checked) override { wishChecked = checked; }
    void setSelWID(qint32 wid) override { selWID = wid; }
    void addToCounts(int total, int visible) override
    {
        TotalCount += total;
        VisCount += visible;
    }
    void refreshCatalogue() override
    {
        ++refreshes;
        focused = nullptr;
        selected.clear();
        model.setSelWID(selWID);
        model.RefreshCatalogue();
        selWID = model.selWID();
        VisCount = model.VisCount();
        collectRows();
    }
    void updateStatusLine() override
    {
        status = (VisCount <= 0 || VisCount == TotalCount)
                     ? QStringLiteral("Whisky in database %1").arg(TotalCount)
                     : QStringLiteral("Visible records %1 of %2").arg(VisCount).arg(TotalCount);
    }

    // The rows the tree shows: the top level and the records of loaded groups.
    void collectRows()
    {
        rows.clear();
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex top = model.index(r, 0);
            rows.push_back(model.nodeDataPtr(top));
            for (int c = 0; c < model.rowCount(top); ++c)
                rows.push_back(model.nodeDataPtr(model.index(c, 0, top)));
        }
    }
    const CatalogueNodeData *record(qint32 wid) const
    {
        return model.nodeDataPtr(model.indexOfRecord(wid));
    }
    void select(const std::vector<qint32> &wids, qint32 focus)
    {
        selected.clear();
        for (qint32 wid : wids)
            selected.push_back(record(wid));
        focused = record(focus);
    }
    bool shows(qint32 wid) const
    {
        return std::any_of(rows.begin(), rows.end(), [wid](const CatalogueNodeData *d) {
            return d->isRecord() && d->wid == wid;
        });
    }

    QWidget window;
    CatalogueModel model;
    std::vector<const CatalogueNodeData *> rows;
    const CatalogueNodeData *focused = nullptr;
    std::vector<const CatalogueNodeData *> selected;
    QStringList names;
    QStringList searches;
    std::vector<qint32> repainted;
    qint32 selWID = -1;
    int TotalCount = 0;
    int VisCount = 0;
    int refreshes = 0;
    bool wishChecked = false;
    QString status;

private:
    db::CatalogueSession &m_session;
};

// Runs `answer` on the modal dialog of type T as soon as it is shown (the command under test
// blocks in its exec() meanwhile). When none comes within `boundMs`, the test fails, naming the
// modal window that is up instead, and that window is closed so that the blocked exec() returns
// and the test ends rather than hanging until ctest's time-out.
template <class T> void whenModal(std::function<void(T *)> answer, int boundMs = 20000)
{
    QTimer::singleShot(10, [answer = std::move(answer), deadline = QDeadlineTimer(boundMs),
                            boundMs]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        auto *w = qobject_cast<T *>(modal);
        if (w && w->isVisible()) {
            answer(w);
        } else if (!deadline.hasExpired()) {
            whenModal<T>(std::move(answer), int(deadline.remainingTime()));
        } else {
            const QString other = modal ? QStringLiteral("%1 \"%2\"")
                                              .arg(QLatin1String(modal->metaObject()->className()),
                                                   modal->windowTitle())
                                        : QStringLiteral("none");
            QTest::qFail(qPrintable(QStringLiteral("no %1 within %2 ms; modal window up: %3")
                                        .arg(QLatin1String(T::staticMetaObject.className()))
                                        .arg(boundMs)
                                        .arg(other)),
                         __FILE__, __LINE__);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else if (modal)
                modal->close();
        }
    });
}

// Watches for `ms` milliseconds for a modal dialog of type T that is not meant to come, and runs
// `answer` on it should it come anyway; then stops without a word.
template <class T> void ifModal(std::function<void(T *)> answer, int ms)
{
    QTimer::singleShot(10, [answer = std::move(answer), deadline = QDeadlineTimer(ms)]() mutable {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (w && w->isVisible())
            answer(w);
        else if (!deadline.hasExpired())
            ifModal<T>(std::move(answer), int(deadline.remainingTime()));
    });
}
