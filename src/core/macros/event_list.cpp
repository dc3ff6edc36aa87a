#include "core/macros/event_list.h"

namespace vexa {

EventRow loadedEventRow(const MacroEvent& event)
{
    if (event.isDelay())
        return { eventText(event), kBmpEventDelay };
    return { eventText(event), (event.value & 1) ? kBmpEventDown : kBmpEventUp };
}

EventRow rekeyedEventRow(const MacroEvent& event)
{
    return { eventText(event), event.value == 1 ? kBmpEventDown : kBmpEventUp };
}

void EventList::clear()
{
    m_rows.clear();
    if (m_view)
        m_view->clearRows();
}

void EventList::append(const EventRow& row)
{
    insert(size(), row);
}

void EventList::insert(int row, const EventRow& content)
{
    if (row < 0 || row > size())
        return;
    m_rows.insert(m_rows.begin() + row, content);
    if (m_view)
        m_view->insertRow(row, content);
}

void EventList::remove(int row)
{
    if (row < 0 || row >= size())
        return;
    m_rows.erase(m_rows.begin() + row);
    if (m_view)
        m_view->removeRow(row);
}

void EventList::replace(int row, const EventRow& content)
{
    if (row < 0 || row >= size())
        return;
    m_rows[static_cast<size_t>(row)] = content;
    if (m_view)
        m_view->replaceRow(row, content);
}

void EventList::select(int row)
{
    if (row < -1 || row >= size())
        return;
    if (m_view)
        m_view->selectRow(row);
}

} // namespace vexa
