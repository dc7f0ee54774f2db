#include "ReportPdf.h"

#include "ReportRender.h"

#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {

// Device units per inch: text and lines are vectors whatever it is; pictures keep PictureDpi.
constexpr int PdfResolution = 300;
constexpr qreal MarginMm = 15;

[[noreturn]] void failWriting(const QString &path, const QString &cause)
{
    throw ReportError(QStringLiteral("The report cannot be written to %1: %2")
                          .arg(QDir::toNativeSeparators(path), cause));
}

} // namespace

WriteResult WriteReportPdf(const QString &path, const ReportData &data,
                           const ReportOptions &options, const PictureLoader &pictures,
                           exchange::ProgressReporter *progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWriting(path, file.errorString());
    bool complete = false;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(PdfResolution);
        pdf.setTitle(data.title);
        pdf.setCreator(QStringLiteral("Drammery"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                      QPageLayout::Millimeter));
        complete = PaintReport(pdf, data, options, pictures, progress);
    }
    if (!complete) {
        file.cancelWriting();
        return WriteResult::Cancelled;
    }
    // A disk that filled up shows here, before the file takes the place of the old one.
    if (file.error() != QFileDevice::NoError || !file.commit())
        failWriting(path, file.errorString());
    return WriteResult::Written;
}

} // namespace report
