/*
 * Tests the web search helpers: encoding a value for a URL query in a chosen code page, filling a
 * search template (its %N and %D tokens, lower-case %n and %d, the %u, %U and %cp= code page
 * suffixes, and URLs split by '|'), running a template over a list of selected records, and
 * building the menu of search names. Each case checks only the strings handed to the opener
 * callback or the menu's actions, so no browser is started.
 */
#include "UrlValue.h"
#include "WebMenu.h"
#include "WebSearch.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace options;

class TestWebSearch : public QObject {
    Q_OBJECT
private slots:
    void encodeUrlValue_data();
    void encodeUrlValue();
    void doWebSearch_data();
    void doWebSearch();
    void searchNumberOutOfRangeOrEmptyTemplate_data();
    void searchNumberOutOfRangeOrEmptyTemplate();
    void runsSelectedRecordsInOrder();
    void webMenu();
};

// Code page 0 encodes like 1252. An ampersand is dropped, and when blanks stand on both sides of
// it one of them goes too: " & " gives a single '+'.
void TestWebSearch::encodeUrlValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << "Glen Moray 12" << 0 << "Glen+Moray+12";
    QTest::newRow("blank ampersand blank") << "Johnnie Walker & Sons" << 0 << "Johnnie+Walker+Sons";
    QTest::newRow("ampersand without blanks") << "Tom&Jerry" << 0 << "TomJerry";
    QTest::newRow("ampersand then blank") << "Tom& Jerry" << 0 << "Tom+Jerry";
    QTest::newRow("only the second blank goes") << "Tom &  Jerry" << 0 << "Tom++Jerry";
    QTest::newRow("question mark dropped") << "Who? Me" << 0 << "Who+Me";
    QTest::newRow("brackets") << "Bunnahabhain (1979)" << 0 << "Bunnahabhain+%281979%29";
    QTest::newRow("kept punctuation") << "O'Neil, J.-P._x" << 0 << "O'Neil,+J.-P._x";
    QTest::newRow("reserved characters") << "a+b/c%d#" << 0 << "a%2Bb%2Fc%25d%23";
    QTest::newRow("Windows-1252") << "Crème" << 0 << "Cr%E8me";
    QTest::newRow("Windows-1252 euro") << "€5" << 0 << "%805";
    QTest::newRow("1252 explicitly") << "Crème" << 1252 << "Cr%E8me";
    QTest::newRow("UTF-8") << "Crème" << 65001 << "Cr%C3%A8me";
    QTest::newRow("Cyrillic 1251") << "Виски" << 1251 << "%C2%E8%F1%EA%E8";
    QTest::newRow("Cyrillic UTF-8") << "Виски" << 65001 << "%D0%92%D0%B8%D1%81%D0%BA%D0%B8";
    // Characters that 1252 cannot hold vanish, leaving only "Ab+".
    QTest::newRow("Cyrillic in 1252 is replaced and dropped") << "Ab Виски" << 0 << "Ab+";
    QTest::newRow("ISO-8859-15 by Windows number") << "€" << 28605 << "%A4";
    // An unknown or negative code page gives an empty result.
    QTest::newRow("unknown code page") << "Glen Moray" << 12345 << "";
    QTest::newRow("negative code page") << "Glen Moray" << -1 << "";
    QTest::newRow("empty") << "" << 65001 << "";
}

void TestWebSearch::encodeUrlValue()
{
    QFETCH(QString, text);
    QFETCH(int, codePage);
    QFETCH(QString, expected);
    QCOMPARE(EncodeUrlValue(text, codePage), expected);
}

void TestWebSearch::doWebSearch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dist");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name and distillery")
        << "https://find.example/s?q=%N+%D"
        << "Ardbeg Uigeadail"
        << "Ardbeg" << QStringList{"https://find.example/s?q=Ardbeg+Uigeadail+Ardbeg"};
    // With the distillery empty, %D takes the first word of the name, e.g. "Lagavulin" from
    // "Lagavulin 16".
    QTest::newRow("first word for empty distillery")
        << "https://find.example/s?q=%D"
        << "Lagavulin 16"
        << "" << QStringList{"https://find.example/s?q=Lagavulin"};
    QTest::newRow("one-word name for empty distillery") << "q=%N/%D"
                                                        << "Talisker"
                                                        << "" << QStringList{"q=Talisker/Talisker"};
    QTest::newRow("every occurrence") << "%N-%N"
                                      << "Oban"
                                      << "x" << QStringList{"Oban-Oban"};
    QTest::newRow("two URLs in order")
        << "https://a.example/?q=%N|https://b.example/%D"
        << "Oban 14"
        << "Oban" << QStringList{"https://a.example/?q=Oban+14", "https://b.example/Oban"};
    QTest::newRow("empty parts dropped")
        << "|https://a.example/?q=%N||https://b.example/%D|"
        << "Oban 14"
        << "Oban" << QStringList{"https://a.example/?q=Oban+14", "https://b.example/Oban"};
    // With no suffix the value is encoded as 1252. An empty or unreadable %cp= value gives UTF-8
    // instead.
    QTest::newRow("no suffix: Windows-1252") << "q=%N"
                                             << "Crème"
                                             << "" << QStringList{"q=Cr%E8me"};
    QTest::newRow("%u") << "q=%N%u"
                        << "Crème"
                        << "" << QStringList{"q=Cr%C3%A8me"};
    QTest::newRow("%U") << "q=%N%U"
                        << "Crème"
                        << "" << QStringList{"q=Cr%C3%A8me"};
    // The suffix of one URL has no effect on the next.
    QTest::newRow("code page per URL") << "a=%N%u|b=%N"
                                       << "Crème"
                                       << "" << QStringList{"a=Cr%C3%A8me", "b=Cr%E8me"};
    QTest::newRow("%cp=1251") << "q=%N%cp=1251"
                              << "Виски"
                              << "" << QStringList{"q=%C2%E8%F1%EA%E8"};
    QTest::newRow("%cp= 1251 ") << "q=%N%cp= 1251 "
                                << "Виски"
                                << "" << QStringList{"q=%C2%E8%F1%EA%E8"};
    QTest::newRow("unreadable code page is UTF-8") << "q=%N%cp=latin"
                                                   << "Crème"
                                                   << "" << QStringList{"q=Cr%C3%A8me"};
    QTest::newRow("empty code page is UTF-8") << "q=%N%cp="
                                              << "Crème"
                                              << "" << QStringList{"q=Cr%C3%A8me"};
    // Only A to Z are lowered: "ÉCOSSE" keeps É and becomes "%C3%89cosse", and the Cyrillic
    // letters are unchanged.
    QTest::newRow("lower case only A to Z")
        << "%n/%d%u"
        << "GLEN Виски"
        << "ÉCOSSE" << QStringList{"glen+%D0%92%D0%B8%D1%81%D0%BA%D0%B8/%C3%89cosse"};
    QTest::newRow("lower case in 1252") << "%n/%d"
                                        << "Crème BRÛLÉE"
                                        << "MACALLAN" << QStringList{"cr%E8me+br%DBl%C9e/macallan"};
    // The encoded name holds "%D0"; it must not take the distillery's place.
    QTest::newRow("values are not replaced again")
        << "n=%N&d=%D%u"
        << "Виски"
        << "Islay" << QStringList{"n=%D0%92%D0%B8%D1%81%D0%BA%D0%B8&d=Islay"};
    QTest::newRow("other percent signs stay") << "q=%N%20%x"
                                              << "Oban"
                                              << "" << QStringList{"q=Oban%20%x"};
}

