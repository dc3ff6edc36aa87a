#pragma once

#include "core/macros/macro_model.h"

#include <string>
#include <vector>

namespace vexa {

constexpr int kBmpEventUp = 136; // up arrow: a release
constexpr int kBmpEventDown = 137; // down arrow: a press
constexpr int kBmpEventDelay = 138; // clock: a delay

/// One row of the macro event list: the entry's text and the icon resource (BMP_EVENT_*).
struct EventRow {
    std::string text;
    int icon = 0;
    friend bool operator==(const EventRow&, const EventRow&) = default;
};

/// The row of a loaded entry: a press is an entry whose value has bit 0 set.
EventRow loadedEventRow(const MacroEvent& event);
/// The row of a re-keyed entry: a press is an entry whose value is 1.
EventRow rekeyedEventRow(const MacroEvent& event);

/// What the window's event list box does to follow the rows; each call mirrors one change.
class EventListView {
public:
    virtual ~EventListView() = default;
    virtual void clearRows() { }
    /// `row` equal to the number of rows appends.
    virtual void insertRow(int /*row*/, const EventRow& /*content*/) { }
    virtual void removeRow(int /*row*/) { }
    virtual void replaceRow(int /*row*/, const EventRow& /*content*/) { }
    /// -1: no row is selected.
    virtual void selectRow(int /*row*/) { }
};

/// The rows of the macro event list. Row i shows entry i of the macro open in the editor; whoever
/// changes an entry changes its row here in the same step, and the view follows at once. Calls
/// with a row outside the list do nothing.
class EventList {
public:
    void setView(EventListView* view) { m_view = view; }
    const std::vector<EventRow>& rows() const { return m_rows; }
    int size() const { return static_cast<int>(m_rows.size()); }

    void clear();
    void append(const EventRow& row);
    void insert(int row, const EventRow& content);
    void remove(int row);
    void replace(int row, const EventRow& content);
    void select(int row);

private:
    std::vector<EventRow> m_rows;
    EventListView* m_view = nullptr;
};

} // namespace vexa
