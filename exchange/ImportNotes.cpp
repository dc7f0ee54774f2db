/*
 * Builds the message shown after an import that left control characters out, with their count
 * filled in.
 */
#include "ImportNotes.h"

namespace exchange {

QString ControlCharactersNote(qint64 count)
{
    return QStringLiteral("The import is complete. %1 control character(s) (invisible characters "
                          "other than tab and line breaks) were left out of the imported values.")
        .arg(count);
}

} // namespace exchange
