// The window at twice the size (QT_SCALE_FACTOR=2) under a dark palette, as a dark desktop theme
// sets it: the cards keep their light background and dark text, and nothing else shows dark on
// dark. With DRAMMERY_SCREENSHOTS set to a folder, the window is also saved there as PNG files
// (run under xvfb-run with QT_QPA_PLATFORM=xcb for a real screen).

#include "Application.h"
#include "FirstStartText.h"
#include "MainWindow.h"

#include <CatalogueModel.h>
#include <CatalogueSession.h>
#include <DataAccess.h>
#include <Engine.h>
#include <WhiskyTree.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// A dark theme's palette, much as the desktop's would be.
QPalette darkPalette()
{
    QPalette p;
    // Light text on near-black bases; Button is drawn a little lighter than Window so buttons
    // still stand apart.
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window.lighter(120));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text.darker(160));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    // darker(200) halves the value, so the 0xe8 grey of the text becomes about 0x74 for disabled
    // items.
    p.setColor(QPalette::Disabled, QPalette::Text, text.darker(200));
    p.setColor(QPalette::Disabled, QPalette::WindowText, text.darker(200));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, text.darker(200));
    return p;
}

double luminance(QRgb c)
{
    // Turns an 8-bit sRGB channel into linear light: small values by a straight scale, the rest by
    // the power curve; 0 gives 0 and 255 gives 1.
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white has luminance 1.0 and black 0; the dark palette's base
    // 0x1e1e20 comes to about 0.013.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// WCAG contrast ratio of two colours, 1 (none) to 21.
double contrast(QRgb a, QRgb b)
{
    double la = luminance(a), lb = luminance(b);
    // The brighter colour always goes on top, so the order of the arguments does not matter: white
    // on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The colour most pixels of `rect` have, and the one that differs most from it.
struct Colours {
    QRgb background = 0;
    QRgb strongest = 0;
};
Colours coloursIn(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    // Only the part of rect inside the image is counted; alpha is forced opaque so that one colour
    // with differing alpha counts once.
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    Colours c;
    // most starts below any count, so the first colour always wins its comparison; an empty area
    // leaves background 0.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            c.background = it.key();
        }
    // best starts below the lowest ratio of 1, so even a one-colour area sets strongest, to the
    // background itself, and then every contrast check fails.
    double best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrast(it.key(), c.background) > best) {
            best = contrast(it.key(), c.background);
            c.strongest = it.key();
        }
    return c;
}

// The #rrggbb form is used in failure messages.
QString hex(QRgb c) { return QColor(c).name(); }

} // namespace

class DesktopLookTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // What the window shows, in device pixels (twice the logical size here).
    static QImage shot(QWidget &w, const char *name)
    {
        // Pending paint events run first, so the picture shows the current state.
        QCoreApplication::processEvents();
        QImage image;
        // On xcb the screen is grabbed to catch what the window system really shows; elsewhere the
        // widget paints itself into the image.
        if (QGuiApplication::platformName() == u"xcb")
            image = w.screen()->grabWindow(w.winId()).toImage();
        else
            image = w.grab().toImage();
        const QByteArray folder = qgetenv("DRAMMERY_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) +
                       QStringLiteral(".png"));
        // The file is saved as grabbed, while the copy returned is converted to RGB32 for
        // coloursIn.
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // A logical rectangle of `inner` in the device pixels of a shot of `window`.
    static QRect devicePixels(QWidget *inner, QWidget *window, const QRect &rect)
    {
        const qreal ratio = window->devicePixelRatioF();
        // The top-left is mapped into window coordinates and then scaled: at ratio 2, a 100x20
        // label at 10,30 becomes 200x40 at 20,60.
        const QRect logical(inner->mapTo(window, rect.topLeft()), rect.size());
        return QRect((logical.topLeft() * ratio), (logical.size() * ratio));
    }

    static void insert(db::CatalogueSession &s, int wid, const char *name, const char *distillery,
                       bool bookmark, bool wish)
    {
        // Only the id field of the lookup result is used, as the distillery value of the new row.
        const qint32 dist =
            db::GetLookupId(s, QLatin1String(distillery), db::LookupKind::Distillery).id;
        s.MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age", "strength", "volume", )"
                           R"("price", "rating", "distillery", "bookmark", "wish", "nose") )"
                           R"(VALUES (%1, '%2', 12, 46, 0.7, 59.9, 87, %3, %4, %5, 'Peat smoke'))")
                .arg(wid)
                .arg(QLatin1String(name))
                .arg(dist)
                .arg(bookmark ? -1 : 0)
                .arg(wish ? -1 : 0));
        s.MainQuery.execute();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // HOME and XDG_CONFIG_HOME point into the temporary folder, so settings and catalogues
        // written by the window stay out of the user's own.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("cfg")).toLocal8Bit());
        // Any error the application would show becomes a test failure carrying its text.
        DrammeryApplication::setErrorPresenter(
            [](const QString &, const QString &text) { QFAIL(qPrintable(text)); });
        // main sets the scale factor before the application is built; this check stops the run if
        // that did not take effect.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    void cardsStayLightWithDarkText()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("a.wdb"))});
        insert(session, 1, "Ardbeg Uigeadail", "Ardbeg", false, false);
        insert(session, 2, "Lagavulin 16", "Lagavulin", true, false);
        insert(session, 3, "Springbank 15", "Springbank", false, true);
        // The rows are committed, then the catalogue is refreshed and counted, so the tree shows
        // all three.
        session.MainTransaction.commit();
        w.RefreshCatalogue();
        w.CountRecords();
        w.resize(760, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A shot as wide as the window times the ratio confirms that the grab is in device pixels.
        QCOMPARE(shot(w, "dark-scale2-cards").width(), qRound(w.width() * w.devicePixelRatioF()));

        WhiskyTree *tree = w.tree();
        QCOMPARE(w.model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = w.model()->index(row, 0);
            // Each card is scrolled to the top so most of it lies in the viewport; the height
            // check rejects a card clipped too small to judge.
            tree->scrollTo(index, QAbstractItemView::PositionAtTop);
            const QImage image = shot(w, row == 0 ? "dark-scale2-cards" : "dark-scale2-scrolled");
            const QRect visible = tree->visualRect(index) & tree->viewport()->rect();
            QVERIFY(visible.height() > 40);
            const QRect card = devicePixels(tree->viewport(), &w, visible);
            const Colours c = coloursIn(image, card);
            // Cards must keep a light background: above 0.6 rules out any of the dark palette's
            // colours, which sit near 0.013 to 0.03.
            QVERIFY2(
                luminance(c.background) > 0.6,
                qPrintable(QStringLiteral("row %1 background %2").arg(row).arg(hex(c.background))));
            // A ratio above 7 asks for strong text contrast on the card.
            QVERIFY2(contrast(c.strongest, c.background) > 7,
                     qPrintable(QStringLiteral("row %1 text %2 on %3")
                                    .arg(row)
                                    .arg(hex(c.strongest), hex(c.background))));
        }
    }

    void nothingDarkOnDark()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("b.wdb"))});
        w.resize(760, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage image = shot(w, "dark-scale2-empty");

        // The first-start text on the list's background.
        auto *text = w.findChild<FirstStartText *>();
        QVERIFY(text && text->isVisible());
        const Colours inList = coloursIn(image, devicePixels(text, &w, text->rect()));
        // The first-start text must reach 4.5 against the list background behind it.
        QVERIFY2(
            contrast(inList.strongest, inList.background) > 4.5,
            qPrintable(hex(inList.strongest) + QStringLiteral(" on ") + hex(inList.background)));

        // Every tool-bar picture and every label stands out from what it is drawn on.
        QList<QWidget *> parts;
        // Only visible tool buttons that have an icon, and visible labels that have text, are
        // checked; the first-start text was already judged above.
        for (QToolBar *bar : w.findChildren<QToolBar *>())
            for (QToolButton *button : bar->findChildren<QToolButton *>())
                if (button->isVisible() && !button->icon().isNull())
                    parts << button;
        for (QLabel *label : w.findChildren<QLabel *>())
            if (label->isVisible() && label != text && !label->text().isEmpty())
                parts << label;
        // More than five parts must be found, so the loop cannot pass by checking almost nothing.
        QVERIFY(parts.size() > 5);
        for (QWidget *part : parts) {
            const Colours c = coloursIn(image, devicePixels(part, &w, part->rect()));
            // The message names the widget's class and its object name, or its tooltip when it has
            // none, so the failing part can be found.
            QVERIFY2(contrast(c.strongest, c.background) > 3,
                     qPrintable(QStringLiteral("%1 %2: %3 on %4")
                                    .arg(QLatin1String(part->metaObject()->className()),
                                         part->objectName().isEmpty() ? part->toolTip()
                                                                      : part->objectName(),
                                         hex(c.strongest), hex(c.background))));
        }
    }

    // The dialogs take the palette as they are; their labels and pictures must still show.
    void dialogsReadable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("record") << QStringLiteral("AddAct");
        QTest::newRow("options") << QStringLiteral("OptsAct");
        QTest::newRow("about") << QStringLiteral("AboutAct");
        QTest::newRow("csv") << QStringLiteral("CSVImportAct");
    }
    void dialogsReadable()
    {
        QFETCH(QString, action);
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("c.wdb"))});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList faults;
        int checked = 0;
        bool shown = false;
        QTimer poll;
        // trigger below does not return while the modal dialog runs, so the checks are made from
        // this timer, which fires inside the dialog's own event loop.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            poll.stop();
            shown = true;
            const QImage image = shot(*d, qPrintable(QStringLiteral("dark-scale2-") + action));
            for (QLabel *label : d->findChildren<QLabel *>()) {
                // Labels showing neither text nor a picture are skipped; picture labels are
                // checked like text ones.
                if (!label->isVisible() || (label->text().isEmpty() && label->pixmap().isNull()))
                    continue;
                ++checked;
                const Colours c = coloursIn(image, devicePixels(label, d, label->rect()));
                // A ratio of 3 or less is recorded rather than failed at once, so one run lists
                // every unreadable label.
                if (contrast(c.strongest, c.background) <= 3)
                    faults << QStringLiteral("\"%1\": %2 on %3")
                                  .arg(label->text(), hex(c.strongest), hex(c.background));
            }
            // Rejecting ends the dialog's event loop and lets trigger return.
            d->reject();
        });
        poll.start();
        const QMap<QString, QAction *> actions{{QStringLiteral("AddAct"), w.AddAct},
                                               {QStringLiteral("OptsAct"), w.OptsAct},
                                               {QStringLiteral("AboutAct"), w.AboutAct},
                                               {QStringLiteral("CSVImportAct"), w.CSVImportAct}};
        // The single shot takes poll as its context, so it is dropped if poll is destroyed first.
        QTimer::singleShot(5000, &poll, &QTimer::stop); // fails below when no dialog came
        actions.value(action)->trigger();
        QVERIFY(shown);
        QVERIFY(checked > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

int main(int argc, char *argv[])
{
    // The scale factor is set before QApplication is built, since it is read at start-up.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    // What a dark desktop theme does: the style's own look with a dark palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette is set for the whole application before any window exists, so each widget
    // created later starts from it.
    QApplication::setPalette(darkPalette());
    DesktopLookTest test;
    // qExec runs the private slots in declaration order, passing on the command-line options.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktoplook.moc"
