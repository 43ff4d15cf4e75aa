/*
 * Holds what the warehouse screens share: a rights check against the session, the wording of
 * failures, and an object that computes three stock figures asynchronously. A load moves the
 * status from Loading to Ready or Failed and emits a change at both ends, while a generation
 * counter keeps overlapping loads apart.
 */
#include "stock/entrepot_figures.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "session/session_user_source.h"
#include "stock/stock_error.h"

#include <QPointer>

namespace EntrepotRights {
// Without a signed-in user every right is refused.
bool may(const SessionUserSource& session, UserAction action) {
    const std::optional<Utilisateur> user = session.user();
    return user && user->can(action, session.roles());
}
}  // namespace EntrepotRights

// The stock refusal is tested first so that its own message wins; an exception of neither type
// gets the generic text.
QString warehouseFailureText(const std::exception& error) {
    if (const auto* stock = dynamic_cast<const StockError*>(&error)) return stock->message();
    if (const auto* e = dynamic_cast<const dorvik::Error*>(&error)) return AppTranslations::tr(e->translationKey());
    return AppTranslations::tr(dorvik::kUnknownErrorKey);
}

EntrepotFigures::EntrepotFigures(docdb::Database db, QString boutiqueId, QString entrepotId, QString devise, QObject* parent)
    : QObject(parent), db_(std::move(db)), boutiqueId_(std::move(boutiqueId)), entrepotId_(std::move(entrepotId)), devise_(std::move(devise)) {}

QString EntrepotFigures::valueText(qint64 stored, const QString& devise) {
    return Money::formatCurrency(Money::currencySymbol(devise), Money::montantStoredToMajeur(double(stored), devise));
}

QStringList EntrepotFigures::texts() const {
    // Three dashes stand in while loading as well as after a failure, so callers get three entries
    // in every state.
    if (!summary_) return {QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—")};
    return {Money::formatFrenchNumber(summary_->skuCount), Money::formatFrenchNumber(summary_->totalUnits),
            valueText(summary_->purchaseValue, devise_)};
}

QCoro::Task<void> EntrepotFigures::load() {
    // Each call takes the next number: if a second load takes 2 while the first, holding 1, still
    // waits, the first finds 1 != 2 on resuming and leaves without touching the newer state.
    const int generation = ++generation_;
    status_ = Status::Loading;
    summary_.reset();
    emit changed();
    QPointer<EntrepotFigures> self(this);
    std::optional<EntrepotSummary> result;
    try {
        auto compute = StockEmplacement::computeStats(boutiqueId_, entrepotId_, db_);
        result = co_await compute;
    } catch (const std::exception&) {
        // A failure is kept as an empty result, which becomes Failed below instead of an exception
        // for the caller.
        result.reset();
    }
    // A closed screen, or a newer load, drops this one.
    if (!self || generation != generation_) co_return;
    summary_ = result;
    status_ = result ? Status::Ready : Status::Failed;
    emit changed();
}
