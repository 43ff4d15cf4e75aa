/*
 * Opens the actions sheet of one category and the pages, dialogs and sheets reached from it.
 * open() creates a state, hands it this object to call back, and shows the sheet on it. The other
 * methods combine that state's shop with the services kept in the context, so those that need the
 * state do nothing before the first open().
 */
#include "categories/ui/categorie_actions_opener.h"

#include "categories/ui/barcode_management_sheet.h"
#include "categories/ui/barcode_scanner_sheet.h"
#include "categories/ui/categorie_actions_sheet.h"
#include "categories/ui/produit_selection_dialog.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "stock/ui/mouvement_form_page.h"
#include "ui/make_form.h"

CategorieActionsOpener::CategorieActionsOpener(CategorieActionsContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

// Builds a new writer on each call from the context's session, database and guard, so the state
// and the selection dialog each get their own.
ProduitBulkWriter CategorieActionsOpener::writer() const { return ProduitBulkWriter(context_.session, context_.db, context_.guard); }

CategorieActionsSheet* CategorieActionsOpener::open(const Categorie& categorie, const Boutique& shop,
                                                    std::function<void()> onUpdatePrices, std::function<void()> onSelectImage) {
    // One category's actions at a time: the state of the last opening lives on for its sub-sheets.
    if (state_) state_->deleteLater();
    // Replaced together with the state, so updatePrices() and selectImage() act for the category
    // opened last.
    onUpdatePrices_ = std::move(onUpdatePrices);
    onSelectImage_ = std::move(onSelectImage);
    // The first this is the object the state calls back, the second its parent, so the state
    // cannot outlive the opener.
    state_ = new CategorieActionsState(categorie, shop, writer(), *this, this);
    connect(state_, &CategorieActionsState::waitRequested, this, [](bool shown) { MakeForm::waitWidget(shown); });
    connect(state_, &CategorieActionsState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(context_.toasts, m, title) : MakeForm::errorMessage(context_.toasts, m, title);
    });
    // The bulk writes' guard runs on the screen's clock.
    return CategorieActionsSheet::open(*state_, context_.guard.clock(), context_.host);
}

void CategorieActionsOpener::updatePrices() {
    // Either callback may be left empty by the caller, and calling an empty std::function would
    // throw.
    if (onUpdatePrices_) onUpdatePrices_();
}

void CategorieActionsOpener::selectImage() {
    if (onSelectImage_) onSelectImage_();
}

void CategorieActionsOpener::openEditor(ProduitEditorArgs args) { context_.nav.pushPage(std::move(args)); }

void CategorieActionsOpener::openMouvement(docdb::Map request) {
    // The request travels as one entry of an outer map, under the key the route reads it by.
    context_.nav.push(MouvementRoutes::create, docdb::Map{{MouvementRoutes::request, std::move(request)}});
}

void CategorieActionsOpener::openSwitchSheet(CategorieSwitch which) {
    if (state_) CategorieActionSheets::switchSheet(*state_, which, context_.host);
}

void CategorieActionsOpener::openBarcodeSheet() {
    if (state_) CategorieActionSheets::barcodeSheet(*state_, context_.host);
}

void CategorieActionsOpener::openSelection(CategorieSwitch which, std::vector<Produit> products) {
    if (!state_) return;
    // The sheet's own answer to an update does nothing: the dialog's badges are not read again.
    ProduitSelectionDialog::open(which, std::move(products), state_->shop(), writer(), context_.images, context_.toasts, context_.host);
}

void CategorieActionsOpener::openBarcodeScanner(std::vector<Produit> products) {
    // Products come from the caller, but the shop comes from the state, hence the check before it
    // is read.
    if (state_) BarcodeScannerSheet::open(context_.session, context_.db, context_.guard, std::move(products), state_->shop(), context_.scanner, context_.images, context_.toasts,
                                            context_.host);
}

void CategorieActionsOpener::openBarcodeManagement(std::vector<Produit> products) {
    if (state_) BarcodeManagementSheet::open(context_.session, context_.db, context_.guard, std::move(products), state_->shop(), context_.images, context_.toasts, context_.host);
}
