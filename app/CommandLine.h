#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Arguments that are not options are ignored, except bare paths.
struct CommandLineOptions {
    bool doPortable = false;
    bool doPortableApps = false;
    bool noDonate = false;
    QString FileName; // from "-open=" or a bare path, empty when none
};

// Applies the options of `arguments` (without the program name) in order; a later catalogue path
// replaces an earlier one.
void ParseCommandLine(const QStringList &arguments, CommandLineOptions &options);

// True when the argument carries a catalogue path ("-open=" in any letter case).
bool IsOpenArgument(const QString &argument);
// The path of an "-open=" argument, as typed.
QString OpenArgumentPath(const QString &argument);

// The catalogue paths named in `arguments`, in order, as typed: those of "-open=" and bare paths
// (what a file manager passes). A bare argument counts when it names an existing file or ends in
// ".wdb"; the value of a toolkit option ("-style fusion") never does.
QStringList CataloguePaths(const QStringList &arguments);

// What a start asks for before anything else runs.
enum class InfoRequest { None, Help, Version };
// "--help" or "--version", whichever comes first.
InfoRequest RequestedInfo(const QStringList &arguments);
QString HelpText();
QString VersionText();
