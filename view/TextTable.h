#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <variant>
#include <vector>

// A table keyed by text for lookups made for every row: open-addressed, with a cheap hash of its
// own (Qt's string hash is made to resist crafted keys, at several times the cost; these keys
// come from the catalogue). Entries stay in the order they came.
template <typename Value = std::monostate> class TextTable {
public:
    struct Entry {
        QString key;
        Value value{};
    };

    const Entry *find(QStringView key) const
    {
        if (m_index.empty())
            return nullptr;
        const std::size_t mask = m_index.size() - 1;
        for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
            const quint32 at = m_index[i];
            if (at == 0)
                return nullptr;
            const Entry &entry = m_entries[at - 1];
            if (QStringView(entry.key) == key)
                return &entry;
        }
    }

    // `key` must not be in the table. The entry returned stays valid until the next insert.
    const Entry &insert(QString key, Value value = {})
    {
        if ((m_entries.size() + 1) * 2 > m_index.size()) {
            m_index.assign(std::max<std::size_t>(64, m_index.size() * 2), 0);
            for (std::size_t at = 1; at <= m_entries.size(); ++at)
                place(at);
        }
        m_entries.push_back({std::move(key), std::move(value)});
        place(m_entries.size());
        return m_entries.back();
    }

    std::size_t size() const { return m_entries.size(); }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

private:
    static std::size_t hashOf(QStringView text)
    {
        // FNV-1a over the UTF-16 units.
        std::size_t h = 2166136261u;
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 16777619u;
        return h;
    }

    void place(std::size_t at)
    {
        const std::size_t mask = m_index.size() - 1;
        std::size_t i = hashOf(m_entries[at - 1].key) & mask;
        while (m_index[i] != 0)
            i = (i + 1) & mask;
        m_index[i] = quint32(at);
    }

    std::vector<Entry> m_entries;
    std::vector<quint32> m_index; // the entry's position plus one; 0 for an empty slot
};
