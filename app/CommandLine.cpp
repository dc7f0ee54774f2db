/*
 * Reads the program's arguments by hand. Flags are compared after folding only ASCII letters, and
 * catalogue paths are gathered from "-open=" arguments and bare file arguments, while the values
 * of toolkit options are skipped. ParseCommandLine sets the flags and keeps the last path found.
 * RequestedInfo looks for the exact spellings "--help" and "--version", and HelpText and
 * VersionText produce what those print.
 */
#include "CommandLine.h"

#include "AppInfo.h"

#include <QFileInfo>

namespace {

const QString OpenPrefix = QStringLiteral("-open=");

// Only ASCII letters fold, so "-PORTABLE" counts but no locale rule can make another word match.
QString asciiLower(const QString &text)
{
    // Moves each code unit from A to Z up by 32 to its lower-case letter; every other character,
    // non-ASCII letters included, stays as it is.
    QString out = text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// Options the toolkit takes from the command line with their value in the next argument; that
// value ("-platform offscreen", "-session 1a2b") is not a catalogue.
bool takesToolkitValue(const QString &argument)
{
    static const QStringList options{QStringLiteral("platform"),
                                     QStringLiteral("platformpluginpath"),
                                     QStringLiteral("platformtheme"),
                                     QStringLiteral("plugin"),
                                     QStringLiteral("qwindowgeometry"),
                                     QStringLiteral("qwindowicon"),
                                     QStringLiteral("qwindowtitle"),
                                     QStringLiteral("session"),
                                     QStringLiteral("style"),
                                     QStringLiteral("stylesheet"),
                                     QStringLiteral("display"),
                                     QStringLiteral("geometry"),
                                     QStringLiteral("title"),
                                     QStringLiteral("name"),
                                     QStringLiteral("icon")};
    // Accepts both "-style" and "--style". A lone "-" or "--" becomes an empty name, which is not
    // in the list.
    QString name = argument;
    if (name.startsWith(u"--"))
        name.remove(0, 2);
    else if (name.startsWith(u'-'))
        name.remove(0, 1);
    else
        return false;
    // The match is exact and case-sensitive, so "-Style" is not taken as a toolkit option.
    return options.contains(name);
}

bool isBarePath(const QString &argument)
{
    if (argument.isEmpty() || argument.startsWith(u'-'))
        return false;
    // The suffix test comes first, so a "new.wdb" that does not exist yet still counts. Any other
    // name counts only when it is an existing file, and a folder never does.
    return argument.endsWith(QStringLiteral(".wdb"), Qt::CaseInsensitive) ||
           QFileInfo(argument).isFile();
}

} // namespace

bool IsOpenArgument(const QString &argument)
{
    // Compares only the first six characters after folding, so "-OPEN=/x.wdb" matches but "-open"
    // without "=" does not.
    return asciiLower(argument.left(OpenPrefix.size())) == OpenPrefix;
}

// The rest of the argument is kept as typed; "-open=" alone gives an empty path.
QString OpenArgumentPath(const QString &argument) { return argument.mid(OpenPrefix.size()); }

QStringList CataloguePaths(const QStringList &arguments)
{
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Skips the option's value: "-style fusion" never adds "fusion". An option given as the
        // last argument just ends the loop.
        if (takesToolkitValue(arg))
            ++i;
        else if (IsOpenArgument(arg))
            paths << OpenArgumentPath(arg);
        else if (isBarePath(arg))
            paths << arg;
    }
    return paths;
}

void ParseCommandLine(const QStringList &arguments, CommandLineOptions &options)
{
    for (const QString &arg : arguments) {
        const QString lower = asciiLower(arg);
        // The whole argument must match after folding, so "-portable=1" is not recognised.
        if (lower == u"-portable")
            options.doPortable = true;
        else if (lower == u"-portableapps")
            options.doPortableApps = true;
        else if (lower == u"-nodonate")
            options.noDonate = true;
    }
    // An empty "-open=" still replaces an earlier path, as it always has.
    const QStringList paths = CataloguePaths(arguments);
    if (!paths.isEmpty())
        options.FileName = paths.back();
}

InfoRequest RequestedInfo(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        // Exact spelling only. Whichever comes first wins, so "--version --help" asks for the
        // version.
        if (arg == u"--help")
            return InfoRequest::Help;
        if (arg == u"--version")
            return InfoRequest::Version;
    }
    return InfoRequest::None;
}

QString HelpText()
{
    // %1 becomes the program title.
    return QStringLiteral(
               "Usage: drammery [options] [catalogue]\n"
               "A catalogue of whisky bottles with their tasting notes.\n"
               "\n"
               "  catalogue       open this catalogue file (created when it does not exist and\n"
               "                  its name ends in .wdb)\n"
               "  -open=PATH      open or create the catalogue at PATH\n"
               "  -portable       keep the settings and the default catalogue beside the program\n"
               "  -PortableApps   use the layout of a portable-applications launcher\n"
               "  -nodonate       hide the donation picture on the tool bar\n"
               "  --help          show this text and exit\n"
               "  --version       show the version and exit\n"
               "\n"
               "When %1 is already running, the catalogues named here open in its window.\n")
        .arg(appinfo::Title);
}

// The title, a space, the version, then a newline.
QString VersionText() { return appinfo::Title + u' ' + appinfo::Version + u'\n'; }
