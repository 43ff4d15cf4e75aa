#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock/entrepot.h"
#include "stock_control/inventaire_form_submission.h"
#include "stock_control/inventaire_presentation.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The typed count's two sheets without widgets. First: the place (the shop floor, or one of
// the shop's warehouses), the products to count and a note; "next" refuses without a product or
// a warehouse. Second: one count field per product, or one per packaging, each starting at "0";
// the fields are all the save reads. Each opening starts from empty choices.
class InventaireFormState : public QObject {
    Q_OBJECT
public:
    enum class Mode { rayon, entrepot };
    // A refusal of "next": its translated title and message.
    struct Refusal {
        QString title;
        QString message;
    };
    // One count field of the second sheet.
    struct Champ {
        QString key;          // InventaireService::champ
        QString label;        // "Carton (12 × Unité)", "Unité (unité)"; empty for a lone field
        QString keypadTitle;  // "Quantité pour Riz", "Quantité en Carton"
    };

    InventaireFormState(StockControlSources sources, Boutique shop, QObject* parent = nullptr);
    ~InventaireFormState() override;

    const Boutique& shop() const { return shop_; }

    // ---- First sheet ----
    // The shop's usable warehouses; none offers only the shop floor (also when the read fails).
    QCoro::Task<void> loadEntrepots();
    const std::vector<Entrepot>& entrepots() const { return entrepots_; }
    bool offersEntrepot() const { return !entrepots_.empty(); }
    Mode mode() const { return mode_; }
    // The shop floor forgets the chosen warehouse.
    void chooseRayon();
    void chooseEntrepotMode();
    const std::optional<QString>& entrepotId() const { return entrepotId_; }
    void chooseEntrepot(const QString& id);
    // Where the picker reads quantities: the chosen warehouse, else the shop floor.
    EmplacementStock pickerLocation() const;
    const std::vector<Produit>& produits() const { return produits_; }
    void setProduits(std::vector<Produit> produits);
    const std::optional<QString>& note() const { return note_; }
    void setNote(const QString& text);
    // A refusal keeps every choice; else the second sheet's place and fields are set.
    std::optional<Refusal> next();

    // ---- Second sheet ----
    bool onQuantities() const { return emplacement_.has_value(); }
    const std::optional<EmplacementStock>& emplacement() const { return emplacement_; }
    // The product's fields, in its packagings' stored order (one without a label without any).
    static std::vector<Champ> champsOf(const Produit& produit);
    const QHash<QString, QString>& champs() const { return champs_; }
    QString champ(const QString& key) const { return champs_.value(key, QStringLiteral("0")); }
    void setChamp(const QString& key, const QString& text);
    // The keypad's answer (0 when it was closed without one).
    void setChamp(const QString& key, qint64 count) { setChamp(key, QString::number(count)); }
    // "Stock actuel": what the counted place holds now, followed from the second sheet's
    // opening, so that another till's sale during the count shows; none until the place answers.
    std::optional<qint64> stockActuel(const QString& produitId) const;
    // "Stock actuel" in red below 1.
    static bool stockLow(qint64 stock) { return stock < 1; }
    InventaireFormSubmission submission() const;
    // What the fields count against the "Stock actuel" shown, as the saved count states it.
    InventairePresentation::Ecart ecart(const Produit& produit) const;
    InventairePresentation::Ecart ecartTotal() const;

signals:
    void changed();
    void entrepotsLoaded();
    void stocksChanged();

private:
    StockControlSources sources_;
    Boutique shop_;
    std::vector<Entrepot> entrepots_;
    Mode mode_ = Mode::rayon;
    std::optional<QString> entrepotId_;
    std::vector<Produit> produits_;
    std::optional<QString> note_;
    std::optional<EmplacementStock> emplacement_;
    QHash<QString, QString> champs_;
    void followStocks();
    void stopFollowing();
    std::vector<docdb::ListenerRegistration> followers_;
    QHash<QString, qint64> stocks_;
};
