/*
 * Checks what is typed for a new product and turns it into a draft, without writing to the
 * database itself. The constructor starts reading the categories in the background, and submit()
 * is turned away until that ends. submit() leaves a draft and cancel() leaves none; both go
 * through finish(), after which neither does anything more. A new category travels inside the
 * draft as a ready document with its id.
 */
#include "stock_control/inventaire_new_product_state.h"

#include "catalogue/categorie_keys.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "stock_control/inventaire_service.h"

#include <QLoggingCategory>

#include <algorithm>
#include <map>

namespace {
Q_LOGGING_CATEGORY(lcInventaireNewProduct, "dorvik.stock_control.inventaire_new_product")

const QString kNewProductNameRequired = trKey("inventory_product_name_required");
const QString kNewProductQtyInvalid = trKey("inventory_scan_qty_invalid");
const QString kNewProductCategoryRequired = trKey("inventory_category_required");

// The form in which names are compared: " Boissons " and "boissons" are equal, while an accent
// still makes a difference.
QString newProductFolded(const QString& nom) { return nom.trimmed().toLower(); }
}  // namespace

InventaireNewProductState::InventaireNewProductState(StockControlSources sources, Boutique shop, QString code,
                                                     std::vector<Categorie> sessionCategories, bool canCreateCategory, QObject* parent)
    : QObject(parent), s_(std::move(sources)), shop_(std::move(shop)), code_(std::move(code)), canCreateCategory_(canCreateCategory) {
    runInBackground(loadCategories(std::move(sessionCategories)), logBackgroundFailure(QStringLiteral("new product categories")));
}

// The flag is shared with the category read, which may still be waiting; false tells it to leave
// this object alone.
InventaireNewProductState::~InventaireNewProductState() { *alive_ = false; }

QCoro::Task<void> InventaireNewProductState::loadCategories(std::vector<Categorie> fromSheet) {
    // The coroutine takes its own hold on the flag, so it can still be read after the object, and
    // alive_ with it, is gone.
    auto alive = alive_;
    // Keyed by id, so a category known both to the caller and to the database is offered once.
    std::map<QString, Categorie> byId;
    for (Categorie& c : fromSheet)
        if (!c.id.isEmpty()) byId.insert_or_assign(c.id, std::move(c));
    try {
        auto reading = getQueryOfflineSafe(s_.guard, Categorie::get(s_.db, shop_.id));
        const docdb::QuerySnapshot snap = co_await reading;
        if (!*alive) co_return;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            try {
                // The database's copy replaces the caller's one with the same id. An unreadable
                // document leaves the caller's copy in place.
                byId.insert_or_assign(doc.id(), Categorie::fromJson(doc.id(), doc.data()));
            } catch (const records::RecordError& e) {
                qCWarning(lcInventaireNewProduct) << "category" << doc.id() << "unreadable, not offered:" << e.field();
            }
        }
    } catch (const std::exception& e) {
        // The lines' categories alone are offered.
        qCWarning(lcInventaireNewProduct) << "categories not read:" << e.what();
        // The read can also fail after the object is gone, so the flag is tested on this path too
        // before the members below are written.
        if (!*alive) co_return;
    }
    categories_.clear();
    for (auto& [id, c] : byId) categories_.push_back(std::move(c));
    // Names are ordered without regard to case. The list arrives in id order and the sort is
    // stable, so equal names keep the same order at every load.
    std::stable_sort(categories_.begin(), categories_.end(),
                     [](const Categorie& a, const Categorie& b) { return a.nom.toLower() < b.nom.toLower(); });
    // The first category is preselected, or the new-category choice when there is none and the
    // user may create one. With neither, submit() can only refuse.
    if (!categories_.empty()) selection_ = categories_.front().id;
    else if (canCreateCategory_) selection_ = newCategoryValue;
    loading_ = false;
    emit changed();
}

void InventaireNewProductState::select(const QString& value) {
    selection_ = value;
    error_.clear();
    emit changed();
}

// An empty list shows the field whatever the selection is, in line with submit(), which then also
// takes the typed name.
bool InventaireNewProductState::showsNewCategoryField() const {
    return !loading_ && canCreateCategory_ && (selection_ == newCategoryValue || categories_.empty());
}

