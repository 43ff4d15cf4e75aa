#pragma once

#include "docdb/value.h"
#include "orders/commande_keys.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace docdb {
class Database;
class DocumentReference;
class Query;
}  // namespace docdb
namespace platform {
class Clock;
}  // namespace platform

class SessionUserSource;
class WriteGuardService;
struct OrderFilters;

// A sales order of "commandes": a till sale, a pro-forma, an open restaurant order, a free
// invoice, a customer-account credit order or an online order. Amounts are whole numbers in
// the shop currency's stored unit.
class Commande {
public:
    QString id;
    qint64 ordre = 0;
    QString numeroCommande;
    qint64 montantTotal = 0;
    qint64 montantPayer = 0;
    qint64 reduction = 0;
    qint64 credit = 0;
    qint64 pourboire = 0;
    qint64 montantRembourseSavStored = 0;
    QDateTime dateCommande;
    qint64 dateOnly = 0;
    docdb::Array lignes;
    docdb::Array paiements;
    QStringList methodes;
    std::optional<docdb::Map> client;
    docdb::Map caissier;
    docdb::Map boutiqueMap;  // the shop copy as stored
    std::optional<docdb::Map> table;
    std::optional<docdb::Map> serveur;
    bool proFormat = false;
    bool restaurant = false;
    QStringList produitIds;  // "produits"
    qint64 montantTva = 0;
    qint64 montantTtc = 0;
    qint64 montantHt = 0;
    bool freeForm = false;
    // "immobilier" for a rent invoice, paid and settled from its lease, never at the till.
    QString origine;
    bool rappel = true;
    docdb::Value dateRappel;  // timestamp or null
    std::optional<QString> paysProvenance;
    std::optional<QString> paysDestination;
    std::optional<QString> referenceSuivi;
    std::optional<QString> statutExpedition;
    std::optional<QString> smsExpeditionStatut;
    std::optional<QString> statutPressing;
    std::optional<QString> smsPressingStatut;
    docdb::Value dateRecuperationPrevue;  // timestamp or null
    std::optional<QString> statutFulfillment;
    std::optional<QString> smsFulfillmentStatut;
    std::optional<QString> storefrontTrackingToken;
    std::optional<QString> storefrontTrackingUrl;
    std::optional<QString> storefrontTrackingShortUrl;
    std::optional<QString> paymentStatus;
    bool vitrine = false;
    QString source;
    std::optional<double> poidsTotalKg;
    bool status = false;
    std::optional<QString> reductionSource;
    QStringList searchTerme;
    bool commandeEnGros = false;
    qint64 economieGros = 0;
    bool suivreLivraison = false;
    docdb::Value dateLivraison;  // timestamp or null
    std::optional<QString> livreurId;
    std::optional<QString> livreurNom;
    std::optional<QString> livreurTelephone;
    bool livraisonEnAttenteLivreur = false;
    bool trashed = false;
    // Read only.
    bool affecterStock = true;
    std::shared_ptr<const Commande> historique;  // the order before its last edit
    // The shop built from the copy: the profit rules use it, never the live shop.
    Boutique boutique;

    // Amounts and booleans never fail; a present value of the wrong kind for "ordre", the
    // texts, the maps, the lists, the dates or "poids_total_kg" throws records::RecordError.
    // Without "date_commande" the order reads clock's now, and map gains it.
    static Commande fromJson(const QString& id, docdb::Map& map, const platform::Clock& clock);
    bool isImmobilier() const;
    static Commande fromJson(const QString& id, const docdb::Map& map, const platform::Clock& clock);
    // The 57 keys in their stored order; "source" only when set, the "livreur_" keys only
    // when set; never "affecter_stock" nor "historique".
    docdb::Map toJson() const;

    // null 0; integers as they are; other numbers truncated; texts trimmed and parsed as an
    // integer, else as a real rounded half away from zero; anything else 0.
    static qint64 parseMoneyField(const docdb::Value& value);

    // The lines' amounts; the TTC is what is due: the net HT (the lines less every discount the
    // checkout took off) plus the VAT, which the checkout computed on that net.
    qint64 calculateTotalHT() const;
    qint64 calculateNetHT() const;
    qint64 calculateTotalTTC() const;
    // One line's amount: its unit price (wholesale when asked) × its quantity; 0 without a
    // product id.
    static qint64 calculMontantLigne(const docdb::Map& line, bool wholesale);
    // The same from the line's fields already found (each nullptr when absent).
    static qint64 calculMontantLigne(const docdb::Value* produit, const docdb::Value* conditionnement,
                                     const docdb::Value* quantite, bool wholesale);

