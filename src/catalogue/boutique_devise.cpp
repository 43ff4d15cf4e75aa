/*
 * Converts a shop's amounts for display, and records the rates used for it. Conversion and
 * formatting both rest on tauxPourDevise, which reads the device's store before the shop's own
 * fields; without a rate the formatted text stays in the shop's currency. setTauxDevise writes to
 * the first two places that lookup reads.
 */
#include "catalogue/boutique_devise.h"

#include "catalogue/fournisseur_taux_store.h"
#include "foundation/money.h"
#include "session/boutique.h"
#include "session/local_session.h"
#include "session/session_services.h"

#include <cmath>

namespace BK = BoutiqueKeys;

namespace BoutiqueDevise {

namespace {
const QString kUsd = QStringLiteral("USD");
const QString kEur = QStringLiteral("EUR");

// Turning zero, negative and non-finite rates into none lets the lookup move on to its next
// source.
std::optional<double> positive(const docdb::Value& v) {
    const auto parsed = Money::parseTaux(v);
    if (!parsed || !parsed->isNumber()) return std::nullopt;
    const double rate = parsed->toDouble();
    if (!std::isfinite(rate) || rate <= 0) return std::nullopt;
    return rate;
}
}  // namespace

std::optional<double> tauxPourDevise(const platform::KeyValueStore& store, const Boutique& shop, const QString& devise) {
    if (devise == shop.devise) return 1.0;
    if (const auto remembered = FournisseurTauxStore::lastTaux(store, shop.id, devise)) return remembered;
    if (shop.tauxDevises) {
        const docdb::Value entry = shop.tauxDevises->value(devise);
        if (!entry.isNull())
            if (const auto rate = positive(entry)) return rate;
    }
    if (shop.devise == Money::defaultCurrency) {
        if (devise == kUsd) return positive(shop.tauxUs);
        if (devise == kEur) return positive(shop.tauxEuro);
    }
    return std::nullopt;
}

std::optional<qint64> convertVersAffichage(const platform::KeyValueStore& store, const Boutique& shop, qint64 montant, const QString& devise) {
    if (devise == shop.devise) return montant;
    const auto rate = tauxPourDevise(store, shop, devise);
    if (!rate || *rate <= 0) return std::nullopt;
    // The rate counts shop units per foreign unit, so the way out of the shop's currency takes its
    // inverse: a rate of 10000 passes 0.0001.
    return Money::convertMontantEntreDevises(shop.devise, montant, devise, 1.0 / *rate);
}

QString formatMontantAffichage(const platform::KeyValueStore& store, const Boutique& shop, qint64 montant, const QString& devise) {
    if (const auto converted = convertVersAffichage(store, shop, montant, devise)) return Money::moneyFormat(*converted, devise);
    return Money::moneyFormat(montant, shop.devise);
}

bool peutAfficherEnDevise(const platform::KeyValueStore& store, const Boutique& shop, const QString& devise) {
    return devise == shop.devise || tauxPourDevise(store, shop, devise).has_value();
}

QCoro::Task<void> setTauxDevise(const SessionServices& session, Boutique shop, QString devise, double taux) {
    platform::KeyValueStore& store = session.store;
    if (devise == shop.devise || !std::isfinite(taux) || taux <= 0) co_return;
    docdb::Map rates = shop.tauxDevises.value_or(docdb::Map());
    // Stored before the comparison below, so the device remembers the rate even when the shop
    // already holds it and nothing is sent.
    FournisseurTauxStore::rememberTaux(store, shop.id, devise, taux);
    if (const docdb::Value current = rates.value(devise); current.isNumber() && current.toDouble() == taux) co_return;
    rates.insert(devise, docdb::Value(taux));
    // The patch carries the whole map, with the other currencies' rates copied from the shop.
    const docdb::Map patch{{BK::tauxDevises, rates}};
    co_await shop.update(session, patch);
    // Comes after the awaited update: if that throws, the local copies are left as they were.
    LocalSession::applyLocalBoutiqueUpdate(store, shop, patch);
}

}  // namespace BoutiqueDevise
