/*
 * Holds the field names shared by the code that reads, writes and queries enterprise documents, so
 * that a name is spelled once.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>
#include <QStringList>

// The stored names of an enterprise document in "entreprises", in one place.
namespace EntrepriseKeys {
// A reference to the shared constant, so the collection's name has a single definition.
inline const QString& collection = Collections::entreprises;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString email = QStringLiteral("email");
inline const QString telephone = QStringLiteral("telephone");
inline const QString adresse = QStringLiteral("adresse");
inline const QString logo = QStringLiteral("logo");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString appLogo = QStringLiteral("app_logo");
inline const QString appColor = QStringLiteral("app_color");
inline const QString modeleBulletin = QStringLiteral("modele_bulletin");
inline const QString siteWeb = QStringLiteral("site_web");
// The six module names must stay above moduleSwitches, which copies them when it is initialised;
// one defined after it would not be ready yet.
inline const QString moduleRh = QStringLiteral("module_rh");
inline const QString moduleImmo = QStringLiteral("module_immo");
inline const QString moduleReseau = QStringLiteral("module_reseau");
inline const QString moduleVitrine = QStringLiteral("module_vitrine");
inline const QString moduleCamions = QStringLiteral("module_camions");
inline const QString moduleProductAi = QStringLiteral("module_product_ai");
// The modules' switches, turned on by the back end only.
inline const QStringList moduleSwitches = {moduleRh, moduleImmo, moduleReseau, moduleVitrine, moduleCamions, moduleProductAi};
// A switch like the modules', but not in moduleSwitches, so code that walks that list passes over
// it.
inline const QString modePreparation = QStringLiteral("mode_preparation");
// Filled when an enterprise is created; Entreprise neither reads it nor puts it into the embedded
// copies.
inline const QString searchTerme = QStringLiteral("search_terme");
}  // namespace EntrepriseKeys
