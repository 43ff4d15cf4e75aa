/*
 * Keeps the total of one shop's expenses for one day up to date through a database listener.
 * Following another shop or day first drops the old listener and total, then starts a new one. The
 * total is absent until the first snapshot arrives and after an error, which is distinct from a
 * total of zero. Each change is announced by a signal.
 */
#include "dashboard/dashboard_expense_figure.h"

#include "expenses/depense.h"
#include "expenses/depense_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcDashboardExpenses, "dorvik.dashboard")
}

DashboardExpenseFigure::DashboardExpenseFigure(docdb::Database db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

DashboardExpenseFigure::~DashboardExpenseFigure() { listener_.remove(); }

// Emits only if there was a total to clear, so repeated calls stay silent.
void DashboardExpenseFigure::stop() {
    listener_.remove();
    listener_ = {};
    shopId_.clear();
    day_ = {};
    if (total_) {
        total_.reset();
        emit changed();
    }
}

void DashboardExpenseFigure::follow(const std::optional<Boutique>& shop, QDate day) {
    if (!shop) {
        stop();
        return;
    }
    // Repeated calls for the same shop and day keep the running listener and its total.
    if (listener_.isActive() && shop->id == shopId_ && day == day_) return;
    stop();
    shopId_ = shop->id;
    day_ = day;
    ++starts_;
    // The day's movements on the shop's day index; money in is left out here, as a second
    // inequality (on the movement type) has no index to run on.
    QPointer<DashboardExpenseFigure> self(this);
    listener_ = Depense::get(db_, shopId_, {day, day}, DepenseFilters{})
                    .addSnapshotListener(
                        [self](const docdb::QuerySnapshot& snap) {
                            if (!self) return;
                            // Each snapshot is summed afresh. Expenses of 500 and 200 with a
                            // cancelled 300 and an entry of 1000 give 700; an empty day gives 0.
                            qint64 sum = 0;
                            for (const Depense& d : Depense::readable(snap.docs()))
                                if (!d.isEntree() && !d.annulee) sum += d.montant;
                            self->total_ = sum;
                            emit self->changed();
                        },
                        [self](const docdb::Error& e) {
                            qCWarning(lcDashboardExpenses) << "the day's expenses could not be followed" << e.what();
                            if (!self) return;
                            // Clears the last sum so that it is not shown as current once the
                            // listener has failed.
                            self->total_.reset();
                            emit self->changed();
                        });
}
