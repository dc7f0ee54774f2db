#pragma once

#include "DataAccess.h"
#include "LookupKind.h"

#include <QString>
#include <vector>

namespace db {
struct CatalogueSession;
}

namespace options {

// One lookup list as the options dialog shows it, and the changes the user makes to it. Each
// change goes to the catalogue at once through MainQuery in MainTransaction and is left there for
// the next commit. When a statement fails the error passes on and the entries stay as they were.
class LookupListEditor {
public:
    explicit LookupListEditor(db::CatalogueSession &session) : m_session(session) {}

    // Loads the list of this kind, ordered by value.
    void choose(db::LookupKind kind);
    db::LookupKind kind() const { return m_kind; }
    const db::LookupList &entries() const { return m_entries; }

    // Adds a value unless it is empty or the list already has it in any letter case; a new value
    // goes to the end of the list. Values are cut to the length the catalogue keeps. Returns
    // whether an entry was appended.
    bool add(const QString &text);
    // Deletes the values at these rows. Returns how many were removed.
    int remove(std::vector<int> rows);

    enum class RenameResult { Unchanged, Renamed, Merged };
    // Renames the value at row. Merged: another entry already had the new value (in any letter
    // case), the catalogue moved the records there, and this entry is gone from the list.
    RenameResult rename(int row, const QString &text);

private:
    int findOther(const QString &value, int exceptRow) const;

    db::CatalogueSession &m_session;
    db::LookupKind m_kind = db::LookupKind::Location;
    db::LookupList m_entries;
};

} // namespace options
