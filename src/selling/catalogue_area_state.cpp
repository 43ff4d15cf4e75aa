/*
 * Holds what the catalogue half of the selling screen shows and turns its gestures into controller
 * calls. Setters store a value and emit changed(), upon which a view reads the derived answers
 * again, such as the shown category, the view mode and the panel key. Products reach the cart
 * through choose(), whether tapped, picked from suggestions or scanned. Actions that need a right
 * check it against the session at the moment they run.
 */
#include "selling/catalogue_area_state.h"

#include "catalogue/produit_editor_args.h"
#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "platform/key_value_store.h"
#include "selling/catalogue_area_rules.h"
#include "selling/selling_controller.h"
#include "selling/selling_screen_layout.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "session/utilisateur.h"
#include "session/utilisateur_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCatalogue, "dorvik.selling.catalogue")
}

CatalogueAreaState::CatalogueAreaState(SellingController& controller, ErrorToast errorToast, QObject* parent)
    : QObject(parent), controller_(controller), errorToast_(std::move(errorToast)) {}

void CatalogueAreaState::setCategories(QList<Categorie> categories) {
    categories_ = std::move(categories);
    // Set for an empty list too: this is how emptyCatalogue() tells a shop without categories from
    // one whose list has not come yet.
    categoriesRead_ = true;
    emit changed();
}

bool CatalogueAreaState::canCreateProduct() const {
    return controller_.context().session.can(UserAction::ajouterModifierDesProduits);
}

void CatalogueAreaState::createProduct() {
    // Checked again here, so a call made without the right opens nothing even if the button was
    // still drawn.
    if (!canCreateProduct()) return;
    controller_.navigator().pushPage(ProduitEditorArgs{controller_.boutique()});
}

void CatalogueAreaState::setOutOfStockCount(int count) {
    // An unchanged count emits nothing, which spares the views a redraw.
    if (count == outOfStock_) return;
    outOfStock_ = count;
    emit changed();
}

// Zero or less gives an empty text, one has its own wording, and larger counts are filled into the
// plural sentence.
QString CatalogueAreaState::outOfStockNotice() const {
    if (outOfStock_ <= 0) return {};
    if (outOfStock_ == 1) return AppTranslations::tr(QStringLiteral("selling_out_of_stock_hidden_one"));
    return AppTranslations::trParams(QStringLiteral("selling_out_of_stock_hidden"), {{QStringLiteral("count"), QString::number(outOfStock_)}});
}

// Both rights are required, to view the movements and to add them, because the action leads to the
// movements page.
bool CatalogueAreaState::canAddStock() const {
    return controller_.context().session.can(UserAction::consulterLesMouvements) &&
           controller_.context().session.can(UserAction::ajouterModifierMouvements);
}

void CatalogueAreaState::openStockMovements() {
    if (canAddStock()) controller_.navigator().push(ModuleRoutes::mouvementsStock);
}

void CatalogueAreaState::select(int index) {
    // The index is kept as given, without a range check; shownCategory() clamps it on reading.
    // With index 5 and a list shrunk to 3, the last category shows, and the sixth shows again if
    // the list grows back.
    if (index == selected_) return;
    selected_ = index;
    emit changed();
}

std::optional<Categorie> CatalogueAreaState::shownCategory() const {
    const int at = CatalogueArea::shownCategory(selected_, int(categories_.size()));
    if (at < 0) return std::nullopt;
    return categories_[at];
}

ProduitViewMode CatalogueAreaState::savedMode() const { return switched_.value_or(controller_.productViewMode()); }

ProduitViewMode CatalogueAreaState::effectiveMode(bool mobile) const { return mobile ? ProduitViewMode::list : savedMode(); }

void CatalogueAreaState::toggleViewType() {
    // Starts from the saved mode and not from the effective one, which on a phone is the list
    // whatever was saved. From here on switched_ takes precedence over the mode the controller
    // read.
    switched_ = SellingScreenLayout::toggled(savedMode());
    const QString text = ProduitViewModes::text(*switched_);
    const SellingContext& ctx = controller_.context();
    ctx.store.write(LocalKeys::viewTypeProduit, text);
    // Without a signed-in user, or with an empty id that could name no document, the choice stays
    // in the local store alone.
    if (const auto user = ctx.session.user(); user && !user->id.isEmpty())
        guardedUpdate(ctx.cash.guard, ctx.db.collection(UtilisateurKeys::collection).doc(user->id),
                      docdb::Map{{UtilisateurKeys::viewTypeProduit, text}});
    emit changed();
}

// Joins the category id and the effective mode, and is empty without a category. On a phone the
// mode part is fixed, so toggling the saved mode there keeps the same key and the same panel.
QString CatalogueAreaState::panelKey(bool mobile) const {
    const auto category = shownCategory();
    if (!category) return {};
    return category->id + QLatin1Char('_') + ProduitViewModes::text(effectiveMode(mobile));
}

QCoro::Task<QList<Produit>> CatalogueAreaState::suggestionsFor(QString text) {
    // A blank text returns before the load, so clearing the field does not fetch the search list.
    if (text.trimmed().isEmpty()) co_return {};
    try {
        auto load = controller_.ensureSearchProduitsLoaded();
        co_await load;
    } catch (const std::exception& e) {
        // The list kept from the device's copy still serves.
        qCInfo(lcCatalogue) << "search list not refreshed:" << e.what();
    }
    QList<Produit> out;
    const ProduitSearchList& list = controller_.searchList();
    // The positions refer to the list as it is now. They are turned into product copies with no
    // wait in between, so a refresh of the list cannot shift them.
    for (int i : CatalogueArea::suggestions(list, text)) out << list.at(i);
    co_return out;
}

// Returns at once while the tap is handled in the background; a failure goes to the log under the
// given name.
void CatalogueAreaState::choose(const Produit& produit) {
    runInBackground(controller_.onProductTap(produit), logBackgroundFailure(QStringLiteral("selling.productChosen")));
}

QCoro::Task<std::optional<Produit>> CatalogueAreaState::produitByBarcode(QString code) {
    try {
        auto find = controller_.findProduitByBarcode(code);
        // The wait sits inside the try because a failed task throws at its co_await. A failed
        // lookup then gives no product, which the scan intake reports just like an unknown code.
        co_return co_await find;
    } catch (const std::exception& e) {
        qCInfo(lcCatalogue) << "barcode not looked up:" << e.what();
        co_return std::nullopt;
    }
}

void CatalogueAreaState::showError(const QString& titleKey, const QString& messageKey) {
    if (errorToast_) errorToast_(AppTranslations::tr(titleKey), AppTranslations::tr(messageKey));
}
