#pragma once

#include "categories/categorie_actions_state.h"

#include <QPointer>

#include <functional>

class BarcodeWedgeFilter;
class CategorieActionsSheet;
class Navigator;
class SessionUserSource;
class ProduitImageLoader;
class QWidget;
class WriteGuardService;
class ToastCenter;

// What the category's actions reach, from the page that opens them.
struct CategorieActionsContext {
    const SessionUserSource& session;  // whose rights the actions need
    docdb::Database db;
    WriteGuardService& guard;
    Navigator& nav;
    BarcodeWedgeFilter& scanner;
    QWidget* host;
    ProduitImageLoader& images;  // the products' pictures in the sheets
    ToastCenter& toasts;
};

// Opens a category's actions sheet and answers what its actions open: the sub-sheets, the
// selection and barcode dialogs over the products read afresh, the product editor and the
// movement form by their routes.
class CategorieActionsOpener : public QObject, public CategorieActionsPorts {
    Q_OBJECT
public:
    CategorieActionsOpener(CategorieActionsContext context, QObject* parent = nullptr);

    // onUpdatePrices and onSelectImage are the page's: the wizard and the category's picture.
    CategorieActionsSheet* open(const Categorie& categorie, const Boutique& shop, std::function<void()> onUpdatePrices,
                                std::function<void()> onSelectImage);
    CategorieActionsState* state() const { return state_; }
    ProduitBulkWriter writer() const;

    void updatePrices() override;
    void selectImage() override;
    void openEditor(ProduitEditorArgs args) override;
    void openMouvement(docdb::Map request) override;
    void openSwitchSheet(CategorieSwitch which) override;
    void openBarcodeSheet() override;
    void openSelection(CategorieSwitch which, std::vector<Produit> products) override;
    void openBarcodeScanner(std::vector<Produit> products) override;
    void openBarcodeManagement(std::vector<Produit> products) override;

private:
    CategorieActionsContext context_;
    QPointer<CategorieActionsState> state_;
    std::function<void()> onUpdatePrices_;
    std::function<void()> onSelectImage_;
};
