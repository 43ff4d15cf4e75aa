#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "session/boutique.h"
#include "stock_control/stock_control_sources.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QueryListModel;

// The transfer wizard of a source shop: the destination among the other shops of its
// enterprise, the products of the source with a quantity each, a note, then one pending
// transfer. Its texts are the wizard's fixed French ones.
class TransfertCreateWizardState : public QObject {
    Q_OBJECT
public:
    enum Step { boutiqueStep = 0, produitsStep = 1, finalisationStep = 2 };
    // The answer to an add, an edit or the creation: an empty error is success.
    struct Outcome {
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    enum class Toggle { removed, askQuantity, full };

    static inline const QString invalidQuantity = QStringLiteral("Quantité invalide");
    static inline const QString tooManyProducts = QStringLiteral("Un transfert compte au plus 80 produits.");
    static inline const QString noOtherShop = QStringLiteral("Aucune autre boutique dans cette entreprise.");
    static inline const QString creationFailed = QStringLiteral("Erreur lors de la création du transfert: ");

    // Starts reading the shops and the categories once; neither is read again.
    TransfertCreateWizardState(StockControlSources sources, Boutique source, QObject* parent = nullptr);
    ~TransfertCreateWizardState() override;

    const Boutique& source() const { return source_; }

    // ---- Steps
    int step() const { return step_; }
    bool canProceedFromStep(int step) const;
    // The main button: the current step's condition, and not while creating.
    bool canProceed() const { return canProceedFromStep(step_) && !busy_; }
    // Forward only when the step's condition holds; back never clears anything.
    void nextStep();
    void previousStep();
    // "Étape 1: Boutique de destination" and the others.
    static QString stepName(int step);

    // ---- Destination
    // The enterprise's shops but the source, in the order read; empty until they are in.
    const std::vector<Boutique>& shops() const { return shops_; }
    bool shopsLoaded() const { return shopsLoaded_; }
    // The read's failure, or the enterprise without another shop; empty while loading or
    // when there are shops to choose.
    QString shopsMessage() const;
    const std::optional<Boutique>& destination() const { return destination_; }
    void chooseDestination(const QString& boutiqueId);

    // ---- Products
    const std::vector<Categorie>& categories() const { return categories_; }
    const std::optional<QString>& categoryFilter() const { return categorie_; }
    // None, or an id not among the categories: every category.
    void setCategoryFilter(const std::optional<QString>& categorieId);
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    // The source's products narrowed by the search and the category, those in stock only.
    QueryListModel* produits() const { return produits_.get(); }
    // The product a row shows, read as its record; none for a row that is not readable.
    std::optional<Produit> produitAt(int row) const;

    // ---- Lines, in the order chosen: {"id", "produit", "quantite"}
    const docdb::Array& lignes() const { return lignes_; }
    int lineCount() const { return int(lignes_.size()); }
    // The quantity of the product's line, none when it is not chosen.
    std::optional<qint64> quantityOf(const QString& produitId) const;
    // "3 sélectionnés".
    QString countText() const;
    // A chosen product's line goes at once; another asks its quantity, unless the transfer is full.
    Toggle toggle(const Produit& produit);
    // The field's text as a quantity: a whole number as written, 1 for anything else.
    static qint64 parseQuantity(const QString& text);
    // A new line of this quantity, from 1 to the product's stock now.
    Outcome addLine(const Produit& produit, const QString& quantityText);
    // The line's quantity again, bounded by the product's stock now; its copy stays.
    Outcome editLine(const Produit& produit, const QString& quantityText);
    void removeLine(const QString& produitId);

    // ---- Finalisation
    const QString& note() const { return note_; }
    void setNote(const QString& note);
    bool busy() const { return busy_; }
    // Stores the transfer pending (never waiting for the network); the error's text on failure,
    // the wizard's data kept.
    Outcome create();

signals:
    void changed();
    void linesChanged();
    // The new transfer was started.
    void created(const QString& transfertId);

private:
    docdb::Query produitsQuery() const;
    int indexOf(const QString& produitId) const;
    Outcome checkQuantity(const Produit& produit, qint64 quantite) const;

    StockControlSources s_;
    Boutique source_;
    int step_ = boutiqueStep;
    std::vector<Boutique> shops_;
    bool shopsLoaded_ = false;
    QString loadError_;
    std::optional<Boutique> destination_;
    std::vector<Categorie> categories_;
    std::optional<QString> categorie_;
    QString search_;
    QString note_;
    bool busy_ = false;
    docdb::Array lignes_;
    std::unique_ptr<QueryListModel> produits_;
};
