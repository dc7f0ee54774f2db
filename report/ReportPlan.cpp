#include "ReportPlan.h"

#include "ReportData.h"

namespace report {

namespace {

class Planner {
public:
    Planner(const ReportData &data, const PlanMeasures &m) : m_data(data), m_m(m) { newPage(); }

    std::vector<ReportPage> run()
    {
        if (m_data.isEmpty()) {
            place({ItemKind::Empty}, m_m.empty);
        } else {
            for (int g = 0; g < int(m_data.groups.size()); ++g)
                placeGroup(g);
        }
        // A page of its own for the totals carries no column heads.
        if (m_content && !fits(m_m.spacing + m_m.totals))
            newPage(false);
        else
            m_y += m_m.spacing;
        place({ItemKind::Totals}, m_m.totals, false);
        return std::move(m_pages);
    }

private:
    void newPage(bool heads = true)
    {
        m_pages.emplace_back();
        m_y = 0;
        m_content = false;
        if (heads && m_m.columnHeads > 0 && !m_data.isEmpty()) {
            m_pages.back().items.push_back(
                {ItemKind::ColumnHeads, -1, -1, 0, m_m.columnHeads, false});
            m_y = m_m.columnHeads;
        }
    }

    bool fits(qreal height) const { return m_y + height <= m_m.body + 1e-6; }

    // Starts a new page unless `height` fits below what stands, or the page has nothing yet.
    void makeRoom(qreal height)
    {
        if (m_content && !fits(height))
            newPage();
    }

    // Puts the item below what stands; `ownRoom` first starts a new page when it does not fit.
    void place(PlacedItem item, qreal height, bool ownRoom = true)
    {
        if (ownRoom)
            makeRoom(height);
        item.top = m_y;
        // Only an item taller than a whole body is cut, at the body's bottom.
        item.height = qMin(height, m_m.body - m_y);
        m_pages.back().items.push_back(item);
        m_y += height;
        m_content = true;
    }

    void placeGroup(int g)
    {
        const ReportGroup &group = m_data.groups[std::size_t(g)];
        const bool headed = m_data.grouped;
        for (int r = 0; r < int(group.records.size()); ++r) {
            const qreal h = m_m.record(group.records[std::size_t(r)]);
            if (r == 0 && headed) {
                // The heading stays with the group's first record.
                makeRoom(m_m.heading + h);
                place({ItemKind::GroupHeading, g}, m_m.heading, false);
            } else if (m_content && !fits((r > 0 ? m_m.spacing : 0) + h)) {
                newPage();
                if (headed)
                    place({ItemKind::GroupHeading, g, -1, 0, 0, true}, m_m.heading, false);
            } else if (r > 0) {
                m_y += m_m.spacing;
            }
            place({ItemKind::Record, g, r}, h, false);
        }
        if (headed && !group.records.empty())
            m_y += m_m.spacing;
    }

    const ReportData &m_data;
    const PlanMeasures &m_m;
    std::vector<ReportPage> m_pages;
    qreal m_y = 0;
    bool m_content = false;
};

} // namespace

std::vector<ReportPage> PlanPages(const ReportData &data, const PlanMeasures &measures)
{
    return Planner(data, measures).run();
}

} // namespace report
