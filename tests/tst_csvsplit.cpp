/*
 * Qt Test cases for CSV import: splitting one line into values with SplitCsvLine, and reading
 * decoded lines from a byte device with CsvLineReader. SplitCsvLine asks a CsvNextLine callback
 * for further lines while a qualified value is still open. The splitLine tests hand it the rest of
 * a row's lines from a list, then compare both the values and how many lines were left unread. An
 * unclosed value must throw CsvUnclosedValue, not give a shorter row. readLines checks each
 * decoded line and the byte position the reader reports at the end.
 */
#include "CsvLineReader.h"
#include "CsvSplitter.h"

#include <QBuffer>
#include <QTest>

using namespace exchange;

class TestCsvSplit : public QObject {
    Q_OBJECT
private slots:
    void splitLine_data();
    void splitLine();
    void unclosedValueIsAnError_data();
    void unclosedValueIsAnError();
    void longLinesAndLongValues();
    void readLines_data();
    void readLines();
};

void TestCsvSplit::splitLine_data()
{
    QTest::addColumn<QStringList>("lines"); // the line, then the lines after it in the file
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QStringList>("values");
    // The number of lines the callback still holds after the split, so a row checks that the
    // splitter took exactly the continuation lines it needed; "qualified with delimiter and line
    // break" takes "second\";12;" and leaves "next".
    QTest::addColumn<int>("linesLeft");

    const QString sc = QStringLiteral(";"), dq = QStringLiteral("\"");
    QTest::newRow("plain values") << QStringList{"a;12;b c;"} << sc << dq
                                  << QStringList{"a", "12", "b c"} << 0;
    QTest::newRow("qualified with delimiter and line break")
        << QStringList{"\"Glen; X", "second\";12;", "next"} << sc << dq
        << QStringList{"Glen; X\r\nsecond", "12"} << 1;
    QTest::newRow("value over three lines") << QStringList{"1;\"a", "", "c\";2;"} << sc << dq
                                            << QStringList{"1", "a\r\n\r\nc", "2"} << 0;
    QTest::newRow("empty qualified value")
        << QStringList{"\"\";12;"} << sc << dq << QStringList{"", "12"} << 0;
    QTest::newRow("leading doubled qualifier")
        << QStringList{"\"\"\"Glen\"\" X\";"} << sc << dq << QStringList{"\"Glen\" X"} << 0;
    // Unqualified text after the last delimiter is expected to be dropped ("c" here, "c" after
    // "ab;" below), while a closed qualified value in that place is kept.
    QTest::newRow("no trailing delimiter")
        << QStringList{"a;b;c"} << sc << dq << QStringList{"a", "b"} << 0;
    QTest::newRow("one character after the last delimiter")
        << QStringList{"ab;c"} << sc << dq << QStringList{"ab"} << 0;
    QTest::newRow("qualified value after the last delimiter")
        << QStringList{"a;\"b;c\""} << sc << dq << QStringList{"a", "b;c"} << 0;
    QTest::newRow("qualifier at the end of the line opens a value that starts with a line break")
        << QStringList{"a;\"", "b\";c;", "next"} << sc << dq << QStringList{"a", "\r\nb", "c"} << 1;
    QTest::newRow("a value of line breaks only")
        << QStringList{"\"", "", "\";1;"} << sc << dq << QStringList{"\r\n\r\n", "1"} << 0;
    // Three delimiters are expected to give two empty values, and a line with no delimiter gives
    // no values at all.
    QTest::newRow("only delimiters") << QStringList{";;;"} << sc << dq << QStringList{"", ""} << 0;
    QTest::newRow("one character") << QStringList{"x"} << sc << dq << QStringList{} << 0;
    QTest::newRow("qualifiers inside an unqualified value are its text")
        << QStringList{"xx\"ab\"yy;1;"} << sc << dq << QStringList{"xx\"ab\"yy", "1"} << 0;
    QTest::newRow("delimiter before a later qualifier")
        << QStringList{"a;b\"c\";"} << sc << dq << QStringList{"a", "b\"c\""} << 0;
    // A qualifier in the middle of an unqualified value is plain text, so it opens nothing and the
    // next line stays unread (linesLeft 1).
    QTest::newRow("stray qualifier does not swallow the next lines")
        << QStringList{"Springbank 12\" cask;46;", "Next;40;"} << sc << dq
        << QStringList{"Springbank 12\" cask", "46"} << 1;
    // Blanks before an opening qualifier are skipped, so the qualified value still protects its
    // delimiter.
    QTest::newRow("blanks before the opening qualifier")
        << QStringList{"a; \"b;c\";"} << sc << dq << QStringList{"a", "b;c"} << 0;
    QTest::newRow("text after the closing qualifier dropped")
        << QStringList{"\"ab\"yy;1;"} << sc << dq << QStringList{"ab", "1"} << 0;
    QTest::newRow("pairs in an unqualified value")
        << QStringList{"a\"\"b;"} << sc << dq << QStringList{"a\"b"} << 0;
    // A null qualifier switches qualifying off, so the quotes come out as text.
    QTest::newRow("no qualifier set")
        << QStringList{"\"a\";\"\";"} << sc << QString() << QStringList{"\"a\"", "\"\""} << 0;
    // With a letter delimiter, both "X" and "x" split the line.
    QTest::newRow("letter delimiter ignores case")
        << QStringList{"aXbxc"} << QStringLiteral("x") << dq << QStringList{"a", "b"} << 0;
    // A null delimiter: the leading qualified value comes out with its doubled qualifiers
    // collapsed, and nothing after it is split off.
    QTest::newRow("qualifier only, no delimiter")
        << QStringList{"\"a\"\"b\"\"c\";\"d\""} << QString() << dq << QStringList{"a\"b\"c"} << 0;
    QTest::newRow("tab delimiter, apostrophe qualifier")
        << QStringList{"'it''s'\t4,5\t"} << QStringLiteral("\t") << QStringLiteral("'")
        << QStringList{"it's", "4,5"} << 0;
}

