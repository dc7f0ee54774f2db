/*
 * Shared plumbing of the command-line subcommands: errors travel as CliExit exceptions that
 * runGuarded turns into printed messages and exit codes. Argument parsing, catalogue opening,
 * stored settings and terminal progress are provided here. openCatalogue creates a missing
 * catalogue for writing or attaches an existing one, reads its stored version and upgrades it when
 * writing; discardCreatedCatalogue undoes a creation. Values in the user's settings file, when it
 * exists, override the built-in CSV and XML defaults, and progress goes to standard error only
 * when it is a terminal.
 */
#include "CliSupport.h"

#include <AppInfo.h>
#include <Catalogue.h>
#include <CatalogueBackup.h>
#include <CsvError.h>
#include <DbError.h>
#include <FieldTable.h>
#include <IniFile.h>
#include <IniValues.h>
#include <ServerPath.h>
#include <SettingsKeys.h>
#include <SplitText.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

namespace cli {

// The password comes from the environment variable whenever it is set, even when set to an empty
// value.
db::Credentials catalogueCredentials()
{
    // The embedded engine ignores the password; none is built in.
    db::Credentials c{QLatin1String(settings::DefaultUser), QString()};
    if (qEnvironmentVariableIsSet(settings::PasswordVariable))
        c.password = qEnvironmentVariable(settings::PasswordVariable);
    return c;
}

namespace {

// The embedded engine holds a catalogue exclusively while a process has it attached; another
// process is refused with the engine's "already opened" status (isc_already_opened).
bool heldByAnotherProcess(const db::DbError &e)
{
    // Recognised only by the engine's message text, compared case-insensitively.
    return e.message().contains(QLatin1String("already opened with engine instance"),
                                Qt::CaseInsensitive);
}

[[noreturn]] void failLocked(const QString &path)
{
    throw CliExit{ExitFailure, QStringLiteral("%1 is open in another Drammery process").arg(path)};
}

// The version row, read in the read-only snapshot so that nothing is written.
int readStoredVersion(db::CatalogueSession &s, const QString &path)
{
    try {
        // Reads through the export query and transaction, and rolls back rather than commits
        // whether or not the read succeeds.
        s.ExportQuery.setSql(QStringLiteral(R"(SELECT "version" FROM options)"));
        s.ExportQuery.open();
        // An empty options table gives version 0.
        const int version = s.ExportQuery.eof() ? 0 : int(s.ExportQuery.asInteger(0));
        s.ExportQuery.close();
        s.ExportTransaction.rollback();
        return version;
    } catch (const db::DbError &e) {
        s.ExportQuery.close();
        s.ExportTransaction.rollbackQuietly();
        // Any failure of the read, such as a missing options table, reports the file as not a
        // catalogue; fail throws, so the function never falls off its end.
        fail(path, QStringLiteral("is not a Drammery catalogue (%1)").arg(e.message()));
    }
}

std::optional<IniFile> userSettings()
{
    // With no settings file, or a path that is not a regular file, defaults apply; a file that
    // exists but fails to load ends the command.
    const QString path = userSettingsPath();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    IniFile ini;
    try {
        ini.load(path);
    } catch (const std::exception &e) {
        fail(path, QString::fromStdString(e.what()));
    }
    return ini;
}

QString sectionOf(const settings::Key &k) { return QLatin1String(k.section); }
QString nameOf(const settings::Key &k) { return QLatin1String(k.name); }

// Rewrites one stderr line through a carriage return, at most about five times a second.
class TerminalProgress final : public exchange::ProgressReporter {
public:
    void begin(const QString &label, qint64 total, bool) override
    {
        m_label = label;
        m_total = total;
        m_last = -1;
    }
    bool advance(qint64 done) override
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The first advance always prints, since m_last starts at -1; later ones within 200 ms of
        // the last print are dropped, so calls at 0, 150 and 250 ms print only at 0 and 250.
        if (m_last >= 0 && now - m_last < 200)
            return true;
        m_last = now;
        QString line = QStringLiteral("\r%1 %2").arg(m_label, QString::number(done));
        // A total of 0 or less prints the count alone, as "Rows 1200" rather than "Rows 1200 of
        // 5000".
        if (m_total > 0)
            line += QStringLiteral(" of %1").arg(m_total);
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        return true;
    }
    void end() override
    {
        // The line is ended only when something was printed, so an untouched stderr gets no blank
        // line.
        if (m_last >= 0)
            std::fputs("\n", stderr);
    }

private:
    QString m_label;
    qint64 m_total = 0;
    qint64 m_last = -1;
};

} // namespace

