/*
 * Checks that TextPool hands back one shared copy for each distinct text: every text comes back
 * equal, and asking again for an equal text returns the storage of the first copy, told apart by
 * its constData pointer. fresh gives each request storage of its own, so any sharing can only come
 * from the pool.
 */
#include "CatalogueFill.h"

#include <QTest>

namespace {

// A copy with storage of its own, as a new row's column gives it.
QString fresh(const QString &text) { return QString(text.constData(), text.size()); }

} // namespace

class TestTextPool final : public QObject {
    Q_OBJECT
private slots:
    void equalTextsShareOneCopy_data();
    void equalTextsShareOneCopy();
};

void TestTextPool::equalTextsShareOneCopy_data()
{
    QTest::addColumn<QStringList>("texts");
    QStringList many;
    // 10007 is prime and 7919 not a multiple of it, so i·7919 mod 10007 differs for every i below
    // 10007, giving 3000 distinct names; e.g. i = 2 gives 15838 − 10007 = 5831.
    for (int i = 0; i < 3000; ++i)
        many << QStringLiteral("Distillery %1").arg(i * 7919 % 10007);
    QTest::newRow("thousands, the table growing many times") << many;
    // Texts that differ by case, a trailing space or no-break space, an accent, one character or
    // one emoji, each needing its own entry.
    QTest::newRow("near misses") << QStringList{QStringLiteral("Islay"),
                                                QStringLiteral("islay"),
                                                QStringLiteral("Islay "),
                                                QStringLiteral("Isla"),
                                                QStringLiteral("Islay\u00a0"),
                                                QStringLiteral("Ïslay"),
                                                QStringLiteral("Islay \U0001F943"),
                                                QStringLiteral("Islay \U0001F944"),
                                                QStringLiteral("I"),
                                                QStringLiteral(" ")};
}

void TestTextPool::equalTextsShareOneCopy()
{
    QFETCH(QStringList, texts);
    TextPool pool;
    // Null and empty input both come back empty.
    QCOMPARE(pool.shared(QString()), QString());
    QCOMPARE(pool.shared(QStringLiteral("")), QString());
    std::vector<QString> first;
    for (const QString &text : texts) {
        first.push_back(pool.shared(fresh(text)));
        QCOMPARE(first.back(), text);
    }
    // Asked again in reverse, after every text is in: each comes back as its first copy.
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        const QString again = pool.shared(fresh(texts[i]));
        QCOMPARE(again, texts[i]);
        // Equal content is not enough: the same data pointer shows the pool returned its stored
        // copy, not the fresh one.
        QVERIFY2(again.constData() == first[std::size_t(i)].constData(),
                 qPrintable(texts[i] + QStringLiteral(" is not shared")));
    }
}

QTEST_GUILESS_MAIN(TestTextPool)
#include "tst_textpool.moc"