void TestCsvSplit::splitLine()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, delimiter);
    QFETCH(QString, qualifier);
    QFETCH(QStringList, values);
    QFETCH(int, linesLeft);

    QStringList rest = lines.mid(1);
    // Returns false once the list is empty, which is how the splitter learns the input has ended;
    // rest is captured by reference so the test can count what is left afterwards.
    const CsvNextLine next = [&rest](QString &line) {
        if (rest.isEmpty())
            return false;
        line = rest.takeFirst();
        return true;
    };
    // An empty column becomes a null QChar, which is how rows switch the delimiter or qualifier
    // off.
    const QChar d = delimiter.isEmpty() ? QChar() : delimiter[0];
    const QChar q = qualifier.isEmpty() ? QChar() : qualifier[0];
    QCOMPARE(SplitCsvLine(lines.first(), d, q, next), values);
    QCOMPARE(rest.size(), linesLeft);
}

void TestCsvSplit::unclosedValueIsAnError_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("unclosed at the end of the file") << QStringList{"1;\"abc;2;"};
    QTest::newRow("opened by the last character of the last line") << QStringList{"1;\""};
    // The qualifier opened on the first line is never closed, so every following line is taken and
    // running out of input must raise the error.
    QTest::newRow("open over the following lines")
        << QStringList{"\"Springbank 12 cask;", "a;b;", "c;"};
}

// A line that cannot be split is not taken as a shorter line: the import must stop on it.
void TestCsvSplit::unclosedValueIsAnError()
{
    QFETCH(QStringList, lines);
    QStringList rest = lines.mid(1);
    const CsvNextLine next = [&rest](QString &line) {
        if (rest.isEmpty())
            return false;
        line = rest.takeFirst();
        return true;
    };
    QVERIFY_THROWS_EXCEPTION(CsvUnclosedValue, SplitCsvLine(lines.first(), u';', u'"', next));
}

