// The controls, hot areas and tree commands as the main window wires them: one refill per change,
// shortcuts and keys reaching their commands, the status line following the hot area.

#include "Application.h"
#include "MainWindow.h"

#include <CatalogueModel.h>
#include <CatalogueSession.h>
#include <Engine.h>
#include <FilterControls.h>
#include <HotArea.h>
#include <RowHint.h>
#include <WhiskyTree.h>

#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Drives a real TWhiskyMain under a temporary home. Every test fails at cleanup if anything was
// handed to the error presenter.
class ControlsWiringTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;

    // One main window on its own session, opened on the given catalogue path and filled with three
    // records: Glen A and Glen B at price 0 and Islay C at price 40, none bookmarked. The session
    // is declared before w, so it outlives the window that unique_ptr destroys first.
    struct Window {
        db::CatalogueSession session;
        std::unique_ptr<TWhiskyMain> w;

        Window(const QString &path)
        {
            w = std::make_unique<TWhiskyMain>(session,
                                              QStringList{QStringLiteral("-open=") + path});
            for (const char *values :
                 {R"(1, 'Glen A', 0, 0)", R"(2, 'Glen B', 0, 0)", R"(3, 'Islay C', 0, 40)"}) {
                session.MainQuery.setSql(
                    QStringLiteral(
                        R"(INSERT INTO whisky ("wid", "name", "bookmark", "price") VALUES(%1))")
                        .arg(QLatin1String(values)));
                session.MainQuery.execute();
            }
            session.MainTransaction.commit();
            // The rows are committed before the refresh so that the model and the record count see
            // all three.
            w->RefreshCatalogue();
            w->CountRecords();
            w->resize(900, 700);
            w->show();
            w->activateWindow();
        }
        ~Window() { w->close(); }
        // Reads one column of one record back as text straight from the session; for example,
        // bookmark of wid 2 after Insert gives -1.
        QString stored(const char *column, int wid)
        {
            session.MainQuery.setSql(QStringLiteral(R"(SELECT "%1" FROM whisky WHERE "wid" = %2)")
                                         .arg(QLatin1String(column))
                                         .arg(wid));
            session.MainQuery.open();
            const QString value = session.MainQuery.asString(0);
            session.MainQuery.close();
            return value;
        }
        // Focus has to be on the tree for key clicks to reach its commands.
        void focusRow(int row)
        {
            w->tree()->setFocus();
            w->tree()->setCurrentIndex(w->model()->index(row, 0));
        }
    };

    QString catalogue(const char *name) const { return m_home.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        // Both paths point into the temporary directory before any window is created.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("cfg")).toLocal8Bit());
        // Collects each presented error as caption|text instead of showing it, for cleanup to
        // report.
        DrammeryApplication::setErrorPresenter([this](const QString &caption, const QString &text) {
            m_errors << caption + u'|' + text;
        });
    }
    void cleanup() { QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n'))); }
    void cleanupTestCase() { db::engine::shutdown(); }

    // A key in the find box while a search's statement is still with the engine cancels it: its
    // rows never show, the next search's do, nothing is reported. Closing the window then leaves
    // the catalogue closed.
    void keyCancelsSearchOnItsWay()
    {
        Window win(catalogue("keys.wdb"));
        TWhiskyMain &w = *win.w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        CatalogueModel &model = *w.model();
        // Each modelReset counts as one refill.
        QSignalSpy refills(&model, &QAbstractItemModel::modelReset);
        QTest::keyClicks(w.FindEdit->lineEdit(), QStringLiteral("glen"));
        QTest::keyClick(w.FindEdit->lineEdit(), Qt::Key_Return);
        // Return starts the search, and until its statement comes back the old three rows stay in
        // the model.
        QVERIFY(model.isOpening());
        QCOMPARE(model.rowCount(), 3);
        // Typing more cancels the statement in flight, so isOpening drops at once.
        QTest::keyClicks(w.FindEdit->lineEdit(), QStringLiteral(" b"));
        QVERIFY(!model.isOpening());
        // Only the delayed search for glen b refills: one reset, one row, and that row is Glen B
        // with wid 2.
        QTRY_COMPARE_WITH_TIMEOUT(refills.count(), 1, 5 * FilterControls::SearchDelayMs);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.nodeData(model.index(0, 0)).wid, 2);
        QCOMPARE(w.statusText(), QStringLiteral("Visible records 1 of 3"));

        QTest::keyClick(w.FindEdit->lineEdit(), Qt::Key_Return);
        QVERIFY(model.isOpening());
        // Closing while a search is in flight cancels it and disconnects the catalogue. Processing
        // events afterwards must not bring a late reset.
        QVERIFY(w.close());
        QVERIFY(!model.isOpening());
        QVERIFY(!win.session.CatalogueDb.isConnected());
        QCoreApplication::processEvents();
        QCOMPARE(refills.count(), 1);
    }

    void oneRefillPerChange()
    {
        Window win(catalogue("a.wdb"));
        TWhiskyMain &w = *win.w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy refills(w.model(), &QAbstractItemModel::modelReset);

        QTest::keyClicks(w.FindEdit->lineEdit(), QStringLiteral("glen"));
        // Keystrokes only restart the search delay, so no refill comes before it runs out.
        QCOMPARE(refills.count(), 0);
        // Measuring rests while the search is pending and goes on with its rows.
        QVERIFY(w.tree()->isBackgroundHeld());
        QTRY_COMPARE_WITH_TIMEOUT(refills.count(), 1, 5 * FilterControls::SearchDelayMs);
        QVERIFY(!w.tree()->isBackgroundHeld());
        // Waiting past the delay a second time shows that four keys gave exactly one refill. The
        // search glen leaves Glen A and Glen B.
        QTest::qWait(2 * FilterControls::SearchDelayMs);
        QCOMPARE(refills.count(), 1);
        QCOMPARE(w.statusText(), QStringLiteral("Visible records 2 of 3"));

        QAction *notOwned = nullptr;
        // Picks the action whose data is 1. Triggering it a second time changes no choice and must
        // not refill.
        for (QAction *item : w.OwnedGroup->actions())
            notOwned = item->data().toInt() == 1 ? item : notOwned;
        QVERIFY(notOwned);
        notOwned->trigger();
        QCOMPARE(refills.count(), 2);
        notOwned->trigger();
        QCOMPARE(refills.count(), 2);
        QCOMPARE(w.statusText(), QStringLiteral("Whisky in database 3")); // nothing wished

        QTest::mouseClick(w.SortFieldBtn, Qt::LeftButton);
        QVERIFY(w.SortPopup->isVisible());
        // The popup opens at the button's top right corner, in global coordinates.
        QCOMPARE(w.SortPopup->pos(),
                 w.SortFieldBtn->mapToGlobal(QPoint(w.SortFieldBtn->width(), 0)));
        w.SortPopup->actions().first()->trigger(); // Name again: descending
        w.SortPopup->hide();
        QCOMPARE(refills.count(), 3);
        QVERIFY(w.viewChoices().sortDescending);
    }

    void keysAndShortcutsReachTheTree()
    {
        Window win(catalogue("b.wdb"));
        TWhiskyMain &w = *win.w;
        QVERIFY(QTest::qWaitForWindowActive(&w));
        win.focusRow(1); // Glen B

        // Insert bookmarks Glen B and keypad plus raises its rating from 0 to 1; both are already
        // stored in the catalogue when checked.
        QTest::keyClick(w.tree(), Qt::Key_Insert);
        QCOMPARE(win.stored("bookmark", 2), QStringLiteral("-1"));
        QTest::keyClick(w.tree(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(win.stored("rating", 2), QStringLiteral("1"));

        // Islay C is the last row. The only bookmark is the one Insert set above, so these steps
        // depend on that order.
        win.focusRow(2);
        QTest::keyClick(w.tree(), Qt::Key_F2); // next bookmark: none after, so the last one
        QCOMPARE(w.tree()->currentIndex(), w.model()->index(1, 0));
    }

    void hoverTextsReachTheStatusLine()
    {
        Window win(catalogue("c.wdb"));
        TWhiskyMain &w = *win.w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *viewport = w.tree()->viewport();
        const QRect row = w.tree()->visualRect(w.model()->index(0, 0));
        // A point 120 pixels left of the viewport's right edge and 5 below the first row's top,
        // taken as lying on its rating area.
        const QPoint onRating(viewport->width() - 120, row.y() + 5);
        // Three moves lead the pointer onto the point through motion events instead of a single
        // jump.
        QTest::mouseMove(viewport, onRating - QPoint(40, 40));
        QTest::mouseMove(viewport, onRating - QPoint(1, 1));
        QTest::mouseMove(viewport, onRating);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString::fromLatin1(RatingStatusText),
                                  5 * HotArea::HintDelayMs);
        // Ten pixels lower the hint is gone, and the status line shows the record count again at
        // once.
        QTest::mouseMove(viewport, onRating + QPoint(0, 10));
        QCOMPARE(w.statusText(), QStringLiteral("Whisky in database 3"));
    }
};

int main(int argc, char *argv[])
{
    // The application object has to exist before the test object creates any widget.
    DrammeryApplication app(argc, argv);
    ControlsWiringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_controlswiring.moc"
