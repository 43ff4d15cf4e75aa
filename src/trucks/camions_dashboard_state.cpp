/*
 * Keeps the fleet dashboard's figures and reads them again when the list page closes or a new
 * truck is saved. Each read goes through load(), which numbers it so that only the latest one
 * started may set the figures and end the loading state.
 */
#include "trucks/camions_dashboard_state.h"

#include "foundation/money.h"
#include "foundation/navigator.h"
#include "trucks/camion_form_screen.h"
#include "trucks/camion_page_closing.h"
#include "trucks/camions_list_args.h"

#include <QDebug>
#include <QPointer>

CamionsDashboardState::CamionsDashboardState(TruckSources sources, Boutique shop, QObject* parent)
    : QObject(parent), service_(sources), shop_(std::move(shop)) {}

QString CamionsDashboardState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

QCoro::Task<void> CamionsDashboardState::load() {
    const QPointer<CamionsDashboardState> self(this);
    // With two loads running, the first holds 1 while generation_ is 2, so its result is dropped
    // even if it arrives last.
    const quint64 generation = ++generation_;
    ++loads_;
    loading_ = true;
    emit changed();
    std::optional<CamionFleetStats> read;
    try {
        auto reading = service_.dashboardStats(shop_);
        read = co_await reading;
    } catch (const std::exception& e) {
        qWarning().noquote() << "truck fleet figures unread:" << e.what();
    }
    // A later load answers for the screen; a closed screen takes nothing.
    if (!self || generation != self->generation_) co_return;
    // After a failure `read` is empty and the former figures stay, but loading still ends below.
    if (read) self->figures_ = *read;
    self->loading_ = false;
    emit self->changed();
}

QCoro::Task<void> CamionsDashboardState::openList(Navigator& nav) {
    const QPointer<CamionsDashboardState> self(this);
    nav.pushPage(CamionsListArgs{shop_});
    auto closing = camionTopPageClosed(nav);
    co_await closing;
    if (!self) co_return;
    auto loading = self->load();
    co_await loading;
}

QCoro::Task<void> CamionsDashboardState::addCamion(Navigator& nav) {
    const QPointer<CamionsDashboardState> self(this);
    auto opening = nav.open<CamionFormScreen>(CamionFormScreen::Args{shop_, std::nullopt});
    const std::optional<QString> saved = co_await opening;
    // The form gives no value when it closes without a save, and then nothing is read again.
    if (!self || !saved) co_return;
    auto loading = self->load();
    co_await loading;
}