// Blank, unreadable, zero and negative amounts all become 0, so a price never makes submit()
// refuse.
qint64 InventaireNewProductState::parseMoney(const QString& text, const QString& currency) {
    const std::optional<qint64> amount = MoneyField::parse(text.trimmed(), currency);
    return amount && *amount > 0 ? *amount : 0;
}

void InventaireNewProductState::fail(const QString& key) {
    error_ = AppTranslations::tr(key);
    emit changed();
}

bool InventaireNewProductState::submit(const Fields& f) {
    if (loading_ || finished_) return false;
    const QString nom = f.nom.trimmed();
    // The comma runs fail(), which sets the message and signals it, and then returns false.
    if (nom.isEmpty()) return fail(kNewProductNameRequired), false;
    bool ok = false;
    // An empty text, "1.5" or a number too large for 64 bits leaves ok false and is refused; 0 is
    // accepted.
    const qint64 quantite = f.quantite.trimmed().toLongLong(&ok);
    if (!ok || quantite < 0) return fail(kNewProductQtyInvalid), false;

    // The draft is built in a local and moved into draft_ only after the last check, so a refusal
    // leaves no half-filled draft.
    InventaireNewProductDraft d;
    d.nom = nom;
    d.quantite = quantite;
    d.prixVente = parseMoney(f.prixVente, currency());
    d.prixAchat = parseMoney(f.prixAchat, currency());
    const bool newCategory = selection_ == newCategoryValue || categories_.empty();
    if (!newCategory) {
        auto it = std::find_if(categories_.begin(), categories_.end(), [&](const Categorie& c) { return c.id == selection_; });
        // select() takes any value unchecked, so a selection that matches no loaded category is
        // caught here.
        if (it == categories_.end()) return fail(kNewProductCategoryRequired), false;
        d.categorie = it->toJson();
    } else {
        const QString name = f.nouvelleCategorie.trimmed();
        if (name.isEmpty()) return fail(kNewProductCategoryRequired), false;
        // A name already in the list (other case, blanks around) is that category, not a second one.
        auto same = std::find_if(categories_.begin(), categories_.end(),
                                 [&](const Categorie& c) { return newProductFolded(c.nom) == newProductFolded(name); });
        if (same != categories_.end()) {
            d.categorie = same->toJson();
        } else {
            if (!canCreateCategory_) return fail(kNewProductCategoryRequired), false;
            // Asking for a document without a name yields a fresh id and writes nothing. The same
            // id goes into the product's category and into nouvelleCategorieId, so the product
            // will point to the category created from this draft.
            const QString id = s_.db.collection(CategorieKeys::collection).doc().id();
            const docdb::Map shopMap = InventaireService::embeddedShop(shop_);
            docdb::Array terms;
            for (const QString& t : SearchTerms::setSearchParam(name)) terms.push_back(docdb::Value(t));
            // Two forms of the category are made: the copy kept in the product carries the id,
            // while the document carries the search terms and has its id as its name.
            d.categorie = docdb::Map{{CategorieKeys::id, id}, {CategorieKeys::nom, name}, {CategorieKeys::description, QString()},
                                     {CategorieKeys::boutique, docdb::Value(shopMap)}};
            d.nouvelleCategorieId = id;
            d.nouvelleCategorieDoc = docdb::Map{{CategorieKeys::nom, name}, {CategorieKeys::description, QString()},
                                                {CategorieKeys::boutique, docdb::Value(shopMap)}, {CategorieKeys::searchTerme, terms}};
        }
    }
    error_.clear();
    draft_ = std::move(d);
    finish();
    return true;
}

void InventaireNewProductState::cancel() {
    // A cancel that follows an accepted submit must not clear the draft, so it ends here.
    if (finished_) return;
    draft_.reset();
    finish();
}

void InventaireNewProductState::finish() {
    // Set before either signal, as is the draft, so a listener of changed() or finished() already
    // sees the final state.
    finished_ = true;
    emit changed();
    emit finished();
}
