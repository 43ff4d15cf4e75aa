#pragma once

#include "roles/user_action.h"

#include <QString>

#include <initializer_list>

class SessionUserSource;

// The module's refusals: fixed French sentences, carried as the failure's text.
namespace ImmoErrors {

inline const QString permissionRefusee = QStringLiteral("Permission refusée.");
inline const QString referenceIndisponible =
    QStringLiteral("Impossible d'attribuer une référence : connexion au serveur requise.");
inline const QString referenceSansEntreprise =
    QStringLiteral("Impossible d'attribuer une référence : la boutique n'a pas d'entreprise.");
inline const QString bienAvecContratActif =
    QStringLiteral("Ce bien a un contrat de location actif. Résiliez-le avant de supprimer le bien.");
inline const QString enregistrementRefuse = QStringLiteral("L'enregistrement a été refusé. Réessayez.");

// Throws dorvik::Error with code and the sentence as its text.
[[noreturn]] void fail(const char* code, const QString& sentence, const QString& detail = {});
// "Permission refusée." (permission-denied) unless the signed-in user holds one of the actions.
void requireAny(const SessionUserSource& session, std::initializer_list<UserAction> actions);

}  // namespace ImmoErrors
