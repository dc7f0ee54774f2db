#include "TextInput.h"

#include <algorithm>

namespace db {

bool HasRefusedControls(QStringView text)
{
    return std::any_of(text.begin(), text.end(), IsRefusedControl);
}

qsizetype DropRefusedControls(QString &text)
{
    if (!HasRefusedControls(text))
        return 0; // no detach of a shared text that needs nothing
    const qsizetype before = text.size();
    text.removeIf(IsRefusedControl);
    return before - text.size();
}

} // namespace db
