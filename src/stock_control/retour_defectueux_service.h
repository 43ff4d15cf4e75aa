#pragma once

#include "cash/cash_device.h"
#include "customers/compte_client_service.h"
#include "orders/commande.h"
#include "orders/retour_defectueux.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class SaleWrite;

// One product of an order as the return sheet offers it: its first line (priced from), and
// what was sold and already returned over all its lines.
struct RetourLigneDisponible {
    docdb::Map ligne;  // the first line, its "produit" copied
    QString produitId;
    QString produitNom;
    qint64 quantiteVendue = 0;
    qint64 quantiteRetournee = 0;  // the larger of the lines' counters and the returns' documents
    bool suivreStock = false;
    qint64 stock = 0;  // the product's stock as the order copied it

    qint64 restante() const { return quantiteVendue - quantiteRetournee; }
    bool peutRetourner() const { return restante() > 0; }
};

// Defective returns on a sales order: what can still be returned, its value, and the return
// recorded with every effect (the order's counters and refund, the after-sales and
// replacement stock, the cash paid out, the credit note's deposit) in the sale writer's one
// batch. Refusals are StockError with one of RetourDefectueuxErrors, nothing written.
class RetourDefectueuxService {
public:
    static inline const QString tag = QStringLiteral("retourDefectueux.creer");

    // comptes receives the credit notes' deposits; till answers for the cash session.
    RetourDefectueuxService(StockControlSources sources, const SaleWrite& writer, CashDevice till, CompteClientService comptes);

    // Every product of the order with a valid line, in the order first met, those with nothing
    // left included; the returns' documents that cannot be read count none.
    QCoro::Task<std::vector<RetourLigneDisponible>> lignesDisponibles(Commande commande) const;
    // Product id to quantity returned by the order's documents, refused ones left out; empty
    // on any failure, never throws.
    QCoro::Task<QHash<QString, qint64>> quantitesDejaRetournees(QString commandeId) const;
    // The gross value of returning quantite of the line (no discount, coupon or VAT).
    static qint64 montantPour(const Commande& commande, const docdb::Map& ligne, qint64 quantite);
    // "RET-<order number>-<quantity>-" and the id's first four characters in upper case.
    static QString numero(const QString& numeroCommande, qint64 quantite, const QString& retourId);

    // Needs creerRetourDefectueux (checked before any read). The quantity is checked against
    // the order and its returns read again just before the write, a refund against this till's
    // open session of the order's shop today, an exchange of a tracked product against its
    // current stock (the order's copy when it cannot be read).
    QCoro::Task<RetourDefectueux> creer(Commande commande, QString commentaire, CompensationRetourDefectueux compensation,
                                        RetourLigneDisponible ligne, MotifRetourDefectueux motif, qint64 quantite) const;

    // The shop's returns of whole days for the returns page, newest first, of one compensation
    // when given. Throws the read's error.
    docdb::Query queryRapport(const QString& boutiqueId, const QDateTime& premierJour, const QDateTime& dernierJour) const;
    QCoro::Task<std::vector<RetourDefectueux>> lireRapport(QString boutiqueId, QDateTime premierJour, QDateTime dernierJour,
                                                           std::optional<CompensationRetourDefectueux> compensation) const;

private:
    QCoro::Task<qint64> stockDisponible(RetourLigneDisponible ligne) const;

    StockControlSources s_;
    const SaleWrite& writer_;
    CashDevice till_;
    CompteClientService comptes_;
};
