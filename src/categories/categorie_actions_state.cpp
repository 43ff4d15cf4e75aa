/*
 * Turns a tap on a category tile into a sheet, an editor, a stock movement or a bulk write. run()
 * answers the tiles, while switchAll, openSelection and openBarcodes are entered separately. The
 * actions that need products get them through load(), which keeps nothing in the object. Since
 * this object may be destroyed during a read or a write, a QPointer is tested after the wait,
 * before any member is used or signal emitted.
 */
#include "categories/categorie_actions_state.h"

#include "catalogue/catalogue_rights.h"
#include "errors/what_of.h"
#include "session/session_user_source.h"
#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcCategorieActions, "dorvik.categories.actions")

namespace K = ProduitKeys;
namespace S = CategorieSwitches;

CategorieActionsState::CategorieActionsState(Categorie categorie, Boutique shop, ProduitBulkWriter writer,
                                             CategorieActionsPorts& ports, QObject* parent)
    : QObject(parent), categorie_(std::move(categorie)), shop_(std::move(shop)), writer_(std::move(writer)), ports_(ports) {}

// Pages are 0 and 1; another number, or the page already shown, changes nothing and emits nothing.
void CategorieActionsState::setPage(int page) {
    if (page == page_ || page < 0 || page > 1) return;
    page_ = page;
    emit changed();
}

// Rights are asked on each call, so the list follows the session. A person with neither right gets
// two tiles on page 0, stock entry and exit, and an empty page 1.
std::vector<CategorieActionsState::Tile> CategorieActionsState::tiles(int page) const {
    const bool products = writer_.session().can(UserAction::ajouterModifierDesProduits);
    const QColor blue(0x21, 0x96, 0xF3), green(0x4C, 0xAF, 0x50), orange(0xFF, 0x98, 0x00), brand(0x0B, 0x8E, 0x36),
        purple(0x9C, 0x27, 0xB0), teal(0x00, 0x96, 0x88), indigo(0x3F, 0x51, 0xB5);
    std::vector<Tile> out;
    if (page == 0) {
        if (products) out.push_back({Action::addProducts, "add_articles", "add_articles_in_category_subtitle", "add_business", blue});
        // The movement form checks its own right when it saves.
        out.push_back({Action::stockEntry, "stock_entry", "stock_entry_subtitle", "arrow_downward", green});
        out.push_back({Action::stockExit, "stock_exit", "stock_exit_subtitle", "arrow_upward", orange});
        if (products)
            out.push_back({Action::stockTracking, "manage_stock_tracking", "manage_stock_tracking_subtitle", "inventory", brand});
        if (products && shop_.isHospitality())
            out.push_back({Action::kitchenPass, "manage_kitchen_pass", "manage_kitchen_pass_subtitle", "restaurant", brand});
    } else {
        if (products) {
            out.push_back({Action::updatePrices, "update_prices", "update_prices_subtitle", "local_offer", purple});
            out.push_back({Action::applyVat, "apply_vat_short", "apply_vat_category_subtitle", "calculate", teal});
            out.push_back({Action::setBarcodes, "set_barcodes", "set_barcodes_subtitle", "qr_code", indigo});
        }
        if (writer_.session().can(UserAction::ajouterModifierCategorie))
            out.push_back({Action::categoryImage, "select_category_image", "select_category_image_subtitle", "image", green});
    }
    return out;
}

// In this switch, break means refused and leads to the toast at the end, while return means
// handled. A new case that ends in break would therefore report a refusal even after doing its
// work.
void CategorieActionsState::run(Action action) {
    switch (action) {
    case Action::addProducts: {
        if (!writer_.session().can(UserAction::ajouterModifierDesProduits)) break;
        ProduitEditorArgs args;
        args.boutique = shop_;
        args.fromCategorie = true;
        args.categorieId = categorie_.id;
        ports_.openEditor(std::move(args));
        return;
    }
    case Action::stockEntry:
    case Action::stockExit:
        runInBackground(stockMovement(action == Action::stockEntry), logBackgroundFailure(QStringLiteral("category stock movement")));
        return;
    // No right is asked before opening the switch sheets; switchAll asks for it itself.
    case Action::stockTracking: ports_.openSwitchSheet(CategorieSwitch::suiviStock); return;
    case Action::kitchenPass: ports_.openSwitchSheet(CategorieSwitch::passageCuisine); return;
    case Action::applyVat: ports_.openSwitchSheet(CategorieSwitch::tva); return;
    case Action::setBarcodes: ports_.openBarcodeSheet(); return;
    case Action::updatePrices:
        if (!writer_.session().can(UserAction::ajouterModifierDesProduits)) break;
        ports_.updatePrices();
        return;
    case Action::categoryImage:
        if (!writer_.session().can(UserAction::ajouterModifierCategorie)) break;
        ports_.selectImage();
        return;
    }
    emit toast(false, ::tr(CatalogueRights::refusedKey), S::errorTitle);
}

// Exceptions pass to the caller, and each treats them differently: switchAll and loadForSheet show
// a toast, stockMovement only logs.
QCoro::Task<std::vector<Produit>> CategorieActionsState::load() const {
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(writer_.guard(), categorie_.getProduits(writer_.db()));
    co_return Produit::fromSnapshot(snap);
}

