/*
 * Qt Test suite for the settings layer: it drives IniFile directly for parsing, case-insensitive
 * lookup, encoding detection and byte-exact saving, then drives LoadSettings and SaveSettings
 * through a settings file in a shared temporary directory. Each data-driven slot pairs with a
 * *_data table whose columns it fetches row by row. The folders helper builds the program,
 * settings and documents paths that LoadSettings uses for defaults and relative catalogue paths.
 * Several tests compare whole file text, so they pin the exact layout that saving produces, blank
 * line after each section included.
 */
#include "IniFile.h"
#include "IniValues.h"
#include "Settings.h"
#include "TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns the file as raw bytes so tests can check exact encodings, byte order marks and line
// endings.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// WriteOnly truncates, so any earlier content is replaced; a QVERIFY failure here returns only
// from this helper, not from the calling test.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The QTemporaryDir lives as long as the test object, so every slot shares one scratch directory
// and one settings folder, removed when the run ends.
class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each folder ends in a slash because callers append file names directly; only the program and
    // settings folders are created on disk, the documents folder is not.
    DataFolders folders() const
    {
        DataFolders f;
        f.ProgramFolder = m_dir.filePath(QStringLiteral("prog")) + u'/';
        f.SettingsFolder = m_dir.filePath(QStringLiteral("settings")) + u'/';
        f.DocumentsFolder = m_dir.filePath(QStringLiteral("docs")) + u'/';
        QDir().mkpath(f.ProgramFolder);
        QDir().mkpath(f.SettingsFolder);
        return f;
    }

