#pragma once

#include <QString>

#include <optional>

namespace platform {
class KeyValueStore;
}

// The device's memory of the last exchange rate per shop and currency, and of the last foreign
// currency used in a shop. Nothing of it leaves the device.
namespace FournisseurTauxStore {

// The stored rate when it reads as a number above 0; none otherwise. It is never compared with
// the shop's currency.
std::optional<double> lastTaux(const platform::KeyValueStore& store, const QString& boutiqueId, const QString& devise);
// A rate above 0 is stored as a real and its currency becomes the last one; else nothing.
void rememberTaux(platform::KeyValueStore& store, const QString& boutiqueId, const QString& devise, double taux);
// Nothing for an empty code.
void rememberDevise(platform::KeyValueStore& store, const QString& boutiqueId, const QString& devise);
std::optional<QString> lastDevise(const platform::KeyValueStore& store, const QString& boutiqueId);

}  // namespace FournisseurTauxStore
