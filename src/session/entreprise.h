#pragma once

#include "docdb/database.h"
#include "session/site_web_boutique.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace EntrepriseKeys {
inline const QString collection = QStringLiteral("entreprises");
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
inline const QString moduleRh = QStringLiteral("module_rh");
inline const QString moduleImmo = QStringLiteral("module_immo");
inline const QString moduleReseau = QStringLiteral("module_reseau");
inline const QString moduleVitrine = QStringLiteral("module_vitrine");
inline const QString moduleCamions = QStringLiteral("module_camions");
inline const QString moduleProductAi = QStringLiteral("module_product_ai");
// The modules' switches, turned on by the back end only.
inline const QStringList moduleSwitches = {moduleRh, moduleImmo, moduleReseau, moduleVitrine, moduleCamions, moduleProductAi};
inline const QString modePreparation = QStringLiteral("mode_preparation");
inline const QString searchTerme = QStringLiteral("search_terme");
}  // namespace EntrepriseKeys

// The business that owns shops and users. Users and shops embed toJson() copies of it.
class Entreprise {
public:
    QString id;
    QString nom;
    std::optional<QString> email;
    std::optional<QString> telephone;
    std::optional<QString> adresse;
    std::optional<QString> logo;
    std::optional<QString> entreprise;
    std::optional<QString> appColor;  // read, never written back
    std::optional<qint64> modeleBulletin;
    SiteWebEntreprise siteWeb = SiteWebEntreprise::fromJson(std::nullopt);
    bool moduleRh = false;
    bool moduleImmo = false;
    bool moduleReseau = false;
    bool moduleVitrine = false;
    bool moduleCamions = false;
    bool moduleProductAi = false;
    bool modePreparation = false;

    // Throws records::RecordError on a missing "nom" or a field of the wrong kind.
    static Entreprise fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;

    static docdb::DocumentReference find(const QString& id);
    // "showDeliveryStatusOnDocuments" of the enterprise's document: off when absent or when the
    // document cannot be read, since a missing status line must never stop a document.
    static QCoro::Task<bool> showsDeliveryStatusOnDocuments(QString entrepriseId);
    // The same switch in an enterprise's document already read (off when it does not exist).
    static bool showsDeliveryStatusOnDocuments(const docdb::DocumentSnapshot& entreprise);
    // Writes "search_terme" (the search terms of "nom") into the caller's map, then adds it.
    static QCoro::Task<docdb::DocumentReference> create(docdb::Map& map);
    // Makes sure the shops' copies follow, then updates the document; never waits for the
    // network.
    QCoro::Task<void> update(docdb::Map patch) const;
    // Starts the follower that copies this enterprise into its shops (one per enterprise).
    void onUpdate() const;
};
