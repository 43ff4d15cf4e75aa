/*
 * Drives a three-step form whose fields callers write directly: next() checks the current step,
 * advances, and on the last step runs submit(). Categories come from loadCategories() or
 * createCategoryInline(), and both feed the list in which chosenCategory() looks up the chosen id.
 * submit() checks the first two steps again, refuses a product name the shop already has, stores
 * the map from productMap() and leaves the photo to a background upload. The coroutines hold a
 * QPointer to this object and test it after waiting, because the object may be destroyed while
 * they are suspended. Changes to the state are announced through changed(), messages through
 * toast().
 */
#include "storefront/ecommerce_create_product_state.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/produit.h"
#include "catalogue/produit_keys.h"
#include "errors/what_of.h"
#include "foundation/app_translations.h"
#include "foundation/error_texts.h"
#include "foundation/offline_safe.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"
#include "storefront/publish_products_state.h"
#include "storefront/storefront_typed_money.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcEcommerceCreate, "dorvik.storefront.create_product")

namespace {
namespace EcK = ProduitKeys;
namespace EcCatK = CategorieKeys;

// The shop as a product embeds it; the products keys have no name of their own for it.
const QString& ecommerceShopKey() {
    static const QString k = QStringLiteral("boutique");
    return k;
}

// Ignores case, so "eau" and "EAU" count as equal, and the stable sort leaves such equals in the
// order they already had.
void ecommerceSortByName(std::vector<Categorie>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Categorie& a, const Categorie& b) { return a.nom.toLower() < b.nom.toLower(); });
}
}  // namespace

// The session and guard are kept as references and the file storage as a bare pointer, so all
// three must outlive this object and the photo upload it may start. The online switch starts from
// whether the shop's own storefront is active.
EcommerceCreateProductState::EcommerceCreateProductState(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db,
                                                         platform::FileStorage* files, Boutique shop, QObject* parent)
    : QObject(parent), session_(session), guard_(guard), db_(std::move(db)), files_(files), shop_(std::move(shop)) {
    publishOnline = shop_.siteWeb.actif;
}

bool EcommerceCreateProductState::mayOpen(const SessionUserSource& session) { return session.can(UserAction::ajouterModifierDesProduits); }

// Fills a local list and touches the members only after the wait, once the object is known to
// exist. A failed read still ends the loading state, with an empty list, so the form does not wait
// forever.
QCoro::Task<void> EcommerceCreateProductState::loadCategories() {
    QPointer<EcommerceCreateProductState> self(this);
    std::vector<Categorie> loaded;
    try {
        auto read = getQueryOfflineSafe(guard_, Categorie::get(db_, shop_.id));
        const docdb::QuerySnapshot snapshot = co_await read;
        for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
            try {
                loaded.push_back(Categorie::fromJson(doc.id(), doc.data()));
            } catch (...) {
                // A damaged category is left out of the choice, not the whole list.
                qCWarning(lcEcommerceCreate) << "category" << doc.id() << "unreadable, left out:" << dorvik::whatOf(std::current_exception());
            }
        }
        ecommerceSortByName(loaded);
    } catch (...) {
        qCWarning(lcEcommerceCreate) << "the shop's categories not read:" << dorvik::whatOf(std::current_exception());
        loaded.clear();
    }
    // This test must precede the member writes below: the object can be gone whether the read
    // succeeded or threw.
    if (!self) co_return;
    categories_ = std::move(loaded);
    categoriesLoading_ = false;
    emit changed();
}

QString EcommerceCreateProductState::stepTitleKey() const {
    switch (step_) {
    case 0: return trKey("ecommerce_create_step_info");
    case 1: return trKey("ecommerce_create_step_price");
    default: return trKey("ecommerce_create_step_photo");
    }
}

// The id is not checked against the list here; submit() refuses one that chosenCategory() cannot
// find.
void EcommerceCreateProductState::chooseCategory(const QString& id) {
    chosenCategoryId_ = id;
    emit changed();
}

// Closing drops the half-typed name; opening leaves it as it is.
void EcommerceCreateProductState::setInlineCategoryOpen(bool open) {
    inlineCategoryOpen_ = open;
    if (!open) newCategoryName.clear();
    emit changed();
}

