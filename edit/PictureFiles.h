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
// Reads a picture file by its content, whatever its extension, as the catalogue decodes stored
// pictures; a null image and the reason when it cannot be read or is no picture the catalogue
// can show again.
QImage ReadPictureFile(const QString &path, QString &error);
// An error box captioned with the application's name.
void ShowPictureError(QWidget *parent, const QString &message);

} // namespace edit