private slots:
    // Each row pairs a list with its exact encoded form: items are comma separated, quoted when
    // they hold a comma, a quote or a leading blank, and inner quotes are doubled.
    void stringListRoundTrip_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty list") << QStringList() << QString();
        // A lone empty item must be quoted, since unquoted it would encode to the same empty
        // string as the empty list.
        QTest::newRow("one empty item") << QStringList{QString()} << QStringLiteral("\"\"");
        QTest::newRow("plain") << QStringList{"Shop", "Wiki"} << QStringLiteral("Shop,Wiki");
        QTest::newRow("comma") << QStringList{"Shop, Europe", "x"}
                               << QStringLiteral("\"Shop, Europe\",x");
        QTest::newRow("quotes") << QStringList{"say \"hi\""}
                                << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("inner blanks kept") << QStringList{"a b", "c"} << QStringLiteral("a b,c");
        // An empty item at either end needs no quotes because the comma already marks its place.
        QTest::newRow("last empty") << QStringList{"a", ""} << QStringLiteral("a,");
        QTest::newRow("first empty") << QStringList{"", "a"} << QStringLiteral(",a");
        QTest::newRow("edge blank quoted") << QStringList{" lead"} << QStringLiteral("\" lead\"");
        // Pipes, percent signs and URL punctuation are not special to the list format and pass
        // through unquoted.
        QTest::newRow("url template")
            << QStringList{"https://x.example/?q=%N+%D|https://y.example/%u"}
            << QStringLiteral("https://x.example/?q=%N+%D|https://y.example/%u");
    }
    // Checks both directions, so every encoded form must also decode back to exactly the same
    // items.
    void stringListRoundTrip()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeStringList(items), encoded);
        QCOMPARE(DecodeStringList(encoded), items);
    }

    void integerList_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("items");
        QTest::newRow("empty") << QString() << QList<int>{};
        QTest::newRow("plain") << QStringLiteral("0,5,23") << QList<int>{0, 5, 23};
        // Empty items are dropped rather than read as zeros, so ",3,,4," gives 3,4.
        QTest::newRow("empty items skipped") << QStringLiteral(",3,,4,") << QList<int>{3, 4};
        // A non-numeric item still takes its slot and reads as 0, so "7,x,8" gives 7,0,8.
        QTest::newRow("garbage reads 0") << QStringLiteral("7,x,8") << QList<int>{7, 0, 8};
    }
    void integerList()
    {
        QFETCH(QString, value);
        QFETCH(QList<int>, items);
        QCOMPARE(DecodeIntegerList(value), items);
    }

    // Decimal with a sign and hex with 0x or 0X are accepted, for example 0x1F gives 31; trailing
    // text, an empty value or a prefix with no digits returns the caller's default, 99 here.
    void integerValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("hex") << "0x1F" << 31;
        QTest::newRow("HEX") << "0X10" << 16;
        QTest::newRow("garbage") << "12abc" << 99;
        QTest::newRow("empty") << "" << 99;
        QTest::newRow("hex without digits") << "0x" << 99;
    }
    void integerValues()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        IniFile ini;
        // Section and key are written in a different case from the lookup, so every row also
        // exercises case-insensitive matching.
        ini.parse(QStringLiteral("[S]\nk=%1\n").arg(value));
        QCOMPARE(ini.readInteger("s", "K", 99), expected);
    }

    // Unknown sections and keys survive a save in their place, comment lines do not, keys and
    // sections are matched without regard to case, and new keys go to their section's end.
    void unknownContentSurvives()
    {
        IniFile ini;
        // The stray line before any section and the comment line are dropped, the line without an
        // equals sign stays in place, and blanks around key and value are trimmed.
        ini.parse(QStringLiteral("stray before any section\n"
                                 "[Filters]\n; a comment\nOther = keep me \nsortfield=3\n"
                                 "odd line without equals\n"
                                 "[Mine]\nx=1\n"));
        QCOMPARE(ini.readInteger("FILTERS", "SortField", 0), 3);
        // The existing key keeps its spelling "sortfield" while only its value changes.
        ini.writeInteger("Filters", "SortField", 5);
        // A new key in an existing section is appended after that section's last line, here after
        // the line without an equals sign.
        ini.writeInteger("Filters", "GroupField", -1);
        // A section that does not exist yet is added at the end of the text, followed like every
        // section by a blank line.
        ini.writeString("DataBase", "FileName", "w.wdb");
        QCOMPARE(ini.text(), QStringLiteral("[Filters]\nOther=keep me\nsortfield=5\n"
                                            "odd line without equals\nGroupField=-1\n\n"
                                            "[Mine]\nx=1\n\n"
                                            "[DataBase]\nFileName=w.wdb\n\n"));
    }

    // The UTF-16 rows are built by hand from the same text: the byte order mark first, then each
    // code unit split low byte first or high byte first; every character here fits in one unit.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString text = QStringLiteral("[WebSearch]\nNames=Ærø \u20ac\n");
        QByteArray utf16le("\xFF\xFE");
        QByteArray utf16be("\xFE\xFF");
        for (QChar c : text) {
            utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("utf-8") << text.toUtf8() << int(TextEncoding::Utf8);
        QTest::newRow("utf-8 bom")
            << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << int(TextEncoding::Utf8Bom);
        QTest::newRow("utf-16le") << utf16le << int(TextEncoding::Utf16LE);
        QTest::newRow("utf-16be") << utf16be << int(TextEncoding::Utf16BE);
        // Same characters as single Windows-1252 bytes, with 0x80 as the euro sign.
        QTest::newRow("windows-1252")
            << QByteArray("[WebSearch]\nNames=\xC6r\xF8 \x80\n") << int(TextEncoding::Windows1252);
    }
    // Each encoding is recognised, read into the same text and written back byte for byte.
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        const QString path = m_dir.filePath(QStringLiteral("enc.ini"));
        writeAll(path, bytes);
        IniFile ini;
        ini.load(path);
        QCOMPARE(int(ini.encoding()), encoding);
        // Lower-case names are looked up against the file's mixed case, and the decoded text must
        // be identical whatever the encoding.
        QCOMPARE(ini.readString("websearch", "names", {}), QStringLiteral("Ærø \u20ac"));
        ini.save(path);
        const QByteArray written = readAll(path);
        // Saving adds one line ending more than the source holds, the blank line after the
        // section, so that is cut off first: two bytes for the UTF-16 encodings, whose enum values
        // this check takes as 2 and 3, one byte otherwise.
        QCOMPARE(written.left(written.size() - (encoding >= 2 && encoding <= 3 ? 2 : 1)), bytes);
    }

    // Loading a path that does not exist gives an empty file that saves as UTF-8 with no byte
    // order mark; C3 86 and C3 B8 are the UTF-8 forms of Æ and ø.
    void newFileIsUtf8WithoutMark()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        IniFile ini;
        ini.load(path);
        ini.writeString("WebSearch", "Names", QStringLiteral("Ærø"));
        ini.save(path);
        QCOMPARE(readAll(path), QByteArray("[WebSearch]\nNames=\xC3\x86r\xC3\xB8\n\n"));
    }

    // A settings file written by hand with odd values: each falls back or is read as stated.
    void loadAppliesRulesAndFallbacks()
    {
        const DataFolders f = folders();
        // Removed first so the file is created afresh rather than reused from an earlier test.
        QFile::remove(SettingsFilePath(f));
        writeAll(SettingsFilePath(f),
                 "[position]\nleft=0x20\ntop=junk\n"
                 "[Filters]\nSearchField=30\nGroupField=3\nSortField=15\n"
                 "SortDir=5\n"
                 "[WebSearch]\nNames=\"Shop, Europe\",Wiki,Extra\n"
                 "URLs=a|b,c\n"
                 "[CSV]\nFields=1,99,3\nDelimiter=\nQualifier='x\n"
                 "[XML]\nFields=1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n");
        StoredSettings s;
        // Preset values show what the loader overwrites: left=0x20 becomes 32, top=junk leaves 6
        // as it was, and width and height are not in the file.
        s.bounds = QRect(5, 6, 700, 500);
        s.csvDelimiter = QChar(u'|');
        LoadSettings(SettingsFilePath(f), f, s);
        QCOMPARE(s.bounds, QRect(32, 6, 700, 500));
        // Out-of-range filter values fall back: SearchField 30 becomes 0, GroupField 3 becomes -1
        // and SortField 15 becomes 0, while SortDir 5 still reads as descending.
        QCOMPARE(s.SearchField, 0);
        QCOMPARE(s.GroupField, -1);
        QCOMPARE(s.SortField, 0);
        QVERIFY(s.sortDescending);
        // Names holds three items and URLs two, and only the first two names remain; the pipe in
        // "a|b" is plain text inside one URL.
        QCOMPARE(s.WebNames, (QStringList{"Shop, Europe", "Wiki"}));
        QCOMPARE(s.WebURLs, (QStringList{"a|b", "c"}));
        // The 99 is dropped from the CSV field list while 1 and 3 are kept.
        QCOMPARE(s.csvFields, (QList<int>{1, 3}));
        QCOMPARE(s.csvDelimiter, QChar(u'|')); // an empty value leaves it as it was
        // The value 'x reads as the apostrophe alone.
        QCOMPARE(s.csvQualifier, QChar(u'\''));
        for (quint8 m : s.xmlFields) // 24 items: all 25 modes stay 0
            QCOMPARE(int(m), 0);
        // The file names no catalogue, so FileName takes the default in the documents folder, and
        // the user name takes its default as well.
        QCOMPARE(s.FileName, f.DocumentsFolder + QStringLiteral("whisky.wdb"));
        QCOMPARE(s.credentials.user, QStringLiteral("SYSDBA"));
    }

    // The bottle values' import modes and the export option live beside the 25 modes every version
    // reads, so a file of an earlier version gives them their defaults and an earlier program
    // still finds its 25.
    void xmlModesBesideTheEarlierList_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("recordMode");
        QTest::addColumn<QList<int>>("bottleModes");
        QTest::addColumn<bool>("exportBottles");
        // The earlier key with 25 entries of 1: the first number plus 24 comma-prefixed repeats.
        const QByteArray fields = "Fields=1" + QByteArray(",1").repeated(24) + "\n";
        QTest::newRow("earlier version") << fields << 1 << QList<int>{0, 0, 0, 0, 0} << false;
        QTest::newRow("bottle modes") << fields + "BottleFields=2,1,0,2,1\nExportBottleState=1\n"
                                      << 1 << QList<int>{2, 1, 0, 2, 1} << true;
        // A bottle list whose length differs from the expected count is ignored as a whole,
        // leaving all five bottle modes at 0.
        QTest::newRow("bottle list of another length") << fields + "BottleFields=1,1\n"
                                                       << 1 << QList<int>{0, 0, 0, 0, 0} << false;
        // Without the earlier Fields key the 25 record modes stay 0, yet a bottle list of the
        // right length is still read.
        QTest::newRow("bottle modes without the earlier list")
            << QByteArray("BottleFields=1,1,1,1,1\n") << 0 << QList<int>{1, 1, 1, 1, 1} << false;
    }

    void xmlModesBesideTheEarlierList()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, recordMode);
        QFETCH(QList<int>, bottleModes);
        QFETCH(bool, exportBottles);
        const DataFolders f = folders();
        QFile::remove(SettingsFilePath(f));
        writeAll(SettingsFilePath(f), "[XML]\n" + xml);
        StoredSettings s;
        LoadSettings(SettingsFilePath(f), f, s);
        // The record modes fill the first XmlFieldCount slots of xmlFields and the bottle modes
        // follow them in the same array.
        for (int i = 0; i < settings::XmlFieldCount; ++i)
            QCOMPARE(int(s.xmlFields[size_t(i)]), recordMode);
        QList<int> bottles;
        for (int i = 0; i < settings::XmlBottleFieldCount; ++i)
            bottles << s.xmlFields[size_t(settings::XmlFieldCount + i)];
        QCOMPARE(bottles, bottleModes);
        QCOMPARE(s.xmlExportBottles, exportBottles);

        // Written back, the earlier key keeps its 25 entries.
        SaveSettings(SettingsFilePath(f), f, s, QString());
        const QString text = QString::fromUtf8(readAll(SettingsFilePath(f)));
        const QString first = QString::number(recordMode);
        QVERIFY2(text.contains(QStringLiteral("\nFields=%1%2\n")
                                   .arg(first, QStringLiteral(",%1").arg(first).repeated(24))),
                 qPrintable(text));
        // A fresh load of the saved file must reproduce every mode and the export flag.
        StoredSettings again;
        LoadSettings(SettingsFilePath(f), f, again);
        QCOMPARE(again.xmlFields, s.xmlFields);
        QCOMPARE(again.xmlExportBottles, exportBottles);
    }

    // Everything written is read back the same, SortDir 5 becomes 1, unknown content stays, the
    // catalogue path is stored relative to the program folder, and the password is never written.
    void saveLoadRoundTrip()
    {
        const DataFolders f = folders();
        QFile::remove(SettingsFilePath(f));
        // Starts from an unknown section, an out-of-range SortDir and a stored password.
        writeAll(SettingsFilePath(f), "[Mine]\nkeep=yes\n[Filters]\nSortDir=5\n"
                                      "[DataBase]\nPassword=secret\n");
        StoredSettings in;
        LoadSettings(SettingsFilePath(f), f, in);
        // The password comes from the file here, which relies on the password environment variable
        // being unset; passwordFromEnvironment removes it after use.
        QCOMPARE(in.credentials.password, QStringLiteral("secret"));
        in.bounds = QRect(10, 20, 800, 600);
        in.SearchField = 16;
        in.GroupField = 17;
        in.SortField = 23;
        in.WebNames = {"Shop, Europe", "say \"hi\"", ""};
        in.WebURLs = {"u1", "u2", "u3"};
        in.csvFields = {0, 4, 23};
        in.csvDelimiter = u',';
        in.csvQualifier = u'"';
        // Record and bottle modes alike are set to 2 so the round trip covers both parts of the
        // array.
        in.xmlFields.fill(2);
        // The catalogue is created inside the program folder so it exists when loading; a missing
        // one would be replaced by the default, as goneCatalogueFallsBack shows.
        const QString catalogue = f.ProgramFolder + QStringLiteral("data/my.cellar.wdb");
        QDir().mkpath(f.ProgramFolder + QStringLiteral("data"));
        writeAll(catalogue, "x");
        SaveSettings(SettingsFilePath(f), f, in, catalogue);

        const QString text = QString::fromUtf8(readAll(SettingsFilePath(f)));
        // The unknown section stays first, now followed by the blank separator line, and SortDir 5
        // is written as 1.
        QVERIFY(text.startsWith(QStringLiteral("[Mine]\nkeep=yes\n\n[Filters]\nSortDir=1\n")));
        QVERIFY(text.contains(QStringLiteral("FileName=data/my.cellar.wdb\n")));
        QVERIFY(text.contains(QStringLiteral("Password=secret\n"))); // kept, not rewritten
        // A single occurrence shows the password is not written a second time elsewhere in the
        // file.
        QCOMPARE(text.count(QStringLiteral("Password")), 1);

        StoredSettings out;
        LoadSettings(SettingsFilePath(f), f, out);
        QCOMPARE(out.bounds, in.bounds);
        QCOMPARE(out.SearchField, 16);
        QCOMPARE(out.GroupField, 17);
        QCOMPARE(out.SortField, 23);
        QVERIFY(out.sortDescending);
        QCOMPARE(out.WebNames, in.WebNames);
        QCOMPARE(out.WebURLs, in.WebURLs);
        QCOMPARE(out.csvFields, in.csvFields);
        QCOMPARE(out.csvDelimiter, QChar(u','));
        QCOMPARE(out.xmlFields, in.xmlFields);
        // FileName loads back as a full path, compared after cleanPath since the stored form is
        // relative.
        QCOMPARE(out.FileName, QDir::cleanPath(catalogue));
        // After the settings calls above the working directory must be the program folder itself.
        QCOMPARE(QDir::currentPath() + u'/', f.ProgramFolder);
    }

    // Paths are relative to the temporary root with the program folder at P/Prog, so a catalogue
    // beside it needs two parent steps, from P/Prog up to the root, then down into docs.
    void relativePaths_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in program folder") << "P/Prog/whisky.wdb"
                                           << "whisky.wdb";
        QTest::newRow("below") << "P/Prog/sub/w.wdb"
                               << "sub/w.wdb";
        QTest::newRow("beside") << "docs/Drammery/w.wdb"
                                << "../../docs/Drammery/w.wdb";
    }
    void relativePaths()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, stored);
        const QString program = m_dir.filePath(QStringLiteral("P/Prog")) + u'/';
        QDir().mkpath(program);
        const QString full = m_dir.filePath(catalogue);
        // Both directions are checked; expansion must yield the cleaned absolute path, with any
        // ".." steps resolved.
        QCOMPARE(RelativeCataloguePath(full, program), stored);
        QCOMPARE(ExpandCataloguePath(stored, program), QDir::cleanPath(full));
    }

    // A remembered catalogue that is gone gives way to the default one.
    void goneCatalogueFallsBack()
    {
        const DataFolders f = folders();
        // A relative name that points to no file under the program folder.
        writeAll(SettingsFilePath(f), "[DataBase]\nFileName=gone/away.wdb\n");
        StoredSettings s;
        LoadSettings(SettingsFilePath(f), f, s);
        QCOMPARE(s.FileName, f.DocumentsFolder + QStringLiteral("whisky.wdb"));
        // A catalogue named on the command line is never replaced.
        StoredSettings named;
        // A FileName set before loading is kept even though that file does not exist either.
        named.FileName = QStringLiteral("/elsewhere/x.wdb");
        LoadSettings(SettingsFilePath(f), f, named);
        QCOMPARE(named.FileName, QStringLiteral("/elsewhere/x.wdb"));
    }

    void passwordFromEnvironment()
    {
        const DataFolders f = folders();
        writeAll(SettingsFilePath(f), "[DataBase]\nPassword=fromfile\nUser=me\n");
        // The environment variable overrides the file's Password while User still comes from the
        // file; it is removed right after loading so later tests read passwords from their files.
        qputenv("DRAMMERY_DB_PASSWORD", "fromenv");
        StoredSettings s;
        LoadSettings(SettingsFilePath(f), f, s);
        qunsetenv("DRAMMERY_DB_PASSWORD");
        QCOMPARE(s.credentials.password, QStringLiteral("fromenv"));
        QCOMPARE(s.credentials.user, QStringLiteral("me"));
        // With no settings file at all the credentials fall back to the built-in default password.
        QFile::remove(SettingsFilePath(f));
        StoredSettings d;
        LoadSettings(SettingsFilePath(f), f, d);
        QCOMPARE(d.credentials.password, QStringLiteral("qopruzdel"));
    }

    void unwritableFileRaises()
    {
        const DataFolders f = folders();
        // The parent folders are never created, so writing fails and SaveSettings must throw
        // std::runtime_error instead of returning.
        const QString blocked = m_dir.filePath(QStringLiteral("nofolder/sub/whiskyconf.ini"));
        StoredSettings s;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SaveSettings(blocked, f, s, QString()));
    }

    void csvCharactersSurvive_data()
    {
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QChar>("qualifier");
        QTest::addColumn<QString>("written"); // the two lines as the file holds them
        // Blank characters are written inside double quotes so that trimming on load cannot lose
        // them.
        QTest::newRow("tab and space")
            << QChar(u'\t') << QChar(u' ') << "Delimiter=\"\t\"\nQualifier=\" \"\n";
        QTest::newRow("space and tab")
            << QChar(u' ') << QChar(u'\t') << "Delimiter=\" \"\nQualifier=\"\t\"\n";
        // As every earlier version wrote them.
        QTest::newRow("semicolon and quote")
            << QChar(u';') << QChar(u'"') << "Delimiter=;\nQualifier=\"\n";
        // A null character is written as an empty value, which on load leaves the preset character
        // in place.
        QTest::newRow("none") << QChar() << QChar() << "Delimiter=\nQualifier=\n";
    }
    void csvCharactersSurvive()
    {
        QFETCH(QChar, delimiter);
        QFETCH(QChar, qualifier);
        QFETCH(QString, written);
        const DataFolders f = folders();
        QFile::remove(SettingsFilePath(f));
        StoredSettings in;
        in.csvDelimiter = delimiter;
        in.csvQualifier = qualifier;
        SaveSettings(SettingsFilePath(f), f, in, QString());
        QVERIFY(QString::fromUtf8(readAll(SettingsFilePath(f))).contains(written));
        StoredSettings out;
        out.csvDelimiter = QChar(u'|'); // kept when the file holds none
        out.csvQualifier = QChar(u'|');
        LoadSettings(SettingsFilePath(f), f, out);
        // Rows with a null character expect the '|' preset to survive, the others the character
        // that was saved.
        QCOMPARE(out.csvDelimiter, delimiter.isNull() ? QChar(u'|') : delimiter);
        QCOMPARE(out.csvQualifier, qualifier.isNull() ? QChar(u'|') : qualifier);
    }

    void loneCarriageReturnSurvives()
    {
        const DataFolders f = folders();
        QFile::remove(SettingsFilePath(f));
        StoredSettings in;
        // A bare carriage return could be taken for a line ending on reading; each one must come
        // back in place at the start, middle and end of an item.
        in.WebNames = {QStringLiteral("Shop\rEurope"), QStringLiteral("end\r"),
                       QStringLiteral("\rstart")};
        in.WebURLs = {QStringLiteral("a\rb"), QStringLiteral("c"), QStringLiteral("d")};
        SaveSettings(SettingsFilePath(f), f, in, QString());
        StoredSettings out;
        LoadSettings(SettingsFilePath(f), f, out);
        QCOMPARE(out.WebNames, in.WebNames);
        QCOMPARE(out.WebURLs, in.WebURLs);
    }

    // Read as Windows-1252 (not UTF-8), the file keeps that code page through a save that leaves
    // only bytes which would also read as UTF-8 ("Ã©" is C3 A9, the UTF-8 form of "é").
    void windows1252KeptWhenItLooksLikeUtf8_data()
    {
        QTest::addColumn<QByteArray>("eol");
        // Both line-ending styles are covered because the mark line and the saved lines must keep
        // the file's own line ending.
        QTest::newRow("lf") << QByteArray("\n");
        QTest::newRow("crlf") << QByteArray("\r\n");
    }
    void windows1252KeptWhenItLooksLikeUtf8()
    {
        QFETCH(QByteArray, eol);
        const QString path = m_dir.filePath(QStringLiteral("cp1252.ini"));
        // The trailing FF byte is never valid in UTF-8, so on first load the file can only be read
        // as Windows-1252.
        writeAll(path, "[WebSearch]" + eol + "Names=\xC3\xA9\xFF" + eol);
        IniFile ini;
        ini.load(path);
        QCOMPARE(int(ini.encoding()), int(TextEncoding::Windows1252));
        QCOMPARE(ini.readString("WebSearch", "Names", {}), QStringLiteral("Ã©ÿ"));
        // The new value drops the ÿ, so the saved bytes are C3 A9 alone, which taken by themselves
        // would read as UTF-8.
        ini.writeString("WebSearch", "Names", QStringLiteral("Ã©"));
        ini.save(path);
        // Two more load and save rounds check that the code page is still recognised from a file
        // this class saved, not only from the original.
        for (int save = 0; save < 2; ++save) {
            IniFile again;
            again.load(path);
            QCOMPARE(int(again.encoding()), int(TextEncoding::Windows1252));
            QCOMPARE(again.readString("WebSearch", "Names", {}), QStringLiteral("Ã©"));
            again.save(path);
        }
        // The mark is a comment line: a reader that does not know it skips it.
        const QByteArray bytes = readAll(path);
        // The saved file opens with a ';' comment line holding the mark, and the section follows
        // on the next line.
        QVERIFY(bytes.startsWith(";"));
        QVERIFY(bytes.contains(eol + "[WebSearch]" + eol + "Names=\xC3\xA9" + eol));
    }

    // Each row gives the file's content before a load and save and whether the result must be
    // readable by its owner only; an empty password counts as none.
    void passwordKeepsTheFileToItsOwner_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("ownerOnly");
        QTest::newRow("password") << QByteArray("[DataBase]\nPassword=secret\n") << true;
        QTest::newRow("empty password") << QByteArray("[DataBase]\nPassword=\n") << false;
        QTest::newRow("none") << QByteArray("[Filters]\nSortDir=1\n") << false;
    }
    void passwordKeepsTheFileToItsOwner()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, ownerOnly);
        const DataFolders f = folders();
        const QString path = SettingsFilePath(f);
        QFile::remove(path);
        writeAll(path, before);
        // The file starts at 0644, so any narrowing to 0600 must come from the save.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        // A umask of 022 makes newly created files default to 0644, which the rows without a
        // password expect; the old mask is restored right after saving.
        const mode_t mask = ::umask(022);
        StoredSettings s;
        LoadSettings(path, f, s);
        SaveSettings(path, f, s, QString());
        ::umask(mask);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the permission bits are compared; the file type bits in st_mode are masked off.
        QCOMPARE(int(st.st_mode & 0777), ownerOnly ? 0600 : 0644);
    }
};

// Runs the tests without a GUI application object; the moc output is included because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
