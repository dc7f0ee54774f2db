/*
 * Builds a catalogue model on a TestCatalogue session and shows it in a WhiskyTree drawn by a
 * RowDelegate, so tests can insert records with add, rebuild the view with refill and then look
 * rows up with find and data. Records go straight into the whisky table and are committed one at a
 * time. The tree only shows them after refill has refreshed the model and settled the row heights.
 * The members are public, so tests reach the tree, model and delegate directly.
 */
#pragma once

// A real catalogue shown in a real tree, for the tests of the controls, hot areas and tree keys.

#include "TestCatalogue.h"

#include "CatalogueModel.h"
#include "DataAccess.h"
#include "LayoutMetrics.h"
#include "RowDelegate.h"
#include "WhiskyTree.h"

#include <QTest>

// Values for one inserted record. Empty distillery, type, group, nose, url and datetasted texts
// are stored as NULL, while an empty name or dateadded goes in as it is. The two flags become -1
// for true and 0 for false.
struct RecordSpec {
    QString name = {};
    QString distillery = {};
    QString type = {};
    QString group = {};
    int rating = 0;
    double price = 0;
    double volume = 0.7;
    double strength = 0;
    int age = 0;
    QString nose = {};
    QString url = {};
    bool bookmark = false;
    bool wish = false;
    QString dateadded = QStringLiteral("2024-03-01");
    QString datetasted = {}; // empty: NULL
};

class CatalogueView {
public:
    // Members are built in declaration order, so catalogue exists before model takes its session,
    // and metrics exists before delegate takes them. Reordering the member declarations would hand
    // out unbuilt objects. The tree, declared last, is destroyed first, while the model and
    // delegate it points to still live.
    CatalogueView()
        : metrics(InitLayoutMetrics()), model(catalogue.session()), delegate(metrics, nullptr)
    {
        tree.setCatalogueModel(&model);
        tree.setItemDelegate(&delegate);
        tree.setRowMeasure(delegate.rowMeasure());
        tree.resize(900, 700);
    }

    void show()
    {
        tree.move(20, 20);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
    }

    // Returns the new wid, taken from a counter kept by this view: the first add gives 1 and the
    // second 2. The insert is committed at once, but the tree shows it only after refill.
    qint32 add(const RecordSpec &r)
    {
        db::CatalogueSession &s = catalogue.session();
        auto lookup = [&s](const QString &value, db::LookupKind kind) -> QVariant {
            return value.isEmpty() ? QVariant() : QVariant(db::GetLookupId(s, value, kind).id);
        };
        const QVariant distillery = lookup(r.distillery, db::LookupKind::Distillery);
        const QVariant type = lookup(r.type, db::LookupKind::Type);
        const QVariant group = lookup(r.group, db::LookupKind::Group);
        const qint32 wid = ++m_lastWid;
        s.MainQuery.setSql(QStringLiteral(
            "INSERT INTO whisky (\"wid\", \"name\", \"distillery\", \"type\", \"group\", "
            "\"rating\", "
            "\"price\", \"volume\", \"strength\", \"age\", \"nose\", \"url\", \"bookmark\", "
            "\"wish\", "
            "\"dateadded\", \"datetasted\") VALUES (:WID, :NAME, :DIST, :TYPE, :GRP, :RATING, "
            ":PRICE, :VOLUME, :STRENGTH, :AGE, :NOSE, :URL, :BOOK, :WISH, :ADDED, :TASTED)"));
        s.MainQuery.setParam(QStringLiteral(":WID"), wid);
        s.MainQuery.setParam(QStringLiteral(":NAME"), r.name);
        s.MainQuery.setParam(QStringLiteral(":DIST"), distillery);
        s.MainQuery.setParam(QStringLiteral(":TYPE"), type);
        s.MainQuery.setParam(QStringLiteral(":GRP"), group);
        s.MainQuery.setParam(QStringLiteral(":RATING"), r.rating);
        s.MainQuery.setParam(QStringLiteral(":PRICE"), r.price);
        s.MainQuery.setParam(QStringLiteral(":VOLUME"), r.volume);
        s.MainQuery.setParam(QStringLiteral(":STRENGTH"), r.strength);
        s.MainQuery.setParam(QStringLiteral(":AGE"), r.age);
        s.MainQuery.setParam(QStringLiteral(":NOSE"),
                             r.nose.isEmpty() ? QVariant() : QVariant(r.nose));
        s.MainQuery.setParam(QStringLiteral(":URL"),
                             r.url.isEmpty() ? QVariant() : QVariant(r.url));
        s.MainQuery.setParam(QStringLiteral(":BOOK"), r.bookmark ? -1 : 0);
        s.MainQuery.setParam(QStringLiteral(":WISH"), r.wish ? -1 : 0);
        s.MainQuery.setParam(QStringLiteral(":ADDED"), r.dateadded);
        s.MainQuery.setParam(QStringLiteral(":TASTED"),
                             r.datetasted.isEmpty() ? QVariant() : QVariant(r.datetasted));
        s.MainQuery.execute();
        s.MainTransaction.commit();
        return wid;
    }

    void refill(const ViewChoices &choices = {})
    {
        model.setViewChoices(choices);
        model.RefreshCatalogue();
        tree.settleVisibleHeights();
    }

    // The top-level row showing the record `name`, or an invalid index.
    QModelIndex find(const QString &name, const QModelIndex &parent = {}) const
    {
        // Scans only the direct children of parent and returns the first whose node name matches
        // exactly.
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (model.nodeData(index).name == name)
                return index;
        }
        return {};
    }

    const CatalogueNodeData &data(const QModelIndex &index) const { return model.nodeData(index); }

    QString scalar(const QString &sql) { return catalogue.scalar(sql); }

    TestCatalogue catalogue;
    LayoutMetrics metrics;
    CatalogueModel model;
    RowDelegate delegate;
    WhiskyTree tree;

private:
    qint32 m_lastWid = 0;
};
