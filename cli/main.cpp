/*
 * Entry point of the command-line tool. It creates a plain or a GUI application object, then
 * passes the arguments to dispatch, which answers --help and --version itself or runs the matching
 * subcommand through runGuarded. The engine is shut down after dispatch returns, whatever code it
 * gives.
 */
#include "CliSupport.h"
#include "Subcommands.h"

#include <AppInfo.h>
#include <Engine.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

namespace {

QString toolHelp()
{
    QString text =
        QStringLiteral("Usage: drammery-cli SUBCOMMAND CATALOGUE [ARGUMENTS]\n"
                       "       drammery-cli SUBCOMMAND --help\n\n"
                       "Works on a Drammery catalogue without a window.\n\nSubcommands:\n");
    // Names are padded to 11 characters so the summaries line up in one column.
    for (const cli::Subcommand &c : cli::subcommands())
        text +=
            QStringLiteral("  %1 %2\n")
                .arg(QString::fromLatin1(c.name).leftJustified(11), QString::fromLatin1(c.summary));
    text += QStringLiteral(
        "\nOptions:\n  --help     Shows this text.\n  --version  Shows the version.\n\n"
        "Exit codes: 0 success, 1 failure (one line on stderr), 2 usage error.\n");
    return text;
}

int dispatch(const QStringList &args)
{
    // With no subcommand given, the help goes to stderr and the exit code is the usage error.
    if (args.size() < 2) {
        cli::printError(toolHelp().trimmed());
        return cli::ExitUsage;
    }
    const QString first = args.at(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        cli::printOut(toolHelp());
        return cli::ExitSuccess;
    }
    if (first == QLatin1String("--version")) {
        cli::printOut(QStringLiteral("drammery-cli %1\n").arg(appinfo::Version));
        return cli::ExitSuccess;
    }
    for (const cli::Subcommand &c : cli::subcommands()) {
        if (first != QLatin1String(c.name))
            continue;
        // A subcommand gets the arguments after its name, with "drammery-cli NAME" as the first
        // entry. For example, ["drammery-cli", "list", "x.fdb"] becomes ["drammery-cli list",
        // "x.fdb"].
        QStringList rest = args.mid(2);
        rest.prepend(QStringLiteral("drammery-cli ") + first);
        return cli::runGuarded(c.run, rest);
    }
    cli::printError(
        QStringLiteral("drammery-cli: unknown subcommand \"%1\"; see drammery-cli --help")
            .arg(first));
    return cli::ExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    // A report lays out text, which needs the fonts of a GUI application; it shows no window.
    const bool drawing = argc > 1 && qstrcmp(argv[1], "report") == 0;
    // argv is tested before Qt parses it, and the platform variable is set before any application
    // object exists, because the object picks its platform when it is constructed.
    if (drawing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("drammery-cli"));
    QCoreApplication::setApplicationVersion(appinfo::Version);
    const int code = dispatch(QCoreApplication::arguments());
    db::engine::shutdown();
    return code;
}