// Reuses the shop's category of that name if there is one, else creates it, and selects the result
// either way. On failure the inline field stays open with its text, so the user can try again.
QCoro::Task<void> EcommerceCreateProductState::createCategoryInline() {
    // The name is searched and stored trimmed and in capitals: " boissons " becomes "BOISSONS".
    const QString name = newCategoryName.trimmed().toUpper();
    if (name.isEmpty()) {
        emit toast(false, T("category_name"), T("error"));
        co_return;
    }
    if (shop_.id.isEmpty() || creatingCategory_) co_return;
    QPointer<EcommerceCreateProductState> self(this);
    // Set before the first wait, so a second tap returns at the check above instead of creating
    // the category twice.
    creatingCategory_ = true;
    emit changed();
    try {
        auto find = Categorie::findByNameInBoutique(db_, shop_.id, name);
        const std::optional<Categorie> found = co_await find;
        if (!self) co_return;
        Categorie chosen;
        if (found) {
            chosen = *found;
            // The category found may be absent from the list, for instance when loading failed;
            // without this, chosenCategory() would not find the selected id.
            if (std::none_of(categories_.begin(), categories_.end(), [&](const Categorie& c) { return c.id == chosen.id; }))
                categories_.push_back(chosen);
        } else {
            BoutiqueJsonOptions options;
            options.withLogo = false;
            const docdb::Map data{{EcCatK::nom, name}, {EcCatK::description, QString()}, {EcCatK::boutique, shop_.toJson(options)}};
            const docdb::DocumentReference ref = Categorie::create(session_, guard_, db_, data);
            // Built from the very data just written, so the new category can be chosen without
            // reading it back.
            chosen = Categorie::fromJson(ref.id(), data);
            categories_.push_back(chosen);
            ecommerceSortByName(categories_);
        }
        chosenCategoryId_ = chosen.id;
        inlineCategoryOpen_ = false;
        newCategoryName.clear();
    } catch (...) {
        if (self) emit toast(false, ErrorTexts::shown(std::current_exception()), T("error"));
    }
    if (!self) co_return;
    creatingCategory_ = false;
    emit changed();
}

// Negative amounts also give 0, so a result of at least 1 means that a usable amount was typed.
qint64 EcommerceCreateProductState::parseMoney(const QString& text) const {
    const std::optional<qint64> v = StorefrontTypedMoney::parse(text, shop_.devise);
    return v && *v > 0 ? *v : 0;
}

// The pointer leads into categories_ and is valid only until that list changes.
const Categorie* EcommerceCreateProductState::chosenCategory() const {
    if (!chosenCategoryId_ || chosenCategoryId_->isEmpty()) return nullptr;
    for (const Categorie& c : categories_)
        if (c.id == *chosenCategoryId_) return &c;
    return nullptr;
}

bool EcommerceCreateProductState::validateStep(int step) {
    if (step == 0) {
        if (nom.trimmed().isEmpty()) {
            emit toast(false, T("product_name_required"), T("error"));
            return false;
        }
        if (!chosenCategoryId_ || chosenCategoryId_->isEmpty()) {
            emit toast(false, T("category"), T("error"));
            return false;
        }
    }
    // Prices are compared only when stock is tracked and both are given: sale 500 against purchase
    // 800 is refused, 800 against 800 passes, and a blank purchase price passes.
    if (step == 1 && trackStock) {
        const qint64 vente = parseMoney(prixVente);
        const qint64 achat = parseMoney(prixAchat);
        if (vente >= 1 && achat >= 1 && vente < achat) {
            emit toast(false, T("sale_price_must_exceed_purchase_price"), T("sale_price_lower_than_purchase"));
            return false;
        }
    }
    return true;
}

QCoro::Task<void> EcommerceCreateProductState::next() {
    if (submitting_ || !validateStep(step_)) co_return;
    if (step_ < kSteps - 1) {
        ++step_;
        emit changed();
        co_return;
    }
    auto task = submit();
    co_await task;
}

