#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Arguments that are not options are ignored.
struct CommandLineOptions {
    bool doPortable = false;
    bool doPortableApps = false;
    bool noDonate = false;
    QString FileName; // from "-open=", empty when none
};

// Applies the options of `arguments` (without the program name) in order; a later "-open="
// replaces an earlier one.
void ParseCommandLine(const QStringList &arguments, CommandLineOptions &options);

// True when the argument carries a catalogue path ("-open=" in any letter case).
bool IsOpenArgument(const QString &argument);
// The path of an "-open=" argument, as typed.
QString OpenArgumentPath(const QString &argument);
