#pragma once

#include "foundation/collections.h"
#include "foundation/search_terms.h"

#include <QString>

// The stored names of a customer in "clients", and of the copy an order embeds under "client".
namespace ClientKeys {
inline const QString& collection = Collections::clients;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
inline const QString telephoneDestinataire = QStringLiteral("telephone_destinataire");
inline const QString nomDestinataire = QStringLiteral("nom_destinataire");
inline const QString adresse = QStringLiteral("adresse");
inline const QString carteReduction = QStringLiteral("carte_reduction");
inline const QString soldeCompte = QStringLiteral("solde_compte");
inline const QString boutique = QStringLiteral("boutique");
// Set on the copy of a storefront order's customer.
inline const QString vitrine = QStringLiteral("vitrine");
// A storefront customer's choice: "livraison" (delivered) or a pick-up.
inline const QString modeRetrait = QStringLiteral("mode_retrait");
inline const QString& searchTerme = SearchTerms::searchTermeKey;
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace ClientKeys