// Throws instead of returning, so callers need no code after it.
void failUsage(const QString &message) { throw CliExit{ExitUsage, message}; }

// Messages read "file: cause".
void fail(const QString &file, const QString &cause)
{
    throw CliExit{ExitFailure, QStringLiteral("%1: %2").arg(file, cause)};
}

void refuseServerCatalogue(const QString &path, const QString &whatToDo)
{
    if (db::IsServerPath(path))
        fail(path, QStringLiteral("is a catalogue on a server: %1").arg(whatToDo));
}

void printOut(const QString &text)
{
    // Writes the UTF-8 bytes as they are, adding no newline; callers supply their own.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void printError(const QString &line)
{
    // One line: the engine's text may carry line breaks of its own.
    QString text = line;
    // CRLF is replaced first, so a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// A CliExit keeps its own code and an empty message prints nothing; a success message goes to
// stdout, others to stderr. Every other caught exception is printed and gives ExitFailure.
int runGuarded(int (*run)(const QStringList &), const QStringList &arguments)
{
    try {
        return run(arguments);
    } catch (const CliExit &e) {
        if (!e.message.isEmpty())
            (e.code == ExitSuccess ? printOut(e.message + u'\n') : printError(e.message));
        return e.code;
    } catch (const db::DbError &e) { // XmlError included
        printError(e.message());
    } catch (const exchange::CsvError &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return ExitFailure;
}

void parseArguments(QCommandLineParser &parser, const QStringList &arguments,
                    const QString &description, const QStringList &positional, qsizetype required)
{
    parser.setApplicationDescription(description);
    // Single-dash words such as -help parse as long options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this text."));
    parser.addOption(help);
    for (const QString &p : positional)
        parser.addPositionalArgument(p, QString());
    // Errors name the subcommand, arguments[0], rather than the program.
    if (!parser.parse(arguments))
        failUsage(QStringLiteral("%1: %2").arg(arguments.value(0), parser.errorText()));
    if (parser.isSet(help)) {
        // The parser names the program by its path; the subcommand reads better.
        QString text = parser.helpText().trimmed();
        const QStringList own = QCoreApplication::arguments();
        if (!own.isEmpty())
            text.replace(own.first() + QLatin1String(" [options]"),
                         arguments.value(0) + QLatin1String(" [options]"));
        // Help leaves through CliExit with ExitSuccess, so runGuarded prints it to stdout.
        throw CliExit{ExitSuccess, text};
    }
    const qsizetype given = parser.positionalArguments().size();
    // A negative `required` makes every listed positional mandatory: {CATALOGUE, [FILE]} with
    // required 1 accepts one or two, with -1 exactly two.
    if (given > positional.size() || given < (required < 0 ? positional.size() : required))
        failUsage(QStringLiteral("%1: expects %2; see --help")
                      .arg(arguments.value(0), positional.join(QLatin1Char(' '))));
}

int ProgramSchemaVersion() { return db::VersionToNumber(3, appinfo::Version); }

OpenCatalogue openCatalogue(const QString &path, Access access)
{
    OpenCatalogue c;
    c.session = std::make_unique<db::CatalogueSession>();
    db::CatalogueSession &s = *c.session;
    const QFileInfo info(path);
    // A missing file fails for reading and is created for writing, at this program's schema
    // version.
    if (!info.exists()) {
        if (access == Access::Read)
            fail(path, QStringLiteral("no such file"));
        QString report;
        const int result =
            db::CreateOrOpenCatalogue(s, path, ProgramSchemaVersion(), catalogueCredentials(),
                                      [&report](const QString &m) { report = m; });
        // A creation report starting with "4:" is shown without that prefix; any other failure
        // gives a generic reason.
        if (result != 0)
            fail(path, report.startsWith(QLatin1String("4:"))
                           ? report.mid(2)
                           : QStringLiteral("cannot be created"));
        c.created = true;
        c.storedVersion = ProgramSchemaVersion();
        return c;
    }
    if (!info.isFile())
        fail(path, QStringLiteral("is not a file"));
    if (!info.isReadable())
        fail(path, QStringLiteral("cannot be read (permission denied)"));
    // A connection refused because another process holds the file gets its own message.
    try {
        s.CatalogueDb.setDatabaseName(path);
        s.CatalogueDb.setCredentials(catalogueCredentials());
        s.CatalogueDb.connect();
    } catch (const db::DbError &e) {
        if (heldByAnotherProcess(e))
            failLocked(path);
        fail(path, e.message());
    }
    // The version is read before any upgrade, so storedVersion is what the file held.
    c.storedVersion = readStoredVersion(s, path);
    if (access == Access::Write) {
        try {
            // Only Write access upgrades; Read never changes the schema.
            db::UpgradeCatalogueSchema(s, ProgramSchemaVersion());
        } catch (const db::DbError &e) {
            s.MainTransaction.rollbackQuietly();
            fail(path, QStringLiteral("cannot be upgraded: %1").arg(e.message()));
        }
    }
    return c;
}

// Only a catalogue that openCatalogue created is removed, and its session is disconnected and
// destroyed before the file is deleted.
void discardCreatedCatalogue(OpenCatalogue &catalogue, const QString &path)
{
    if (!catalogue.created)
        return;
    catalogue.session->CatalogueDb.disconnect();
    catalogue.session.reset();
    QFile::remove(path);
}

QString userSettingsPath()
{
    // The window's installed place; XDG_CONFIG_HOME moves it as it moves the window's.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The path is <config>/<Title>/<SettingsFileName>.
    return QDir(config).filePath(appinfo::Title + u'/' + appinfo::SettingsFileName);
}

exchange::CsvSettings storedCsvSettings(const QList<int> &everyField)
{
    // Defaults are every field, the default delimiter and the default qualifier; each key the
    // settings file has overrides its default.
    exchange::CsvSettings c;
    c.csvFields = everyField;
    c.csvDelimiter = QChar(settings::DefaultCsvDelimiter);
    c.csvQualifier = QChar(settings::DefaultCsvQualifier);
    const auto ini = userSettings();
    if (!ini)
        return c;
    using namespace settings;
    // A stored field list replaces the default and keeps only numbers that name a field or a
    // bottle value, so an all-unknown list leaves no fields.
    if (ini->hasKey(sectionOf(CsvFields), nameOf(CsvFields))) {
        c.csvFields.clear();
        for (int f :
             DecodeIntegerList(ini->readString(sectionOf(CsvFields), nameOf(CsvFields), QString())))
            if (db::fieldOf(f) || db::bottleValueOfCsvField(f))
                c.csvFields << f;
    }
    const QString delimiter =
        ini->readString(sectionOf(CsvDelimiter), nameOf(CsvDelimiter), QString(c.csvDelimiter));
    // An empty stored value becomes a null QChar; of a longer one only the first character is
    // used.
    c.csvDelimiter = delimiter.isEmpty() ? QChar() : delimiter[0];
    const QString qualifier =
        ini->readString(sectionOf(CsvQualifier), nameOf(CsvQualifier), QString(c.csvQualifier));
    c.csvQualifier = qualifier.isEmpty() ? QChar() : qualifier[0];
    return c;
}

exchange::XmlImportModes storedXmlModes()
{
    // Zero-initialised values stand for any list not read.
    exchange::XmlFieldValues values{};
    if (const auto ini = userSettings()) {
        // Each list is taken only whole, as the window takes it.
        const auto read = [&](const settings::Key &key, int first, int count) {
            const QStringList modes = SplitText(
                ini->readString(sectionOf(key), nameOf(key), QString()), QStringLiteral(","));
            // A list with the wrong number of entries is ignored; each entry is clamped to 0..2,
            // and one that is not a number reads as 0.
            if (modes.size() == count)
                for (int i = 0; i < count; ++i)
                    values[size_t(first + i)] = quint8(qBound(0, modes[i].toInt(), 2));
        };
        read(settings::XmlFields, 0, settings::XmlFieldCount);
        read(settings::XmlBottleFields, settings::XmlFieldCount, settings::XmlBottleFieldCount);
    }
    return exchange::XmlImportModesOf(values);
}

int fieldArgument(const QString &value, const QString &option)
{
    bool number = false;
    // A number is looked up as a field number and anything else as a name, both after trimming, so
    // " 7 " reads as 7.
    const int n = value.trimmed().toInt(&number);
    const auto field = number ? db::fieldOf(n) : db::fieldNamed(value.trimmed());
    if (!field)
        throw CliExit{ExitFailure, QStringLiteral("--%1: unknown field \"%2\"").arg(option, value)};
    return int(*field);
}

QList<int> fieldListArgument(const QString &value)
{
    QList<int> fields;
    // Empty items are skipped, so "1,,2" yields two entries; bottle values are tried first, then
    // fields, and an unknown item throws naming the fields option.
    for (const QString &item : value.split(u',', Qt::SkipEmptyParts)) {
        // The bottle values follow the fields in a CSV list, by number or name.
        bool number = false;
        const int n = item.trimmed().toInt(&number);
        const auto bottle =
            number ? db::bottleValueOfCsvField(n) : db::bottleValueNamed(item.trimmed());
        fields << (bottle ? db::csvFieldNumber(*bottle)
                          : fieldArgument(item, QStringLiteral("fields")));
    }
    return fields;
}

// Only the first character counts; an empty value gives a null QChar.
QChar charArgument(const QString &value) { return value.isEmpty() ? QChar() : value[0]; }

QCommandLineOption duplicatesOption(bool canMerge)
{
    return {QStringLiteral("duplicates"),
            canMerge ? QStringLiteral("Records the catalogue already holds: merge them field by "
                                      "field (the default), skip them, or import them anyway "
                                      "as new records.")
                     : QStringLiteral("Records the catalogue already holds (the same name, "
                                      "distillery and age): import them anyway as new records "
                                      "(the default), or skip them."),
            canMerge ? QStringLiteral("merge|skip|import") : QStringLiteral("import|skip")};
}

exchange::DuplicateChoice duplicatesArgument(const QCommandLineParser &parser, bool canMerge)
{
    using exchange::DuplicateChoice;
    // Without the option, Merge when merging is possible, otherwise ImportAnyway; "merge" itself
    // is accepted only when canMerge.
    if (!parser.isSet(QStringLiteral("duplicates")))
        return canMerge ? DuplicateChoice::Merge : DuplicateChoice::ImportAnyway;
    const QString value = parser.value(QStringLiteral("duplicates"));
    if (value == QLatin1String("import"))
        return DuplicateChoice::ImportAnyway;
    if (value == QLatin1String("skip"))
        return DuplicateChoice::Skip;
    if (value == QLatin1String("merge") && canMerge)
        return DuplicateChoice::Merge;
    // failUsage throws, so the function never falls off its end.
    failUsage(QStringLiteral("--duplicates: \"%1\" is not one of %2")
                  .arg(value, canMerge ? QStringLiteral("merge, skip or import")
                                       : QStringLiteral("import or skip")));
}

std::unique_ptr<exchange::ProgressReporter> terminalProgress()
{
    // When stderr is not a terminal, such as when redirected to a file, there is no progress and
    // no carriage-return lines.
    if (!::isatty(STDERR_FILENO))
        return nullptr;
    return std::make_unique<TerminalProgress>();
}

db::ServiceLines serviceProgress(const QString &label, qint64 total)
{
    // Shared by every copy of the returned callable; when the last copy goes, its destructor ends
    // the progress line.
    struct Follow {
        explicit Follow(std::unique_ptr<exchange::ProgressReporter> r) : reporter(std::move(r)) {}
        ~Follow() { reporter->end(); }
        std::unique_ptr<exchange::ProgressReporter> reporter;
        db::RowProgress rows;
    };
    std::unique_ptr<exchange::ProgressReporter> reporter = terminalProgress();
    // Without a terminal the returned callback is empty.
    if (!reporter)
        return {};
    reporter->begin(label, total, false);
    auto follow = std::make_shared<Follow>(std::move(reporter));
    return [follow](const QString &line) {
        // Each service line is fed to the row counter, and the row count it then holds is shown.
        follow->rows.take(line);
        follow->reporter->advance(follow->rows.rows());
    };
}

} // namespace cli
