#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "stock/mouvement_write.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// The manual stock movement form without its widgets: quantities per sale unit counted in base
// units, the lot details of an entry, and the save of the lots, the stock and the journal entry
// in one batch through the movement writer. The request is {"articles", "type_mouvement", "boutique", "note"}.
class MouvementForm : public QObject {
    Q_OBJECT
public:
    static inline const QString& commitTag = MouvementWrite::commitTag;

    struct Hooks {
        // The keypad: the typed whole number, 0 when cancelled.
        std::function<QCoro::Task<qint64>(QString title)> keyPad;
        // The lot sheet for these products; true when it was closed as confirmed (it has set
        // their details with setLotInfo).
        std::function<QCoro::Task<bool>(std::vector<Produit> produits)> lotSheet;
        std::function<void(QString title, QString text)> errorToast = [](QString, QString) {};
        // The ledger's commit through the sources' write guard unless a test watches it.
        LedgerCommitter::Fake commitBatch;
        std::function<void()> closePage = [] {};
    };

    // One card: a sale unit of a product.
    struct Cell {
        Produit produit;
        docdb::Map item;
        QString key;  // product id and sale-unit id, or the unit's position when it has none
        qint64 unites = 1;
    };
    struct LotInfo {
        QString numeroLot;
        QString datePeremption;  // YYYY-MM-DD
    };

    // The right to record movements is asked of the sources' signed-in user at the save.
    MouvementForm(docdb::Map request, StockSources sources, Hooks hooks, QObject* parent = nullptr);

    const std::vector<Produit>& produits() const { return produits_; }
    const std::vector<Cell>& cells() const { return cells_; }
    const docdb::Map& boutique() const { return boutique_; }
    QString typeMouvement() const { return type_; }
    QString note() const { return note_; }
    bool isEntry() const;
    bool suivrePeremption() const { return suivrePeremption_; }
    bool needsLotInfo() const { return suivrePeremption_ && isEntry(); }
    bool tracksExpiry(const Produit& p) const;
    bool isSaving() const { return saving_; }

    qint64 quantity(int cell) const;
    qint64 produitTotal(const QString& produitId) const;
    qint64 totalUnits() const;
    int selectedProductsCount() const;
    bool hasSelection() const { return !quantities_.empty(); }

    // Plus and minus; an exit refused over the stock shows the toast and keeps the quantity.
    void plus(int cell);
    void minus(int cell);
    // The keypad's number becomes the unit's quantity; cancelling it clears the unit.
    QCoro::Task<void> typeQuantity(int cell);
    bool setQuantity(int cell, qint64 n);

    // Tracked products with a quantity and without an expiry date, in product order.
    std::vector<Produit> produitsNeedingLots() const;
    void setLotInfo(const QString& produitId, const QString& numeroLot, const QDate& datePeremption);
    std::optional<LotInfo> lotInfo(const QString& produitId) const;
    bool showsLotHint(int cell) const;
    // The lot number ("SANS-LOT" when blank), " · " and the date; none without an expiry date.
    std::optional<QString> lotHint(int cell) const;

    // The main button: the must-modify toast without a selection, else true (ask to confirm).
    bool canAskToSave();
    // After the confirmation: lot check, batch, commit. True when saved (the page closes).
    QCoro::Task<bool> save();
    docdb::Array buildLignes() const;
    // What the save hands the movement writer.
    MouvementDraft draft() const;

signals:
    void changed();

private:
    QCoro::Task<void> performSave(MouvementDraft draft);
    bool refusedExit(const Cell& cell, qint64 n);
    void put(const Cell& cell, qint64 n);

    StockSources sources_;
    Hooks hooks_;
    docdb::Map boutique_;
    QString type_;
    QString note_;
    bool suivrePeremption_ = false;
    std::vector<Produit> produits_;
    std::vector<Cell> cells_;
    std::vector<std::pair<QString, qint64>> quantities_;  // cell key → quantity ≥ 1, in change order
    std::map<QString, LotInfo> lots_;
    bool saving_ = false;
};
