#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The figures of a period's orders that the report sheets lay out. Computing them belongs to
// the dashboard's services; amounts are whole numbers in the shop's stored unit.

struct PriorDayPaymentStat {
    QString numeroCommande;  // empty when the order had none
    QString methode;
    qint64 montant = 0;
    std::optional<QDateTime> dateCommande;  // none when unreadable
};

struct SalesCategoryStat {
    QString nom;
    qint64 montant = 0;
    double quantite = 0;
    int lignesPrixGros = 0;
};

struct SalesArticleStat {
    QString nom;
    QString categorie;
    qint64 montant = 0;
    double quantite = 0;
    int lignesPrixGros = 0;
};

struct SalesClientStat {
    QString nom;
    QString telephone;
    qint64 montant = 0;
    int commandes = 0;
};

struct SalesAgentStat {
    QString nom;
    QString email;
    qint64 montant = 0;
    int commandes = 0;
};

struct SalesStatisticsResult {
    qint64 totalMontantPayer = 0;
    qint64 totalReduction = 0;
    qint64 totalCredit = 0;
    qint64 totalBenefice = 0;
    qint64 totalLignes = 0;          // every line amount
    qint64 totalLignesPrixGros = 0;  // the line amounts sold at the wholesale price
    int nombreCommandes = 0;
    int nombreCommandesEnGros = 0;
    std::vector<std::pair<QString, qint64>> parMethode;  // in the order methods were first met
    std::vector<PriorDayPaymentStat> paiementsAnterieurs;
    // Each highest first.
    std::vector<SalesCategoryStat> categories;
    std::vector<SalesArticleStat> articlesParMontant;
    std::vector<SalesArticleStat> articlesParQuantite;
    std::vector<SalesClientStat> clients;
    std::vector<SalesAgentStat> agents;
};

struct StockHistoryEntry {
    std::optional<QDateTime> date;
    QString numeroCommande;
    qint64 stock = 0;
    double quantite = 0;
    double stockApres = 0;
};

struct StockProduitHistory {
    QString nom;
    QString categorie;
    std::vector<StockHistoryEntry> entries;  // newest first, undated last
};

struct StockHistoryResult {
    std::vector<StockProduitHistory> produits;  // by name
};
