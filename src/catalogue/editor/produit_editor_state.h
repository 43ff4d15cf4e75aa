#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/editor/editor_ports.h"
#include "catalogue/editor/produit_editor_barcodes.h"
#include "catalogue/editor/produit_editor_categories.h"
#include "catalogue/editor/produit_editor_picture.h"
#include "catalogue/editor/editor_rules.h"
#include "catalogue/produit.h"
#include "catalogue/produit_detail_args.h"
#include "catalogue/produit_digital_section_state.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "session/boutique.h"
#include "stock/mouvement_write.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class KeyValueStore;
}

class Navigator;

// The product editor without widgets: the fields and switches, what the shop's kind shows, and
// the save (create, duplicate merge, patch). The category chooser, the barcodes and the picture
// are parts of their own, whose changes it relays. Text fields are kept as typed; the number
// fields keep digits only.
class ProduitEditorState : public QObject {
    Q_OBJECT
public:
    // Text fields by stored name.
    static inline const QString& nom = ProduitKeys::nom;
    static inline const QString& description = ProduitKeys::description;
    static inline const QString& prixVente = ProduitKeys::prixVente;
    static inline const QString& prixAchat = ProduitKeys::prixAchat;
    static inline const QString& prixGros = ProduitKeys::prixGros;
    static inline const QString& seuilGros = ProduitKeys::seuilGros;
    static inline const QString& stock = ProduitKeys::stock;
    static inline const QString& seuilCritique = ProduitKeys::seuilCritique;
    static inline const QString& roleCadeau = ProduitKeys::roleCadeau;
    static inline const QString& categorie = ProduitKeys::categorie;
    // The barcode typed but not yet added: a save takes it in first.
    static inline const QString barcodeEntry = QStringLiteral("barcodeEntry");

    // The device's store (in sources) keeps the drafts of forms left unsaved; opening and merged
    // stock are written through the ledger on the sources' database and guard.
    ProduitEditorState(ProduitEditorArgs args, ProduitEditorPorts& ports, FilePicker& picker, Navigator& nav,
                       CatalogueSources sources, QObject* parent = nullptr);
    ~ProduitEditorState() override;

    // ---- What the view shows
    bool isNew() const { return args_.isNew(); }
    const Boutique& boutique() const { return args_.boutique; }
    const CatalogueSources& sources() const { return sources_; }
    const EditorRules::ShopTraits& traits() const { return traits_; }
    const std::optional<Produit>& produit() const { return args_.produit; }
    ProduitDigitalSectionState& digitalSection() { return *digital_; }
    // The section the page shows takes over from the editor's own, which is dropped.
    void attachDigitalSection(ProduitDigitalSectionState& mounted);
    std::optional<QString> currentEntrepriseId() const;
    bool showStockSection() const;
    bool showPurchasePrice() const { return !(traits_.pressing && !suivreStock_); }
    bool showExpirySwitch() const { return showStockSection() && suivreStock_ && traits_.tracksExpiry; }
    bool showInitialStock() const { return showStockSection() && suivreStock_ && isNew(); }
    bool showCriticalThreshold() const { return showStockSection() && suivreStock_; }

    // The category chooser, the barcodes and the picture.
    ProduitEditorCategories& categories() { return categories_; }
    const ProduitEditorCategories& categories() const { return categories_; }
    ProduitEditorBarcodes& barcodes() { return barcodes_; }
    const ProduitEditorBarcodes& barcodes() const { return barcodes_; }
    using BarcodeEntry = ProduitEditorBarcodes::Entry;
    ProduitEditorPicture& picture() { return picture_; }
    const ProduitEditorPicture& picture() const { return picture_; }

    // ---- Fields
    QString text(const QString& field) const;
    void setText(const QString& field, const QString& text);
    QString fieldError(const QString& field) const;
    bool isNumberField(const QString& field) const;

