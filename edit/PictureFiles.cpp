/*
 * Provides the picture file dialogs and reading of picture files. Name filters are built from the
 * formats QImageReader supports. The file dialog starts in the picture folder and remembers it.
 * The reader loads the whole file, checks it against the picture limits and then decodes it by
 * content. Errors come back as text and are shown in a critical message box.
 */
#include "PictureFiles.h"

#include "Picture.h"

#include <DialogFolders.h>

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>

namespace edit {

QStringList PictureNameFilters()
{
    QStringList patterns;
    QStringList filters;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString f = QString::fromLatin1(format).toLower();
        QString pattern = QStringLiteral("*.") + f;
        // JPEG and TIFF each have several extensions; their alias formats are skipped so each
        // appears once, e.g. jpeg and jpg together give one entry "JPEG (*.jpg *.jpeg *.jpe)".
        if (f == u"jpeg")
            pattern = QStringLiteral("*.jpg *.jpeg *.jpe");
        else if (f == u"jpg" || f == u"tif")
            continue; // listed with jpeg and tiff
        else if (f == u"tiff")
            pattern = QStringLiteral("*.tif *.tiff");
        patterns << pattern;
        filters << QStringLiteral("%1 (%2)").arg(f.toUpper(), pattern);
    }
    // The combined entry is put first, so the dialog selects it as the default filter.
    filters.prepend(QStringLiteral("All pictures (%1)").arg(patterns.join(u' ')));
    filters << QStringLiteral("All files (*)");
    return filters;
}

QString ChoosePictureFile(QWidget *parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(PictureNameFilters());
    dialogfolders::Prepare(dialog, dialogfolders::Kind::Pictures);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) yields an empty path if the dialog returned no file.
    const QString path = dialog.selectedFiles().value(0);
    dialogfolders::Remember(dialogfolders::Kind::Pictures, path);
    return path;
}

QImage ReadPictureFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    const QByteArray data = file.readAll();
    // The picture stays null on either failure. `error` is only written on failure and is left as
    // it was on success.
    QImage picture;
    // Refused on its header before any decoder allocates for it.
    if (!PictureWithinLimits(data))
        error = QStringLiteral("%1 is too large a picture to be shown").arg(path);
    else if (!DecodePicture(data, picture))
        error = QStringLiteral("%1 is no BMP, PNG, JPEG, GIF or TIFF picture that can be read")
                    .arg(path);
    return picture;
}

void ShowPictureError(QWidget *parent, const QString &message)
{
    QString text = message;
    // A full stop is appended only when the last character sorts after '.', so text ending in '.',
    // '!' or ')' is left as it is.
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
}

} // namespace edit
