#pragma once

#include "docdb/database.h"
#include "session/entreprise_keys.h"
#include "session/site_web_entreprise.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class WriteGuardService;
struct SessionServices;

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

    // A stored "modele_bulletin": an integer kept, anything else read through its text form as a
    // whole number, none otherwise (the shops' embedded copies are read the same way).
    static std::optional<qint64> readModeleBulletin(const docdb::Value& v);

    static docdb::DocumentReference find(const docdb::Database& db, const QString& id);
    // "showDeliveryStatusOnDocuments" of the enterprise's document: off when absent or when the
    // document cannot be read, since a missing status line must never stop a document.
    static QCoro::Task<bool> showsDeliveryStatusOnDocuments(docdb::Database db, WriteGuardService& guard,
                                                            QString entrepriseId);
    // The same switch in an enterprise's document already read (off when it does not exist).
    static bool showsDeliveryStatusOnDocuments(const docdb::DocumentSnapshot& entreprise);
    // Writes "search_terme" (the search terms of "nom") into the caller's map, then adds it.
    static QCoro::Task<docdb::DocumentReference> create(docdb::Database db, WriteGuardService& guard, docdb::Map& map);
    // Makes sure the shops' copies follow, then updates the document; never waits for the
    // network. The session's services outlive its listeners.
    QCoro::Task<void> update(const SessionServices& session, docdb::Map patch) const;
    // Starts the follower that copies this enterprise into its shops (one per enterprise).
    void onUpdate(const SessionServices& session) const;
};
