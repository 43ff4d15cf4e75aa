/*
 * Keeps two kinds of entry in the key-value store: one rate per shop and currency, and one
 * last-used currency per shop. Storing a rate also updates the currency entry, while a currency
 * can be stored alone. Rates are checked on writing and again on reading.
 */
#include "catalogue/fournisseur_taux_store.h"

#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"

#include <cmath>

namespace FournisseurTauxStore {

std::optional<double> lastTaux(const platform::KeyValueStore& store, const QString& boutiqueId, const QString& devise) {
    const auto parsed = Money::parseTaux(store.read(LocalKeys::fournisseurTaux(boutiqueId, devise)));
    if (!parsed || !parsed->isNumber()) return std::nullopt;
    const double rate = parsed->toDouble();
    // NaN <= 0 is false, so the finite test is what stops a NaN.
    if (!std::isfinite(rate) || rate <= 0) return std::nullopt;
    return rate;
}

void rememberTaux(platform::KeyValueStore& store, const QString& boutiqueId, const QString& devise, double taux) {
    if (!std::isfinite(taux) || taux <= 0) return;
    store.write(LocalKeys::fournisseurTaux(boutiqueId, devise), docdb::Value(taux));
    // Comes after the check, so a refused rate leaves the last currency as it was.
    rememberDevise(store, boutiqueId, devise);
}

void rememberDevise(platform::KeyValueStore& store, const QString& boutiqueId, const QString& devise) {
    if (devise.isEmpty()) return;
    store.write(LocalKeys::fournisseurDerniereDevise(boutiqueId), docdb::Value(devise));
}

std::optional<QString> lastDevise(const platform::KeyValueStore& store, const QString& boutiqueId) {
    const docdb::Value v = store.read(LocalKeys::fournisseurDerniereDevise(boutiqueId));
    if (v.isNull()) return std::nullopt;
    const QString text = v.isString() ? v.toString() : records::textForm(v).value_or(QString());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace FournisseurTauxStore
