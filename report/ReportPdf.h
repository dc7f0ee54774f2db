#pragma once

#include "ReportData.h"
#include "ReportPictures.h"

#include <QString>
#include <stdexcept>

namespace exchange {
class ProgressReporter;
}

namespace report {

// A report that could not be written; the message names the file and the cause.
class ReportError final : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

enum class WriteResult { Written, Cancelled };

// Writes the report as a PDF of A4 pages with real text and embedded fonts. The file is written
// under a temporary name beside `path` and takes its place only when complete: a cancelled or
// failed run leaves no file behind and an older file at `path` as it was. Throws ReportError
// when the file cannot be written, db::DbError when a picture cannot be read.
WriteResult WriteReportPdf(const QString &path, const ReportData &data,
                           const ReportOptions &options, const PictureLoader &pictures,
                           exchange::ProgressReporter *progress);

} // namespace report