// A megabyte line of many values, and a qualified value that runs over thousands of lines: the
// values come out whole (and the split does not rescan the line per value).
void TestCsvSplit::longLinesAndLongValues()
{
    QString line;
    // 100000 values "v0;" to "v99999;", then one qualified value with doubled qualifiers and a
    // delimiter inside, for 100001 values in all.
    for (int i = 0; i < 100000; ++i)
        line += QStringLiteral("v%1;").arg(i);
    line += QStringLiteral("\"q;\"\"x\"\"\";");
    QVERIFY(line.size() > 1000000 / 2);
    // An empty callback is passed, since this line closes every qualified value it opens.
    const QStringList values = SplitCsvLine(line, u';', u'"', {});
    QCOMPARE(values.size(), 100001);
    QCOMPARE(values[99999], QStringLiteral("v99999"));
    QCOMPARE(values.last(), QStringLiteral("q;\"x\""));

    QStringList rest;
    // Each continuation line carries doubled qualifiers and delimiters that must stay inside the
    // open value.
    for (int i = 0; i < 20000; ++i)
        rest << QStringLiteral("line %1 with \"\"quotes\"\" and ; delimiters").arg(i);
    rest << QStringLiteral("end\";7;");
    // Taken before the split drains rest through the callback.
    const int count = int(rest.size());
    const CsvNextLine next = [&rest](QString &l) {
        if (rest.isEmpty())
            return false;
        l = rest.takeFirst();
        return true;
    };
    const QStringList joined = SplitCsvLine(QStringLiteral("1;\"start"), u';', u'"', next);
    QCOMPARE(joined.size(), 3);
    QCOMPARE(joined[2], QStringLiteral("7"));
    const QStringList parts = joined[1].split(QStringLiteral("\r\n"));
    // "start" plus one part per continuation line: count + 1 pieces when split on "\r\n".
    QCOMPARE(parts.size(), count + 1);
    QCOMPARE(parts[1], QStringLiteral("line 0 with \"quotes\" and ; delimiters"));
    QCOMPARE(parts.last(), QStringLiteral("end"));
}

void TestCsvSplit::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // Both CR LF and LF end a line, and a last line without a break is still returned.
    QTest::newRow("CR LF, LF and no final break")
        << QByteArray("a\r\nb\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("final break adds no line") << QByteArray("a;\r\n") << QStringList{"a;"};
    QTest::newRow("empty lines kept")
        << QByteArray("a\r\n\r\n\nb\r\n") << QStringList{"a", "", "", "b"};
    // A CR not followed by LF is kept as text in the line.
    QTest::newRow("lone CR stays in the line") << QByteArray("a\rb\n") << QStringList{"a\rb"};
    QTest::newRow("byte-order mark removed")
        << QByteArray("\xEF\xBB\xBF\xC3\x84rger;\r\n") << QStringList{QStringLiteral("Ärger;")};
    // A UTF-8 byte-order mark is removed only at the start of the file; later it decodes to
    // U+FEFF.
    QTest::newRow("mark only at the start of the file")
        << QByteArray("x\r\n\xEF\xBB\xBFy") << QStringList{"x", QStringLiteral("\uFEFFy")};
    // A line that is not valid UTF-8 is expected to decode as Windows-1252; the next row shows the
    // choice is made line by line.
    QTest::newRow("Windows-1252 line")
        << QByteArray("\x80 caf\xE9 \x93q\x94\r\n") << QStringList{QStringLiteral("€ café “q”")};
    QTest::newRow("each line decoded on its own")
        << QByteArray("caf\xC3\xA9\ncaf\xE9\n")
        << QStringList{QStringLiteral("café"), QStringLiteral("café")};
    // A broken UTF-8 sequence also falls back, so 0xC3 comes out as "Ã".
    QTest::newRow("broken UTF-8 sequence")
        << QByteArray("\xC3(\n") << QStringList{QStringLiteral("Ã(")};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // A file holding only a mark gives one empty line, while an empty file gives none.
    QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QStringList{""};
    const QByteArray longLine(300000, 'x');
    // Two 300000-byte lines, the second without a final break, must each come back whole.
    QTest::newRow("lines longer than the read chunk")
        << longLine + "\r\n" + longLine + "y"
        << QStringList{QString(longLine), QString(longLine + "y")};
}

void TestCsvSplit::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // QBuffer reads the test bytes as an ordinary QIODevice.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CsvLineReader reader(buffer);
    QStringList read;
    QString line;
    while (reader.readLine(line))
        read << line;
    QCOMPARE(read, lines);
    // The position after the last line must equal the byte count, counting bytes and not
    // characters: breaks, the mark and multi-byte UTF-8 all count.
    QCOMPARE(reader.position(), qint64(bytes.size()));
}

QTEST_GUILESS_MAIN(TestCsvSplit)
#include "tst_csvsplit.moc"
