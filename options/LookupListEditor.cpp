#include "LookupListEditor.h"

#include "CatalogueSession.h"
#include "SqlText.h"

#include <algorithm>

namespace options {

void LookupListEditor::choose(db::LookupKind kind)
{
    db::LookupList loaded;
    db::LoadLookupList(m_session, loaded, kind);
    m_kind = kind;
    m_entries = std::move(loaded);
}

int LookupListEditor::findOther(const QString &value, int exceptRow) const
{
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (i != exceptRow && m_entries[size_t(i)].value.compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// The catalogue keeps only the first LookupValueLength characters of a value; the list shows and
// compares what is kept.
QString Stored(const QString &value) { return value.left(db::LookupValueLength); }

} // namespace

bool LookupListEditor::add(const QString &text)
{
    const QString value = Stored(text);
    // An empty value would only show as a blank line in every combo box.
    if (value.isEmpty() || findOther(value, -1) >= 0)
        return false;
    const db::LookupResult r = db::GetLookupId(m_session, value, m_kind);
    if (r.id <= 0 || r.found)
        return false;
    m_entries.push_back({value, r.id});
    return true;
}

int LookupListEditor::remove(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int r) { return r < 0 || r >= int(m_entries.size()); });
    const auto &info = db::lookupInfo(m_kind);
    // From the last to the first; the entries go only once every statement has run.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        db::DeleteLookupValue(m_session, m_entries[size_t(*it)].id, QLatin1String(info.table),
                              QLatin1String(info.keyColumn));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_entries.erase(m_entries.begin() + *it);
    return int(rows.size());
}

LookupListEditor::RenameResult LookupListEditor::rename(int row, const QString &text)
{
    const QString newValue = Stored(text);
    if (row < 0 || row >= int(m_entries.size()))
        return RenameResult::Unchanged;
    db::LookupEntry &entry = m_entries[size_t(row)];
    if (newValue.isEmpty() || newValue == entry.value)
        return RenameResult::Unchanged;
    db::RenameLookupValue(m_session, m_kind, entry.id, newValue);
    // The entry itself is left out of the search: "islay" renamed to "Islay" stays in the list.
    if (findOther(newValue, row) >= 0) {
        m_entries.erase(m_entries.begin() + row);
        return RenameResult::Merged;
    }
    entry.value = newValue;
    return RenameResult::Renamed;
}

} // namespace options
