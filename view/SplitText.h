#pragma once

#include <QString>
#include <QStringList>

using TSplitResult = QStringList;

// The maximal runs of `text` that hold no character of `delimiters`, in order; empty runs are
// dropped.
TSplitResult SplitText(const QString &text, const QString &delimiters);
