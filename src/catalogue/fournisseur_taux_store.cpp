#include "catalogue/fournisseur_taux_store.h"

#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"

#include <cmath>

namespace FournisseurTauxStore {

namespace {
platform::KeyValueStore& store() { return platform::KeyValueStore::instance(); }
}  // namespace

std::optional<double> lastTaux(const QString& boutiqueId, const QString& devise) {
    const auto parsed = Money::parseTaux(store().read(LocalKeys::fournisseurTaux(boutiqueId, devise)));
    if (!parsed || !parsed->isNumber()) return std::nullopt;
    const double rate = parsed->toDouble();
    if (!std::isfinite(rate) || rate <= 0) return std::nullopt;
    return rate;
}

void rememberTaux(const QString& boutiqueId, const QString& devise, double taux) {
    if (!std::isfinite(taux) || taux <= 0) return;
    store().write(LocalKeys::fournisseurTaux(boutiqueId, devise), docdb::Value(taux));
    rememberDevise(boutiqueId, devise);
}

void rememberDevise(const QString& boutiqueId, const QString& devise) {
    if (devise.isEmpty()) return;
    store().write(LocalKeys::fournisseurDerniereDevise(boutiqueId), docdb::Value(devise));
}

std::optional<QString> lastDevise(const QString& boutiqueId) {
    const docdb::Value v = store().read(LocalKeys::fournisseurDerniereDevise(boutiqueId));
    if (v.isNull()) return std::nullopt;
    const QString text = v.isString() ? v.toString() : records::textForm(v).value_or(QString());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace FournisseurTauxStore
