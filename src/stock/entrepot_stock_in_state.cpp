/*
 * Drives a two-step wizard that adds stock to a warehouse: choose products, then set their
 * quantities and commit. Selection and quantities are held apart and joined by product id when the
 * lines are built. The saving flag blocks moving on, going back and a second commit while one is
 * running, and each outcome returns to the screen as a WizardReply.
 */
#include "stock/entrepot_stock_in_state.h"

#include "foundation/app_translations.h"
#include "session/session_user_source.h"
#include "stock/entrepot_stock_service.h"
#include "stock/entrepot_figures.h"

#include <QPointer>

#include <algorithm>

EntrepotStockInState::EntrepotStockInState(StockSources sources, Boutique shop, Entrepot entrepot, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), entrepot_(std::move(entrepot)) {}

QString EntrepotStockInState::title() const {
    return AppTranslations::tr(QStringLiteral("warehouse_add_stock_title")).replace(QStringLiteral("{name}"), entrepot_.nom);
}

void EntrepotStockInState::setSelection(std::vector<Produit> selection) {
    // The quantities take in the selection before it is moved away on the next line.
    quantities_.enter(selection);
    selection_ = std::move(selection);
    emit changed();
}

QString EntrepotStockInState::quantityText(const QString& id) {
    // Not a plain getter: a product shown without a quantity is given 1 here.
    if (!quantities_.has(id)) quantities_.set(id, qint64(1));
    return quantities_.text(id);
}

void EntrepotStockInState::minus(const QString& id) {
    const qint64 q = quantities_.value(id);
    // The button stops at 1, so 2 becomes 1 and 1 stays.
    if (q <= 1) return;
    quantities_.set(id, q - 1);
    emit changed();
}

void EntrepotStockInState::plus(const QString& id) {
    quantities_.set(id, quantities_.value(id) + 1);
    emit changed();
}

void EntrepotStockInState::keypadResult(const QString& id, qint64 value) {
    if (value < 1) return;
    quantities_.set(id, value);
    emit changed();
}

bool EntrepotStockInState::canGoNext() const {
    if (step_ == Products) return !selection_.empty();
    // One product with a quantity of at least 1 is enough; the others need not have one.
    return !saving_ && std::any_of(selection_.begin(), selection_.end(), [this](const Produit& p) { return quantities_.value(p.id) >= 1; });
}

QCoro::Task<WizardReply> EntrepotStockInState::goNext() {
    // A tap during a save gets a neutral reply, with no error toast.
    if (saving_) co_return WizardReply{};
    if (!canGoNext()) co_return WizardReply{false, WizardToasts::emptySelection()};
    if (step_ == Quantities) {
        auto commit = submit();
        co_return co_await commit;
    }
    step_ = Quantities;
    emit changed();
    co_return WizardReply{};
}

// True tells the caller that the wizard itself may be left, which happens only on the first step;
// from the quantities it steps back and returns false.
bool EntrepotStockInState::goBack() {
    if (saving_) return false;
    if (step_ == Products) return true;
    step_ = Products;
    emit changed();
    return false;
}

QCoro::Task<WizardReply> EntrepotStockInState::submit() {
    if (saving_) co_return WizardReply{};
    const docdb::Array lines = quantities_.lines(selection_);
    if (lines.empty()) co_return WizardReply{false, WizardToasts::emptySelection()};
    const std::optional<Utilisateur> user = sources_.session.user();
    if (!user) co_return WizardReply{false, WizardToasts::error(AppTranslations::tr(QStringLiteral("access_denied")))};
    QPointer<EntrepotStockInState> self(this);
    // Set before the first suspension, so a second call finds it and returns.
    saving_ = true;
    emit changed();
    std::optional<QString> failure;
    try {
        auto commit = EntrepotStockService::commitAjoutManuel(sources_, *user, shop_, entrepot_.id, entrepot_.nom, lines);
        co_await commit;
    } catch (const std::exception& e) {
        failure = warehouseFailureText(e);
    }
    // The state may be destroyed during the commit; this test must come before any member is used.
    if (!self) co_return WizardReply{};
    if (failure) {
        saving_ = false;
        emit changed();
        co_return WizardReply{false, WizardToasts::error(*failure)};
    }
    // The flag stays set after success, so the same lines cannot be committed again from this
    // state.
    co_return WizardReply{true, WizardToasts::success(QStringLiteral("warehouse_add_stock_success"))};
}