QString CategorieActionsState::partialText(int failed, int total) {
    return CountText::trParams(QStringLiteral("bulk_update_partial"), QStringLiteral("failed"), failed,
                               {{QStringLiteral("total"), QString::number(total)}});
}

QCoro::Task<void> CategorieActionsState::switchAll(CategorieSwitch which, bool value) {
    // Stands before the try, so a missing right leaves the task as an exception for the awaiting
    // caller, with no toast and no wait indicator raised.
    CatalogueRights::require(writer_.session(), UserAction::ajouterModifierDesProduits);
    QPointer<CategorieActionsState> self(this);
    const CategorieSwitchTexts& t = S::texts(which);
    emit waitRequested(true);
    std::vector<Produit> products;
    std::optional<ProduitBulkReport> report;
    // The failure is kept rather than reported in the handler, so that success and failure both
    // pass the same self test and the same end of the wait indicator.
    std::exception_ptr failure;
    int total = 0;
    try {
        products = co_await load();
        std::vector<ProduitBulkPatch> changes;
        // Absolute values: a product already switched is left, so a second run finishes a first.
        for (const Produit& p : products)
            if (S::valueOf(which, p) != value) changes.push_back({p, docdb::Map{{t.key, value}}});
        // Counts the products that needed the change, not the whole category: with 50 products of
        // which 10 already hold the value, total is 40, and a partial failure is told out of 40.
        total = int(changes.size());
        // With nothing to change no write is made and report stays empty.
        if (!changes.empty()) report = co_await writer_.write(std::move(changes), switchTag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Pairs with the waitRequested(true) above and comes before the toasts, on failure as well as
    // success.
    emit waitRequested(false);
    if (failure) {
        if (CatalogueRights::isRefusal(failure)) emit toast(false, ::tr(CatalogueRights::refusedKey), S::errorTitle);
        else if (isFirestoreCacheMiss(failure)) emit toast(false, S::writeOffline, S::connectionTitle);
        else emit toast(false, S::writeFailed, S::errorTitle);
        co_return;
    }
    // Tested after failure, because a failed read also leaves this list empty and would be
    // mistaken for a category without products.
    if (products.empty()) {
        emit toast(false, S::noProduct, S::errorTitle);
        co_return;
    }
    // An absent report counts as 0 refused, so a category already wholly switched goes on to the
    // success toast.
    if (const int refused = report ? report->refusedCount() : 0; refused > 0) {
        emit toast(false, partialText(refused, total), S::errorTitle);
        co_return;
    }
    emit toast(true, value ? t.allEnabled : t.allDisabled, S::updatedTitle);
}

// An empty list is never returned: callers get at least one product, or nullopt when there is
// nothing more for them to do or tell.
QCoro::Task<std::optional<std::vector<Produit>>> CategorieActionsState::loadForSheet() {
    QPointer<CategorieActionsState> self(this);
    std::vector<Produit> products;
    std::exception_ptr failure;
    try {
        products = co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return std::nullopt;
    if (failure) {
        if (isFirestoreCacheMiss(failure)) emit toast(false, S::loadOffline, S::connectionTitle);
        else emit toast(false, S::loadFailed + CatalogueFeedback::failureText(failure), S::errorTitle);
        co_return std::nullopt;
    }
    if (products.empty()) {
        emit toast(false, S::noProduct, S::errorTitle);
        co_return std::nullopt;
    }
    co_return products;
}

QCoro::Task<void> CategorieActionsState::openSelection(CategorieSwitch which) {
    std::optional<std::vector<Produit>> products = co_await loadForSheet();
    // A value comes back only after loadForSheet has found this object still alive, which is why
    // ports_ is used here without another test.
    if (products) ports_.openSelection(which, std::move(*products));
}

QCoro::Task<void> CategorieActionsState::openBarcodes(bool management) {
    std::optional<std::vector<Produit>> products = co_await loadForSheet();
    if (!products) co_return;
    if (management) ports_.openBarcodeManagement(std::move(*products));
    else ports_.openBarcodeScanner(std::move(*products));
}

// An entry takes only the products whose suivreStock is set, an exit takes them all. With 5
// products of which 2 are tracked, an entry request carries 2 articles and an exit request 5.
QCoro::Task<void> CategorieActionsState::stockMovement(bool entry) {
    QPointer<CategorieActionsState> self(this);
    std::vector<Produit> products;
    try {
        products = co_await load();
    } catch (...) {
        // As the journal's own entry: a failed read opens nothing.
        qCWarning(lcCategorieActions) << "the category's products not read for a stock movement:" << dorvik::whatOf(std::current_exception());
        // Leaving before the self test is possible because the handler uses no member, only the
        // file's logging category.
        co_return;
    }
    if (!self) co_return;
    docdb::Array articles;
    for (const Produit& p : products)
        if (!entry || p.suivreStock) articles.push_back(p.toJson());
    // With no article to move, the form is not opened and no toast is shown.
    if (articles.empty()) co_return;
    ports_.openMouvement(docdb::Map{{QStringLiteral("articles"), articles},
                                    {QStringLiteral("type_mouvement"), entry ? entree : sortie},
                                    {QStringLiteral("boutique"), shop_.toJson()},
                                    {QStringLiteral("note"), QString()}});
}
