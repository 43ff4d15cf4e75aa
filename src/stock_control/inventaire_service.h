#pragma once

#include "catalogue/produit.h"
#include "ledger/ledger_batch.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock_control/inventaire.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The typed count's save and a stored count's deletion, each one ledger batch with the stock
// corrections. Saving needs creerInventaire, deleting supprimerInventaire; a refusal raises
// StockError (its text translated) before anything is read or written.
class InventaireService {
public:
    static inline const QString deleteTag = QStringLiteral("deleteInventaire");

    explicit InventaireService(StockControlSources sources, std::optional<LedgerCommitter> committer = std::nullopt);

    // The count field of a product without packagings, and of one of its packagings.
    static QString champ(const QString& produitId);
    static QString champ(const QString& produitId, const QString& conditionnementNom);

    // One line per product in order: each packaging counted 1 or more adds its count times its
    // base units (Panier::unitesParConditionnement when it has a "unite_base", else 1) and
    // appears in "conditionnements"; a product without packagings counts its own field. What
    // cannot be read counts 0; previous is the location's quantity (absent: 0). Each line's
    // product is what is read back of it (InventaireLignes::produit), not its whole map.
    static docdb::Array lignesFromChamps(const std::vector<Produit>& produits, const QuantiteMap& previous,
                                         const QHash<QString, QString>& champs);
    // A shop map as an inventory embeds it: the embedded form less its credentials.
    static docdb::Map embeddedShop(const Boutique& shop);

    // Reads the location's quantities, builds the lines and saves the count with its
    // corrections. Fails "Aucune ligne d'inventaire" without a product.
    QCoro::Task<void> save(Boutique shop, EmplacementStock emplacement, std::optional<QString> note,
                           std::vector<Produit> produits, QHash<QString, QString> champs) const;
    // The count with every line, those of its further documents read offline-safely (a count
    // that holds them all is handed back as it is); fails "stock_batch_failed" when one is gone.
    static QCoro::Task<Inventaire> withAllLines(docdb::Database db, WriteGuardService& guard, Inventaire inventaire);
    // Reverses the stored corrections at the count's location and deletes it, once: a count
    // already gone (another device, a second tap) is left alone.
    QCoro::Task<void> remove(Inventaire inventaire) const;

private:
    StockControlSources s_;
    LedgerCommitter committer_;
};
