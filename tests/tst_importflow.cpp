// Imports as the application runs them: choices from a settings file, the dialogs, the window.

#include "Settings.h"
#include "TestCatalogue.h"

#include <CsvCommands.h>
#include <CsvConfigForm.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Works on the dialog the command is about to show, then answers it.
template <typename Dialog> void whenShown(const std::function<void(Dialog &)> &work)
{
    QTimer::singleShot(0, [work] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        work(*dialog);
    });
}

} // namespace

class TestImportFlow : public QObject {
    Q_OBJECT
private slots:
    void oldCsvSettingsKeepTheirColumns();
};

// A settings file from before Bottler and Color could be imported: its field numbers still name
// the same columns; a computed field keeps its column and is still not written.
void TestImportFlow::oldCsvSettingsKeepTheirColumns()
{
    TestCatalogue c;
    DataFolders folders;
    folders.ProgramFolder = c.folder() + QStringLiteral("/prog/");
    folders.SettingsFolder = c.folder() + QStringLiteral("/settings/");
    folders.DocumentsFolder = c.folder() + QStringLiteral("/docs/");
    QVERIFY(QDir().mkpath(folders.ProgramFolder) && QDir().mkpath(folders.SettingsFolder));
    const QString ini = SettingsFilePath(folders);
    writeAll(ini, "[CSV]\nFields=0,20,1,22,21\nDelimiter=;\nQualifier=\"\n");
    StoredSettings stored;
    LoadSettings(ini, folders, stored);
    QDir::setCurrent(c.folder());

    const QString file = c.folder() + QStringLiteral("/in.csv");
    writeAll(file, "\"Glen X\";\"Cadenhead\";12;9.5;\"Amber\";\r\n");
    exchange::CsvSettings csv{stored.csvFields, stored.csvDelimiter, stored.csvQualifier, false};
    whenShown<TcsvConfigForm>([&](TcsvConfigForm &form) {
        form.FileEdit->setText(file);
        form.OKBtn->click();
    });
    QCOMPARE(exchange::CSVImportActExecute(nullptr, c.session(), csv), std::optional<qint64>(1));
    QCOMPARE(csv.csvFields, (QList<int>{0, 20, 1, 22, 21}));
    QCOMPARE(
        c.scalar(QStringLiteral(
            R"(SELECT w."name" || '|' || b."value" || '|' || w."age" || '|' || k."value" FROM whisky w )"
            R"(JOIN BOTTLERS b ON b."bid" = w."bottler" JOIN COLORS k ON k."clid" = w."color")")),
        QStringLiteral("Glen X|Cadenhead|12|Amber"));
}

QTEST_MAIN(TestImportFlow)
#include "tst_importflow.moc"