    bool suivreStock() const { return suivreStock_; }
    bool suivrePeremption() const { return suivrePeremption_; }
    bool sendSms() const { return sendSms_; }
    bool includePrice() const { return includePrice_; }
    bool publieEnLigne() const { return publieEnLigne_; }
    bool passageCuisine() const { return passageCuisine_; }
    bool tarifAuPoids() const { return tarifAuPoids_; }
    bool tva() const { return tva_; }
    const QString& productType() const { return productType_; }
    void setSuivreStock(bool on);
    void setSuivrePeremption(bool on);
    void setSendSms(bool on);
    void setIncludePrice(bool on);
    void setPublieEnLigne(bool on);
    void setPassageCuisine(bool on);
    void setTarifAuPoids(bool on);
    void setTva(bool on);
    // The digital section reports the type here.
    void onProductTypeChanged(const QString& type);

    // ---- What the product assistant reads and writes
    // The edited product's id; none in a create form.
    std::optional<QString> currentProduitId() const;
    // After the back end took over a new product: an empty form with the switches of a new one.
    void resetAfterAiJobStarted();

    // ---- Leaving
    // The form differs from what it opened with, or from what it last saved.
    bool hasUnsavedChanges() const { return form() != clean_; }
    // Leaving keeps unsaved changes on the device for the next opening of the same form, and
    // forgets them when there are none.
    void leave();
    // The form opened with what was left in it last time.
    bool restoredDraft() const { return restoredDraft_; }

    // ---- Save
    docdb::Map formValues() const;
    bool validateForm();
    // The first field holding an error, in the form's order; empty when none does.
    QString firstFieldInError() const;
    QCoro::Task<void> save();
    // The product the last save created or merged into, which the cleared form names ("Produit
    // enregistré") until the next save; none before a save, and for an edit.
    const std::optional<Produit>& saved() const { return saved_; }
    // Where the sale units (a carton of 12, a pack) of the product in hand are set: the edited
    // product, else the one just saved; none for a product not yet saved.
    std::optional<ProduitDetailArgs> saleUnitsTarget() const;
    // Opens the product's sheet, whose sale-units section adds and edits them.
    void openSaleUnits();

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);
    void waiting(bool shown);
    // After a create or a merge: the view clears its fields from the state.
    void formReset();
    // A save refused by a field: the first one in error, in the form's order.
    void refusedAt(const QString& field);

private:
    void emitToast(bool success, const QString& messageKey, const QString& titleKey, const TrParams& params = {});
    void connectParts();
    void reportFailure(const std::exception_ptr& error);
    docdb::Map buildPayload(const docdb::Map& values) const;
    QCoro::Task<void> createProduct(docdb::Map payload);
    // A new product's opening stock as a stock entry of the shop.
    MouvementDraft openingStock(const QString& produitId, const docdb::Map& created, qint64 units) const;
    QCoro::Task<void> mergeIntoExisting(docdb::Map payload, Produit existing);
    QCoro::Task<void> updateProduct(docdb::Map payload);
    void clearForNextProduct(bool resetType);
    // What the draft keeps: the texts, switches, type, category and barcodes.
    docdb::Map form() const;
    void restore(const docdb::Map& draft);
    void markClean();

    ProduitEditorArgs args_;
    ProduitEditorPorts& ports_;
    CatalogueSources sources_;
    platform::KeyValueStore& store_;
    EditorRules::ShopTraits traits_;
    std::unique_ptr<ProduitDigitalSectionState> ownDigital_;
    ProduitDigitalSectionState* digital_ = nullptr;
    std::map<QString, QString> texts_;
    std::map<QString, QString> errors_;
    Navigator& nav_;
    std::optional<Produit> saved_;
    bool suivreStock_ = true;
    bool suivrePeremption_ = false;
    // The stock switches as they were set while the product was physical: a trip through another
    // type gives them back.
    std::optional<std::pair<bool, bool>> physicalSwitches_;
    bool sendSms_ = true;
    bool includePrice_ = true;
    bool publieEnLigne_ = false;
    bool passageCuisine_ = false;
    bool tarifAuPoids_ = false;
    bool tva_ = false;
    QString productType_;
    ProduitEditorCategories categories_;
    ProduitEditorBarcodes barcodes_;
    ProduitEditorPicture picture_;
    bool saving_ = false;
    docdb::Map clean_;
    bool restoredDraft_ = false;
};
