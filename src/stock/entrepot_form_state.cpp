/*
 * Keeps the shop ticks of a warehouse form and turns its fields into the map for a new or existing
 * record. The shops are loaded beforehand and passed to the constructor, and the ticks live in a
 * set of ids that buildMap matches against them. save checks the name and the user, then leaves
 * the rights check and the write to Entrepot, bringing refusals back as text.
 */
#include "stock/entrepot_form_state.h"

#include "foundation/app_translations.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"
#include "stock/entrepot_keys.h"

QCoro::Task<std::vector<Boutique>> EntrepotFormState::loadBoutiques(docdb::Database db, platform::KeyValueStore& store) {
    auto read = Boutique::get(db, store).get();
    const docdb::QuerySnapshot snap = co_await read;
    std::vector<Boutique> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) out.push_back(Boutique::fromJson(doc.id(), doc.data()));
    co_return out;
}

EntrepotFormState::EntrepotFormState(StockSources sources, Boutique shop, std::vector<Boutique> boutiques,
                                     std::optional<Entrepot> editing)
    : sources_(std::move(sources)), shop_(std::move(shop)), boutiques_(std::move(boutiques)), editing_(std::move(editing)) {
    // When editing, the ticks start from the warehouse's linked shops; the screen's own shop is
    // added in both cases.
    if (editing_)
        for (const QString& id : editing_->boutiqueIds) selected_.insert(id);
    selected_.insert(shop_.id);
}

void EntrepotFormState::setTicked(const QString& boutiqueId, bool ticked) {
    if (ticked) selected_.insert(boutiqueId);
    else if (boutiqueId != shop_.id) selected_.remove(boutiqueId);
}

std::optional<QString> EntrepotFormState::nomError(const QString& nom) {
    // Trimming serves the test only: a name of blanks is refused, while one with spaces around it
    // passes and is handed on as typed.
    if (nom.trimmed().isEmpty()) return AppTranslations::tr(QStringLiteral("required"));
    return std::nullopt;
}

docdb::Map EntrepotFormState::buildMap(const QString& nom, const std::optional<QString>& adresse) const {
    docdb::Array boutiques;
    // Walking the loaded shops gives a stable order, which the set lacks: with A, B, C loaded and
    // C then A ticked, the list is A, C. Only ids found among the loaded shops are written.
    for (const Boutique& b : boutiques_)
        if (selected_.contains(b.id)) boutiques.emplace_back(docdb::Map{{BoutiqueKeys::id, b.id}, {BoutiqueKeys::nom, b.nom}});
    return docdb::Map{{EntrepotKeys::nom, nom},
                      {EntrepotKeys::adresse, adresse ? docdb::Value(*adresse) : docdb::Value()},
                      {EntrepotKeys::boutiques, boutiques},
                      {EntrepotKeys::actif, true}};
}

EntrepotOutcome EntrepotFormState::save(const QString& nom, const std::optional<QString>& adresse) const {
    if (const auto error = nomError(nom)) return {false, *error};
    const std::optional<Utilisateur> user = sources_.session.user();
    if (!user) return {false, AppTranslations::tr(QStringLiteral("access_denied"))};
    try {
        if (editing_) editing_->update(*user, sources_.session.roles(), buildMap(nom, adresse), sources_.db, sources_.guard);
        else Entrepot::create(*user, sources_.session.roles(), buildMap(nom, adresse), sources_.db, sources_.guard);
    } catch (const std::exception& e) {
        return {false, warehouseFailureText(e)};
    }
    // Success means the write was started, not that it has arrived, since create and update do not
    // wait for it.
    return {};
}
