#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "orders/commande_brouillon_keys.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace docdb {
class Database;
class DocumentReference;
class Query;
}  // namespace docdb
namespace platform {
class Clock;
}
class SessionUserSource;
class WriteGuardService;

// A cart saved from the checkout to be resumed later, in "commandes_brouillon". It stays
// "brouillon" until the sale resumed from it is done, then becomes "finalisee" with a copy of
// that order.
class CommandeBrouillon {
public:
    QString id;
    QString numeroCommande;
    qint64 montantTotal = 0;
    qint64 reduction = 0;
    QDateTime dateCreation;
    qint64 dateOnly = 0;
    docdb::Array lignes;
    std::optional<docdb::Map> client;
    docdb::Map caissier;
    docdb::Map boutiqueMap;
    Boutique boutique;
    std::optional<docdb::Map> table;
    std::optional<docdb::Map> serveur;
    std::optional<docdb::Array> terme;
    qint64 totalTva = 0;
    qint64 totalTtc = 0;
    qint64 totalHt = 0;
    qint64 creditCadeauUtilise = 0;
    QString reductionSource;
    bool commandeEnGros = false;
    qint64 economieGros = 0;
    bool suivreLivraison = false;
    docdb::Value dateLivraison;  // timestamp or null
    QString note;
    QString statut = CommandeBrouillonKeys::brouillon;
    docdb::Array keys;
    bool restaurant = false;
    docdb::Array paiements;
    std::shared_ptr<const Commande> commande;

    // Values as stored: a present value of another kind, or no "boutique" map, throws
    // records::RecordError. The totals fall back to "montant_ht", "montant_tva" and
    // "montant_ttc", which are what the checkout stores.
    static CommandeBrouillon fromJson(const QString& id, const docdb::Map& map, const platform::Clock& clock);
    docdb::Map toJson() const;
    bool isFinalisee() const { return statut == CommandeBrouillonKeys::finalisee; }

    qint64 calculateTotalHT() const;
    // The stored VAT plus the lines, less the discount the checkout took off (its own, a coupon or a voucher).
    qint64 calculateTotalTTC() const;
    // The VAT the checkout computed and stored.
    qint64 calculateTotalTVA() const { return totalTva; }

    // Completes the map (the session's user as creator, creation time and day, status, search
    // terms) and adds it; returns at once.
    static docdb::DocumentReference create(docdb::Database db, WriteGuardService& guard, const SessionUserSource& session,
                                           const platform::Clock& clock, docdb::Map map);
    QCoro::Task<void> update(docdb::Database db, WriteGuardService& guard, docdb::Map map) const;
    QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard) const;
    static QCoro::Task<void> finaliser(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                       Commande commande, QString brouillonId);
    // "BR" and the clock's milliseconds without their first 8 digits: not unique, never a key.
    static QString generateNumeroCommande(const platform::Clock& clock);
    // A shop's drafts, newest first: a "Commerciale" signed in sees only their own; the search
    // text is folded like the stored terms; the days apply only when both are given.
    static docdb::Query getBrouillonsUtilisateur(docdb::Database db, const SessionUserSource& session,
                                                 const QString& boutiqueId, const std::optional<QDate>& endDay,
                                                 const std::optional<QDate>& startDay, const QString& search,
                                                 const QString& userId);
};
