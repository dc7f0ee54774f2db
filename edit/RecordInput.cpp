/*
 * Decides whether a record input holds a new picture file to store.
 */
#include "RecordInput.h"

#include <QFileInfo>

namespace edit {

bool RecordInput::pictureFileToStore() const
{
    return imageChanged && !imageRemoved && QFileInfo(imagePath).isFile();
}

} // namespace edit