void TestWebSearch::doWebSearch()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, dist);
    QFETCH(QStringList, expected);
    QStringList opened;
    // The search at index 1 is chosen, so the first template must never be opened.
    const QStringList webUrls{"https://unused.example/%N", url};
    DoWebSearch(webUrls, name, dist, 1, [&](const QString &u) { opened.append(u); });
    QCOMPARE(opened, expected);
}

void TestWebSearch::searchNumberOutOfRangeOrEmptyTemplate_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("negative") << -1;
    // The list holds three templates, so 3 is one past the end.
    QTest::newRow("one past the end") << 3;
    QTest::newRow("empty template") << 1;
    QTest::newRow("only bars") << 2;
}

void TestWebSearch::searchNumberOutOfRangeOrEmptyTemplate()
{
    QFETCH(int, n);
    QStringList opened;
    DoWebSearch({"q=%N", "", "||"}, "Oban", "Oban", n, [&](const QString &u) { opened.append(u); });
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u' ')));
}

void TestWebSearch::runsSelectedRecordsInOrder()
{
    const QStringList webUrls{"a/%N", "b/%D"};
    // The nullopt ends the run, so "After the end" is never opened. Talisker's empty distillery
    // falls back to the first word of its name.
    const std::vector<std::optional<WebSearchTarget>> selected{
        WebSearchTarget{"Oban 14", "Oban"}, WebSearchTarget{"Talisker 10", ""},
        WebSearchTarget{"Ardbeg", "Ardbeg"}, std::nullopt, WebSearchTarget{"After the end", "x"}};
    QStringList opened;
    auto record = [&](const QString &u) { opened.append(u); };
    RunWebSearches(selected, webUrls, 1, record);
    QCOMPARE(opened, (QStringList{"b/Oban", "b/Talisker", "b/Ardbeg"}));
    opened.clear();
    // A negative search number opens nothing for any record.
    RunWebSearches(selected, webUrls, -1, record);
    QVERIFY(opened.isEmpty());
}

void TestWebSearch::webMenu()
{
    QMenu menu;
    QList<int> chosen;
    const QStringList names{"Finder", "-", "Shop & Co"};
    auto onChosen = [&](int i) { chosen.append(i); };
    // Building twice must leave one set of items.
    BuildWebSearchMenu(menu, {"old one", "old two", "old three", "old four"}, true, onChosen);
    QCOMPARE(BuildWebSearchMenu(menu, names, true, onChosen), 0);
    const auto items = menu.actions();
    QCOMPARE(items.size(), 3);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[0]->text(), QStringLiteral("Finder"));
    // The ampersand is doubled so Qt shows it as text and not as a shortcut marker. The item's
    // data keeps its index in names.
    QCOMPARE(items[2]->text(), QStringLiteral("Shop && Co"));
    QCOMPARE(items[2]->data().toInt(), 2);
    QVERIFY(items[0]->isChecked());
    items[2]->trigger();
    QCOMPARE(chosen, QList<int>{2});
    // Triggering an item moves the check to it, so only one item is checked at a time.
    QVERIFY(items[2]->isChecked());
    QVERIFY(!items[0]->isChecked());

    QMenu plain;
    QCOMPARE(BuildWebSearchMenu(plain, names, false, onChosen), 0);
    // When built without checks, items are not checkable, but triggering one still reports its
    // index.
    QVERIFY(!plain.actions()[0]->isCheckable());
    plain.actions()[0]->trigger();
    QCOMPARE(chosen, (QList<int>{2, 0}));

    // An empty list clears the menu and returns -1.
    QCOMPARE(BuildWebSearchMenu(menu, {}, true, onChosen), -1);
    QVERIFY(menu.actions().isEmpty());
}

QTEST_MAIN(TestWebSearch)
#include "tst_websearch.moc"