void EcommerceCreateProductState::back() {
    if (submitting_) return;
    if (step_ == 0) {
        emit finished(false);
        return;
    }
    --step_;
    emit changed();
}

// Reads the form as it stands, without validating. Settings the form does not offer get fixed
// values, and the thresholds and wholesale price are written as null.
docdb::Map EcommerceCreateProductState::productMap(const Categorie& categorie) const {
    bool ok = false;
    const qint64 typedStock = stock.trimmed().toLongLong(&ok);
    docdb::Map m;
    m.insert(EcK::nom, nom.trimmed());
    m.insert(EcK::description, description.trimmed());
    m.insert(EcK::prixVente, parseMoney(prixVente));
    m.insert(EcK::prixAchat, parseMoney(prixAchat));
    // Text that is not a whole number counts as 0: "12" stores 12, "12.5" stores 0. Without
    // tracking, the typed stock is ignored.
    m.insert(EcK::stock, trackStock && ok ? typedStock : 0);
    m.insert(EcK::seuilCritique, docdb::Value());
    m.insert(EcK::prixGros, docdb::Value());
    m.insert(EcK::seuilGros, docdb::Value());
    m.insert(EcK::codeBarres, docdb::Array());
    m.insert(EcK::suivreStock, trackStock);
    m.insert(EcK::suivrePeremption, false);
    m.insert(EcK::sendSms, true);
    m.insert(EcK::includePrice, true);
    m.insert(EcK::publieEnLigne, publishOnline);
    m.insert(EcK::passageCuisine, false);
    m.insert(EcK::tva, false);
    m.insert(EcK::tarifAuPoids, false);
    m.insert(ecommerceShopKey(), shop_.toJson());
    m.insert(EcK::categorie, categorie.toJson());
    m.insert(EcK::typeLivraison, LivraisonTypes::physique);
    return m;
}

QCoro::Task<void> EcommerceCreateProductState::submit() {
    if (submitting_) co_return;
    // The fields are public and may have changed since their step was passed, so both steps are
    // checked again.
    if (!validateStep(0) || !validateStep(1)) co_return;
    const Categorie* categorie = chosenCategory();
    if (!categorie) {
        emit toast(false, T("category"), T("error"));
        co_return;
    }
    QPointer<EcommerceCreateProductState> self(this);
    submitting_ = true;
    emit changed();
    try {
        // Built before the first wait, because categorie points into categories_, which another
        // coroutine may change meanwhile. The stored product is therefore the form as it was at
        // the tap.
        const docdb::Map map = productMap(*categorie);
        auto find = Produit::findByNameInBoutique(guard_, db_, shop_.id, nom.trimmed());
        const std::optional<Produit> existing = co_await find;
        if (!self) co_return;
        if (existing) {
            emit toast(false, trParams(QStringLiteral("confirm_duplicate_product_name"), {{QStringLiteral("name"), existing->nom}}),
                       T("duplicate_product_found_title"));
            submitting_ = false;
            emit changed();
            co_return;
        }
        const docdb::DocumentReference ref = Produit::create(session_, guard_, db_, map);
        createdId_ = ref.id();
        // The upload needs the new product's id, so it starts after the creation. The coroutine
        // takes its values as parameters, which live in its own frame, and does not use this
        // object, so it can go on after the form is destroyed. A failed upload is logged and
        // leaves the product stored.
        if (photo)
            runInBackground(
                [](const SessionUserSource* s, WriteGuardService* g, docdb::Database db, platform::FileStorage* f, QString id,
                   QString file) -> QCoro::Task<void> {
                    auto up = Produit::updateImage(*s, *g, db, f, id, file);
                    co_await up;
                }(&session_, &guard_, db_, files_, ref.id(), *photo),
                logBackgroundFailure(QStringLiteral("photo of a new online product")));
        emit toast(true, T("product_added_success"), T("operation_successful"));
        submitting_ = false;
        emit changed();
        // After close() the success toast is still sent, but finished() is not.
        if (!closed_) emit finished(true);
    } catch (...) {
        if (!self) co_return;
        submitting_ = false;
        emit toast(false, ErrorTexts::shown(std::current_exception()), T("error"));
        emit changed();
    }
}