    qint64 montantRembourseSav() const;
    qint64 montantPayeNet() const;
    qint64 montantTtcNet() const;
    // The same with the lines' total (calculateTotalHT) already summed by the caller.
    qint64 montantTtcNet(qint64 totalHt) const;
    // The lines' amount less what after-sales refunds gave back, as montantTtcNet takes it off.
    qint64 montantHtNet() const;
    // Per line, the units its product's refund entries gave back ("produit_id", else "produit_nom"
    // of the entry), each line taking up to its quantity in order: exchanges and credit notes
    // leave the sale as it was, refunds undo it.
    std::vector<qint64> unitesRembourseesParLigne() const;
    // The discount the checkout took off the amount to pay ("remise", "coupon", "bon_achat"), and the
    // one already inside the line prices ("prix_modifie"); 0 for the other kind and below 1.
    qint64 reductionDeduite() const;
    qint64 reductionDansLesPrix() const;
    bool hasRetourDefectueux() const;
    // "2 x Riz, 1 x Huile", each less its refunded units
    QString produits() const;
    QString clientName() const;

    // Profit of a line: quantity × (sale price − purchase price of the line's packaging).
    qint64 getLigneBenefice(const docdb::Map& line, const Boutique* boutique,
                            std::optional<bool> commandeEnGros = std::nullopt) const;
    // The lines' profits, each on the units its refunds left.
    qint64 getBenefice(const Boutique* boutique) const;
    qint64 getMargeCaissier(const Boutique* boutique) const;

    // {"benefice", "marge_caissier"} of a stored map; without a shop, the map's copy, which
    // must carry an "id" (else a dorvik::Error "invalid-argument").
    // The clock dates a map without "date_commande", as fromJson does.
    static docdb::Map computeDenormalizedStats(const docdb::Map& data, const platform::Clock& clock,
                                               const Boutique* boutique = nullptr);
    static void enrichDataWithDenormalizedStats(docdb::Map& data, const platform::Clock& clock,
                                                const Boutique* boutique = nullptr);
    static docdb::Map patchWithDenormalizedStats(const docdb::Map& stored, const docdb::Map& patch,
                                                 const platform::Clock& clock, const Boutique* boutique = nullptr);
    static bool isVitrineData(const docdb::Map& data);
    static bool isCurrencyArchived(const docdb::Map& data);

    // ---- Data operations (commande_data.cpp) ----
    // Completes the map (user, search terms, trashed, profit) and adds it; returns at once.
    // Throws dorvik::Error "invalid-argument" when the map has no shop copy with an "id".
    // The user is the session's, when someone is signed in.
    static docdb::DocumentReference create(docdb::Database db, WriteGuardService& guard, const SessionUserSource& session,
                                           const platform::Clock& clock, docdb::Map map);
    // A change of the order as the ledger writes it (the record in memory is not changed): fresh
    // profit figures, and a storefront order without a cashier gets the writing user (when
    // signed in) as one.
    docdb::Map updatePatch(const platform::Clock& clock, const std::optional<Utilisateur>& writer, docdb::Map patch) const;
    static QCoro::Task<std::optional<Commande>> find(docdb::Database db, const platform::Clock& clock, QString id);
    // Orders of earlier builds may share a number: among them the one with id when given, else
    // the latest.
    static QCoro::Task<std::optional<Commande>> getByCommandNumber(docdb::Database db, const platform::Clock& clock,
                                                                   Boutique boutique, QString numero, QString id = {});
    // The day's orders of that cashier; none without one.
    static QCoro::Task<QList<Commande>> getByCaissier(docdb::Database db, const platform::Clock& clock,
                                                      std::optional<Utilisateur> caissier, Boutique boutique, QDate date);
    static docdb::Query getTrashed(docdb::Database db, const Boutique& boutique, bool proFormat,
                                   const std::optional<std::pair<QDate, QDate>>& dateRange, const QString& terme);
    // The order list: shop, pro-forma kind, untrashed, one server filter, the day range
    // unless the filter spans all days, newest first.
    static docdb::Query get(docdb::Database db, const Boutique& boutique,
                            const std::optional<std::pair<QDate, QDate>>& dateRange, bool proFormat,
                            const OrderFilters& filters, bool includeOpenRestaurantOrders = false);
    // True when user (none: nobody signed in) may still change the order at now.
    // Throws dorvik::Error "invalid-argument" when the shop copy has no "id".
    bool canDeleteOrEdit(const QDateTime& now, const std::optional<Utilisateur>& user, const RolePermissions& roles) const;
    // The net amount of the first line of the product: see repartirRemiseParLigne.
    qint64 repartirRemise(const QString& produitId) const;
    // Each line of "lignes" in its order: its amount less its share of "reduction" (in
    // proportion to the lines' amounts, rounded to the nearest; none when they sum below 1).
    // A line that is no map counts 0.
    std::vector<qint64> repartirRemiseParLigne() const;
    static void preserveStorefrontFields(const docdb::Map& stored, docdb::Map& replacement);
};
