#pragma once

#include <QString>

// The stored names of a movement on a customer's account, in one place.
namespace MouvementCompteClientKeys {
inline const QString type = QStringLiteral("type");
inline const QString montant = QStringLiteral("montant");
inline const QString soldeApres = QStringLiteral("solde_apres");
inline const QString client = QStringLiteral("client");
// The customer's name as older writers kept it, beside no "client" copy.
inline const QString clientNom = QStringLiteral("client_nom");
inline const QString date = QStringLiteral("date");
inline const QString note = QStringLiteral("note");
inline const QString utilisateur = QStringLiteral("utilisateur");
}  // namespace MouvementCompteClientKeys
