#pragma once

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QStringList>

namespace edit {

// Name filters of the picture file dialogs: all readable formats first, then each of them.
QStringList PictureNameFilters();
// Runs the picture open or save dialog; the chosen path, or empty when cancelled.
QString ChoosePictureFile(QWidget *parent, QFileDialog::AcceptMode mode);
// Reads a picture file by its content, whatever its extension; a null image and the reader's
// error when it cannot be read.
QImage ReadPictureFile(const QString &path, QString &error);
// An error box captioned with the application's name.
void ShowPictureError(QWidget *parent, const QString &message);

} // namespace edit
