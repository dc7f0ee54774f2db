#include "RecordInput.h"

#include "RecordDlg.h"

#include <QCheckBox>
#include <QFileInfo>

namespace edit {

bool RecordInput::pictureFileToStore() const
{
    return imageChanged && !imageRemoved && QFileInfo(imagePath).isFile();
}

RecordInput RecordInput::fromDialog(const TRecordDlg &dialog)
{
    RecordInput in;
    for (int field = 0; field < int(in.fields.size()); ++field)
        in[field] = dialog.GetFieldText(field);
    in.wish = dialog.WishCheck->isChecked();
    in.transparent = dialog.TransparentCheck->isChecked();
    in.imageChanged = dialog.ImageChanged();
    in.imagePath = dialog.ImagePath();
    in.imageRemoved = dialog.ImageRemoved();
    in.hasPicture = dialog.hasPicture();
    return in;
}

} // namespace edit
