#pragma once

#include "docdb/database.h"
#include "orders/order_filters.h"
#include "session/boutique.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace platform {
class Clock;
}

// The order screen's filters, period and kind of list, without widgets: what the list asks
// of the database and tests on the device. The list restarts from its first page only when
// its query changes, on show-all and clear-all, after a move to the trash and when the
// statistics revision rises; a change the device-side test alone sees refilters the rows held.
class OrderListFilterState : public QObject {
    Q_OBJECT
public:
    using DayRange = std::pair<QDate, QDate>;

    // The period starts as today. An archive's list never holds open restaurant orders. db is
    // where the list's orders are read.
    OrderListFilterState(Boutique shop, docdb::Database db, const platform::Clock& clock, bool proFormat = false,
                         bool archiveMode = false, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const docdb::Database& db() const { return db_; }
    const platform::Clock& clock() const { return clock_; }
    bool proFormat() const { return proFormat_; }
    bool archiveMode() const { return archiveMode_; }
    bool isCargo() const { return cargo_; }
    bool isPressing() const { return pressing_; }

    // The values as the controls chose them.
    const OrderFilters& chosen() const { return chosen_; }
    // Every control goes through here, one change at a time.
    void update(const std::function<void(OrderFilters&)>& change);
    const std::optional<DayRange>& period() const { return period_; }
    void setPeriod(std::optional<DayRange> period);
    // A scan's hit: its number as the term and, from the wedge, its day as the period, at once.
    void showOrder(const QString& numero, std::optional<QDate> day);

    // The values the query and the test receive: the wholesale filter is none in cargo and
    // dry-cleaning shops, each status filter only in its kind of shop.
    OrderFilters filters() const;
    // Outside pro-forma and archive mode, a hospitality shop lists its open table orders.
    bool includeOpenRestaurantOrders() const;
    // Whether the query alone is not exact: whenever open restaurant orders are included.
    bool ordersNeedClientSideFilter() const;
    bool matchesClientFilters(const docdb::Map& order) const;
    bool isListedOpenRestaurantOrder(const docdb::Map& order) const;

    // Moves the period to the single day `days` calendar days after its first day; nothing
    // while every date is listed.
    void moveDay(int days);
    // The desktop date field cleared: back to today, where the phone's field lists every date.
    void resetPeriodToToday();
    // A period's first instant and last second, local time: a day of 23 or 25 hours stays one day.
    static std::pair<QDateTime, QDateTime> bounds(const DayRange& days);

    // How many filters are set, the period among them (a new screen counts 1); the toggles of
    // the figures are not filters. remainingOnly: only those the desktop toolbar does not show.
    int activeCount(bool remainingOnly = false) const;
    // Whether "clear_all" is offered: a filter other than the cashier is set (a search typed
    // and emptied counts, as the list keeps its identity then).
    bool hasActiveFilters() const;

    // All dates in place; a hospitality shop starts over as a fresh screen (today, no filter).
    void showAll();
    // Every filter and the period cleared; the credit and discount toggles stay.
    void clearAll();
    void orderMovedToTrash();
    int statsRevision() const { return statsRevision_; }
    void raiseStatsRevision();

signals:
    // Any value changed: redraw the controls.
    void changed();
    // The list's identity changed: its query is to run again from the first page.
    void restartRequested();
    // Only the device-side test changed: the rows held are tested again.
    void localTestChanged();
    void statsRevisionChanged(int revision);

private:
    struct QueryKey;
    QueryKey queryKey() const;
    void apply(OrderFilters chosen, std::optional<DayRange> period, bool forceRestart);

    Boutique shop_;
    docdb::Database db_;
    const platform::Clock& clock_;
    bool proFormat_;
    bool archiveMode_;
    bool cargo_;
    bool pressing_;
    OrderFilters chosen_;
    std::optional<DayRange> period_;
    int statsRevision_ = 0;
};
