/*
 * Backs one warehouse's summary sheet: it turns the record into display texts, derives the
 * permitted actions from the session, and passes the chosen one to a handler. The stock figures
 * start loading in the constructor and report through their own object, so the sheet can show
 * before they arrive. Rights are read from the session on each call to actions(), not stored.
 */
#include "stock/entrepot_detail_state.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "stock/entrepot_page_state.h"

// The initialisers read the members, not the parameters, which have already been moved from; this
// works because figures_ is declared last in the class.
EntrepotDetailState::EntrepotDetailState(StockSources sources, Boutique shop, Entrepot entrepot, Handlers handlers,
                                         QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      shop_(std::move(shop)),
      entrepot_(std::move(entrepot)),
      handlers_(std::move(handlers)),
      figures_(new EntrepotFigures(sources_.db, shop_.id, entrepot_.id, shop_.devise, this)) {
    runInBackground(figures_->load(), logBackgroundFailure(QStringLiteral("warehouse sheet figures")));
}

std::optional<QString> EntrepotDetailState::address() const {
    // An address stored as an empty text counts as none.
    if (!entrepot_.adresse || entrepot_.adresse->isEmpty()) return std::nullopt;
    return entrepot_.adresse;
}

QString EntrepotDetailState::linkedShopsText() const {
    QStringList names;
    for (const docdb::Map& b : entrepot_.boutiques)
        if (const auto nom = records::textForm(b.value(BoutiqueKeys::nom)); nom && !nom->isEmpty()) names << *nom;
    // A shop without a usable name is left out, so two shops with one name show that name alone;
    // the count appears only when no name is left.
    return names.isEmpty() ? EntrepotPageState::shopCountText(entrepot_) : names.join(QStringLiteral(", "));
}

QList<EntrepotDetailState::Action> EntrepotDetailState::actions() const {
    QList<Action> out;
    const bool manage = EntrepotRights::canManage(sources_.session);
    if (EntrepotRights::canViewStock(sources_.session)) out << Action::Stock;
    if (manage) out << Action::AddStock;
    if (EntrepotRights::canTransfer(sources_.session)) out << Action::Transfer;
    if (manage) out << Action::Edit << Action::Delete;
    return out;
}

QString EntrepotDetailState::labelKey(Action action) {
    switch (action) {
    case Action::Stock: return QStringLiteral("warehouse_stock");
    case Action::AddStock: return QStringLiteral("warehouse_add_stock");
    case Action::Transfer: return QStringLiteral("transfer_location");
    case Action::Edit: return QStringLiteral("warehouse_edit");
    case Action::Delete: return QStringLiteral("delete");
    }
    return {};
}

void EntrepotDetailState::trigger(Action action) {
    // Copied first: closing the sheet may destroy this state.
    std::function<void()> run;
    switch (action) {
    case Action::Stock: run = handlers_.stock; break;
    case Action::AddStock: run = handlers_.addStock; break;
    case Action::Transfer: run = handlers_.transfer; break;
    case Action::Edit: run = handlers_.edit; break;
    case Action::Delete: run = handlers_.remove; break;
    }
    emit closeRequested();
    // An unset handler still closes the sheet. From here on only the local copy is used, no
    // member.
    if (run) run();
}
