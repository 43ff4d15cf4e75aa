/*
 * Keeps the load cycle and the filter that the derived screens share. beginLoad numbers a load,
 * finishLoad stores its outcome, and both announce it through changed. finishLoad and setFilter
 * refill the rows before the signal, so listeners find rows already up to date.
 */
#include "mobile_money/boutique_djomy_screen_state.h"

#include "foundation/app_translations.h"

BoutiqueDjomyScreenState::BoutiqueDjomyScreenState(BoutiqueDjomyService service, Boutique shop, QObject* parent)
    : QObject(parent), service_(std::move(service)), shop_(std::move(shop)), rows_(new BoutiqueDjomyRowsModel(this)) {}

QString BoutiqueDjomyScreenState::currency() const {
    if (overview_ && !overview_->devise.isEmpty()) return overview_->devise;
    return shop_.devise;
}

void BoutiqueDjomyScreenState::setFilter(std::optional<DjomyStatusGroup> group) {
    filter_ = group;
    fillRows();
    emit changed();
}

std::optional<int> BoutiqueDjomyScreenState::beginLoad() {
    if (shop_.id.isEmpty()) {
        loading_ = false;
        error_ = AppTranslations::tr(QStringLiteral("boutique_djomy_missing_shop"));
        emit changed();
        return std::nullopt;
    }
    // With loads 1 and 2 both running, loads_ is 2: superseded(1) is true, superseded(2) false.
    const int mine = ++loads_;
    loading_ = true;
    error_.reset();
    emit changed();
    return mine;
}

void BoutiqueDjomyScreenState::finishLoad(std::optional<BoutiqueDjomyOverview> overview, std::optional<QString> error) {
    // A failed load drops the earlier overview too, so currency() falls back to the shop's.
    overview_ = std::move(overview);
    loading_ = false;
    error_ = overview_ ? std::nullopt : std::move(error);
    fillRows();
    emit changed();
}
