#pragma once

#include <QString>
#include <QStringView>

namespace db {

// C0 control characters other than tab, line feed and carriage return. No catalogue text holds
// them: they cut statement texts, XML 1.0 cannot carry them and nothing shows them.
constexpr bool IsRefusedControl(QChar c)
{
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

bool HasRefusedControls(QStringView text);

// Removes them in place; returns how many were removed.
qsizetype DropRefusedControls(QString &text);

} // namespace db
