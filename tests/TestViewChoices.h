#pragma once

#include "ViewChoices.h"

#include <QMetaType>

// What the window's search box and filter menus choose, for tests that run a view's statements.
inline ViewChoices choices(const QString &find, int field, int book = 0, int wish = 0,
                           int taste = 0)
{
    ViewChoices c;
    c.findText = find;
    c.SearchField = field;
    c.bookMode = book;
    c.wishMode = wish;
    c.tasteMode = taste;
    return c;
}

Q_DECLARE_METATYPE(ViewChoices)
