#pragma once

#include "TextEncoding.h"

#include <QString>
#include <vector>

// The settings file in its own form: sections of "key=value" lines. Section and key names match
// without regard to case; a save writes every section back, so keys and sections this program does
// not know survive in their place (comment lines and blank lines do not).
class IniFile {
public:
    // An absent file reads as empty. Throws std::runtime_error when the file exists but cannot be
    // read.
    void load(const QString &path);
    // Throws std::runtime_error when the file cannot be written. With ownerOnly the file is
    // readable and writable by its owner alone (mode 0600) from the moment it is written.
    void save(const QString &path, bool ownerOnly = false) const;

    void parse(const QString &text);
    QString text() const;
    TextEncoding encoding() const { return m_encoding; }

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // Decimal, or hexadecimal after "0x"; anything else gives `fallback`.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void removeKey(const QString &section, const QString &key);

private:
    struct Line {
        QString key; // empty for a line without "=" (kept as it stands in `value`)
        QString value;
        bool isKey = false;
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    const Line *find(const QString &section, const QString &key) const;
    Section &sectionFor(const QString &name);

    std::vector<Section> m_sections;
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_crlf = false;
};

// Parses an integer the way the settings file stores it; false when it is not one.
bool ParseIniInteger(const QString &text, int &value);
