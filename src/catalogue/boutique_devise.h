#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Boutique;
struct SessionServices;
namespace platform {
class KeyValueStore;
}

// Amounts of a shop shown in another currency (supplier payments made abroad). A rate is how
// many units of the shop's currency one unit of the other is worth.
namespace BoutiqueDevise {

// 1 for the shop's currency; else the rate remembered on this device; else the shop's
// "taux_devises" entry above 0; else, for a shop in GNF, "taux_us" (USD) or "taux_euro" (EUR)
// above 0; else none.
std::optional<double> tauxPourDevise(const platform::KeyValueStore& store, const Boutique& shop, const QString& devise);
// The stored amount in that currency's stored form; none without a rate above 0.
std::optional<qint64> convertVersAffichage(const platform::KeyValueStore& store, const Boutique& shop, qint64 montant, const QString& devise);
// The money text in that currency, or in the shop's when there is no rate.
QString formatMontantAffichage(const platform::KeyValueStore& store, const Boutique& shop, qint64 montant, const QString& devise);
bool peutAfficherEnDevise(const platform::KeyValueStore& store, const Boutique& shop, const QString& devise);
// Remembers a typed rate on the device and, unless the shop already stores it, in the shop's
// "taux_devises" (offline-safe; the local shop copies follow). Nothing for the shop's own
// currency or a rate not above 0.
QCoro::Task<void> setTauxDevise(const SessionServices& session, Boutique shop, QString devise, double taux);

}  // namespace BoutiqueDevise
