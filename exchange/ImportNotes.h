#pragma once

#include <QString>

namespace exchange {

// Told after an import that left control characters out of the values it stored.
QString ControlCharactersNote(qint64 count);

} // namespace exchange
