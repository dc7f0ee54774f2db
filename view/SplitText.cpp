/*
 * Splits text into its runs between delimiter characters in one pass, remembering where the
 * current run began.
 */
#include "SplitText.h"

TSplitResult SplitText(const QString &text, const QString &delimiters)
{
    TSplitResult runs;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The position just past the end counts as a delimiter, so a final run is appended.
        const bool delimiter = i == text.size() || delimiters.contains(text[i]);
        if (delimiter) {
            if (start >= 0)
                runs.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return runs;
}
