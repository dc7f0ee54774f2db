#pragma once

#include <QString>
#include <array>

namespace edit {

class TRecordDlg;

// What a confirmed record dialog holds, read once so that the writers need no widgets.
struct RecordInput {
    std::array<QString, 22> fields; // by catalogue field index; 6 and 7 stay empty
    bool wish = false;
    bool transparent = false;
    bool imageChanged = false;
    QString imagePath;
    bool imageRemoved = false; // removed after the last file was opened
    bool hasPicture = false;

    QString &operator[](int field) { return fields[std::size_t(field)]; }
    const QString &operator[](int field) const { return fields[std::size_t(field)]; }

    // A new picture file to store: chosen, not removed again, and still there.
    bool pictureFileToStore() const;

    static RecordInput fromDialog(const TRecordDlg &dialog);
};

} // namespace edit
