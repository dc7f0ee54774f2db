#include "CommandLine.h"

namespace {

const QString OpenPrefix = QStringLiteral("-open=");

// Only ASCII letters fold, so "-PORTABLE" counts but no locale rule can make another word match.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

} // namespace

bool IsOpenArgument(const QString &argument)
{
    return asciiLower(argument.left(OpenPrefix.size())) == OpenPrefix;
}

QString OpenArgumentPath(const QString &argument) { return argument.mid(OpenPrefix.size()); }

void ParseCommandLine(const QStringList &arguments, CommandLineOptions &options)
{
    for (const QString &arg : arguments) {
        const QString lower = asciiLower(arg);
        if (lower == u"-portable")
            options.doPortable = true;
        else if (lower == u"-portableapps")
            options.doPortableApps = true;
        else if (lower == u"-nodonate")
            options.noDonate = true;
        else if (IsOpenArgument(arg))
            options.FileName = OpenArgumentPath(arg);
    }
}
