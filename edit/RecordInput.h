#pragma once

#include "BottleState.h"
#include "FieldTable.h"

#include <QImage>
#include <QString>
#include <array>

namespace edit {

// The catalogue fields the record dialog edits, by the kind of box that holds them.
inline constexpr std::array<db::Field, 8> PlainFields{
    db::Field::Name,  db::Field::Age,    db::Field::Strength,  db::Field::Volume,
    db::Field::Price, db::Field::Rating, db::Field::Distilled, db::Field::Bottled};
inline constexpr std::array<db::Field, 5> NoteFields{
    db::Field::Nose, db::Field::Taste, db::Field::Finish, db::Field::Comment, db::Field::Url};
// In the order of their LookupKind.
inline constexpr std::array<db::Field, 7> LookupFields{
    db::Field::Location, db::Field::Distillery, db::Field::Category, db::Field::Type,
    db::Field::Group,    db::Field::Bottler,    db::Field::Color};

// All of them, the age before the years.
inline constexpr std::array<db::Field, 20> DialogFields{
    db::Field::Name,  db::Field::Age,      db::Field::Strength,   db::Field::Volume,
    db::Field::Price, db::Field::Rating,   db::Field::Distilled,  db::Field::Bottled,
    db::Field::Nose,  db::Field::Taste,    db::Field::Finish,     db::Field::Comment,
    db::Field::Url,   db::Field::Location, db::Field::Distillery, db::Field::Category,
    db::Field::Type,  db::Field::Group,    db::Field::Bottler,    db::Field::Color};

// An input of the record dialog: a catalogue field (by its number), the wish flag, the picture or
// the bottle row.
enum class Input : int { Wish = -2, Picture = -3, Bottle = -4 };
constexpr Input inputOf(db::Field field) { return Input(db::fieldNumber(field)); }

// What the record dialog shows and what a confirmed one holds: the dialog takes one and gives one
// back, so the commands and writers need no widgets.
struct RecordInput {
    // Texts as the boxes hold them (notes with CR LF line breaks), by catalogue field from Name
    // to Color; Date Added and Date Tasted stay empty.
    std::array<QString, std::size_t(db::Field::Color) + 1> fields;
    bool wish = false;
    bool transparent = false;
    bool imageChanged = false;
    QString imagePath;
    bool imageRemoved = false; // removed after the last file was opened
    bool hasPicture = false;
    QImage picture; // the stored picture to show; null when there is none to show
    db::BottleState bottle;
    bool bottleChanged = false; // the user changed the bottle row: only then is it stored

    QString &operator[](db::Field field) { return fields[std::size_t(field)]; }
    const QString &operator[](db::Field field) const { return fields[std::size_t(field)]; }

    // A new picture file to store: chosen, not removed again, and still there.
    bool pictureFileToStore() const;
};

} // namespace edit
