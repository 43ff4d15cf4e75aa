#pragma once

#include "docdb/database.h"
#include "suppliers/bon_commande.h"
#include "suppliers/livraison_fournisseur.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the supplier detail screen lists of one supplier's documents: its deliveries not
// deleted with its received purchase orders, the payments gathered across them, their receipt
// files and the lines of its deletion trail, each worked out from the stored documents.
namespace FournisseurDetailDocuments {

// One card of the deliveries tab: a delivery or a received purchase order, never both.
struct DocumentLivraison {
    std::optional<LivraisonFournisseur> livraison;
    std::optional<BonCommande> bonCommande;
    QDateTime date;  // the document's "date"

    QString id() const;
    QString numero() const;
    qint64 total() const;
    qint64 montantPaye() const;
    qint64 montantRestant() const;
    bool aPayer() const { return montantRestant() > 0; }
    // What the card's header shows: the reception's date for an order that has one.
    QDateTime dateAffichee() const;
};

// One receipt file of a delivery, as the receipts tab and the delivery card show it.
struct RecuItem {
    QString nom;
    QString url;
    QString livraisonNumero;
    QString livraisonId;
    QString cle;  // the entry's "id", else its "url": what its deletion finds it by
    QDateTime date;  // the entry's, else its delivery's
};

// The keys a gathered payment entry adds to its stored map.
namespace PaiementCles {
inline const QString paiementKey = QStringLiteral("paiement_key");
inline const QString documentId = QStringLiteral("document_id");
inline const QString documentType = QStringLiteral("document_type");
inline const QString documentNumero = QStringLiteral("document_numero");
}  // namespace PaiementCles

// The payment state a card shows; impaye paints it orange.
struct PaiementBadge {
    QString texte;
    bool impaye = false;
};
PaiementBadge badge(qint64 montantPaye, qint64 montantRestant);

// The deliveries not deleted and the orders as read (the query asks "recu"), newest first. A
// document that cannot be read is left out and logged, so one bad record does not hide the rest.
std::vector<DocumentLivraison> documents(const std::vector<docdb::DocumentSnapshot>& livraisons,
                                         const std::vector<docdb::DocumentSnapshot>& bons);
// Every payment entry not deleted of the deliveries, then of the orders, each a copy of its
// stored map with the four PaiementCles; newest first, an entry without a date counting as now.
std::vector<docdb::Map> paiements(const std::vector<DocumentLivraison>& documents, const QDateTime& now);
// The entry's date, or now when it has none.
QDateTime datePaiement(const docdb::Map& entry, const QDateTime& now);
// The active receipt entries of the deliveries, newest first.
std::vector<RecuItem> recus(const std::vector<DocumentLivraison>& documents);
// The active receipt entries of one delivery, in stored order.
std::vector<RecuItem> recusDe(const LivraisonFournisseur& livraison);

// The receipt gone from both lists: from the receipts, every item of its delivery and key; in
// its delivery's card, every entry of that key marked "supprime".
void retirerRecu(std::vector<RecuItem>& recus, std::vector<DocumentLivraison>& documents, const RecuItem& item);

// The desktop receipts' grid: 3 columns in a window wider than 1400, else 2.
inline int colonnesRecus(int windowWidth) { return windowWidth > 1400 ? 3 : 2; }

// A trace's title: the known deletions by their text, any other action as stored.
QString traceActionLabel(const QString& action);
// A trace's second line: its document's number, " • " and its date (now when it has none).
QString traceDetail(const docdb::Map& trace, const QDateTime& now);
// Who deleted, when the trace names him.
std::optional<QString> traceAuteur(const docdb::Map& trace);

}  // namespace FournisseurDetailDocuments
