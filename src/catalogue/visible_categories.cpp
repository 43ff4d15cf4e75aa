/*
 * Keeps the list of categories worth showing by joining two streams, the shop's categories and its
 * products. Products are read once in full by seedProducts and then followed by their changes;
 * applyProducts turns each into a contribution to one category, and emitIfReady filters and sorts
 * the latest categories by that tally. Until the tally exists, quickLook can supply a provisional
 * set, which the tally then replaces for good. The background reads may outlast the object, so
 * they check alive_ after waiting. The same product passes also keep the out-of-stock count and
 * collect stock texts to rewrite.
 */
#include "catalogue/visible_categories.h"

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "catalogue/storefront_produit_sync.h"
#include "foundation/offline_safe.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace K = ProduitKeys;

// The first page the selling screen shows of a category.
constexpr int kQuickLookPage = 48;

namespace {
Q_LOGGING_CATEGORY(lcVisible, "dorvik.catalogue.visible_categories")

// A stock text as the number it holds: a whole number, else a real; none when it holds neither.
std::optional<docdb::Value> numberInText(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 whole = t.toLongLong(&ok);
    if (ok) return docdb::Value(whole);
    const double real = t.toDouble(&ok);
    if (ok && std::isfinite(real)) return docdb::Value(real);
    return std::nullopt;
}

double stockOf(const docdb::Value& v) { return v.isNumber() ? v.toDouble() : 0.0; }

// The database and the repair are taken by value because the caller's list is gone before this
// ends; the guard is a reference and must outlive it. The product is read again, and one deleted
// meanwhile is left alone.
QCoro::Task<void> repairInBackground(WriteGuardService& guard, docdb::Database db, VisibleCategories::Repair repair) {
    const docdb::DocumentSnapshot doc = co_await Produit::find(db, repair.produitId);
    if (!doc.exists()) co_return;
    const Produit product = Produit::fromJson(doc.id(), doc.data());
    const docdb::Map patch{{K::stock, repair.stock}};
    guardedUpdate(guard, Produit::findStream(db, product.id), patch);
    auto sync = StorefrontProduitSync::applyProductPatch(guard, db, patch, product);
    co_await sync;
}
}  // namespace

VisibleCategories::VisibleCategories(docdb::Database db, WriteGuardService& guard, const QString& boutiqueId, Output onNext,
                                     Failure onError, Start start)
    : onNext_(std::move(onNext)), onError_(std::move(onError)), db_(std::move(db)), guard_(guard), boutiqueId_(boutiqueId) {
    const bool quick = start == Start::quickLookFirst;
    categoriesListener_ = Categorie::get(db_, boutiqueId).addSnapshotListener(
        [this, quick](const docdb::QuerySnapshot& snap) {
            categories_ = snap;
            // The quick look runs once, on the first categories to arrive. A later snapshot before
            // goLive() is filtered by that same result, so a category added meanwhile waits for
            // the full tally.
            if (quick && !quickLookStarted_ && !produitsSeen_) {
                quickLookStarted_ = true;
                runInBackground(quickLook(snap), logBackgroundFailure(QStringLiteral("visible categories first look")));
            }
            emitIfReady();
        },
        [this](const docdb::Error& e) {
            if (onError_) onError_(e);
        });
    // Has to follow the assignment of categoriesListener_, since goLive() does nothing while that
    // listener is inactive.
    if (!quick) goLive();
}

void VisibleCategories::goLive() {
    // A repeated call is harmless, and after cancel() the products cannot be followed again.
    if (produitsListener_.isActive() || !categoriesListener_.isActive()) return;
    const docdb::Query query = Produit::getByBoutique(db_, boutiqueId_);
    // The products' changes only: a tally per category is kept here, so no snapshot of the whole
    // catalogue is made on every sale. The tally starts from one read of them all.
    produitsListener_ = query.addChangeListener(
        [this](const docdb::QuerySnapshot& snap) {
            // applyProducts takes the first snapshot it sees for the whole catalogue, so changes
            // that arrive before the full read are set aside for seedProducts.
            if (!produitsSeen_) {
                early_.push_back(snap);
                return;
            }
            std::vector<Repair> repairs;
            const bool moved = applyProducts(snap, &repairs);
            for (const Repair& r : repairs) repairStock(guard_, db_, r);
            // A sale that leaves every category as visible as it was tells nothing.
            if (moved) emitIfReady();
            // Told even when no category moved: one of two products selling out leaves their
            // category visible but raises the count.
            tellOutOfStock();
        },
        [this](const docdb::Error& e) {
            if (onError_) onError_(e);
        });
    // The read starts after the listener is set, so a change made in between is not lost. One that
    // the read already holds is applied again without effect, as setContribution finds the same
    // category.
    runInBackground(seedProducts(query), logBackgroundFailure(QStringLiteral("visible categories products")));
}

QCoro::Task<void> VisibleCategories::seedProducts(docdb::Query query) {
    // A weak pointer, because a strong one would keep the flag alive and hide the owner's end.
    const std::weak_ptr<bool> alive = alive_;
    docdb::QuerySnapshot all;
    try {
        auto reading = query.get();
        all = co_await reading;
    } catch (const docdb::Error& e) {
        if (!alive.expired() && onError_) onError_(e);
        co_return;
    }
    if (alive.expired()) co_return;
    std::vector<Repair> repairs;
    // The full read must go in first: it sets produitsSeen_, after which snapshots are treated as
    // changes. The result is ignored because a list is emitted below in any case.
    applyProducts(all, &repairs);
    // Changes that came while the products were read, in their order.
    for (const docdb::QuerySnapshot& snap : std::exchange(early_, {})) applyProducts(snap, &repairs);
    for (const Repair& r : repairs) repairStock(guard_, db_, r);
    emitIfReady();
    tellOutOfStock();
}

QCoro::Task<void> VisibleCategories::quickLook(docdb::QuerySnapshot categories) {
    const std::weak_ptr<bool> alive = alive_;
    QSet<QString> visible;
    // Most categories are decided by their first product; only the others read a page.
    for (const int page : {1, kQuickLookPage}) {
        for (const docdb::DocumentSnapshot& doc : categories.docs()) {
            if (visible.contains(doc.id())) continue;
            Categorie category;
            category.id = doc.id();
            auto reading = category.getProduits(db_).limit(page).get();
            const docdb::QuerySnapshot found = co_await reading;
            if (alive.expired()) co_return;
            // The product is judged by the same rule as in the tally, so both agree on what is
            // visible. The null argument leaves stock repairs to the full read.
            for (const docdb::DocumentSnapshot& p : found.docs())
                if (countedCategory(p.id(), p.data(), nullptr) == doc.id()) {
                    visible.insert(doc.id());
                    break;
                }
        }
    }
    // The full tally may have come during these reads; it is the better answer, so this one is
    // dropped.
    if (alive.expired() || produitsSeen_) co_return;
    quickVisible_ = std::move(visible);
    emitIfReady();
}

VisibleCategories::~VisibleCategories() {
    *alive_ = false;
    // The background reads hold only weak pointers, so dropping this one is what makes their
    // expired() checks true.
    alive_.reset();
    cancel();
}

void VisibleCategories::cancel() {
    categoriesListener_.remove();
    produitsListener_.remove();
}

// Keeps counted_ and perCategory_ in step and returns true when a category gains its first product
// or loses its last. If A's only product moves to B, which has 3, A is removed and B goes to 4:
// true because of A. An empty category withdraws the product.
bool VisibleCategories::setContribution(const QString& produitId, const QString& category) {
    bool moved = false;
    const auto it = counted_.constFind(produitId);
    if (it != counted_.constEnd()) {
        if (*it == category) return false;
        if (--perCategory_[*it] <= 0) {
            perCategory_.remove(*it);
            moved = true;
        }
        counted_.erase(it);
    }
    if (category.isEmpty()) return moved;
    counted_.insert(produitId, category);
    return ++perCategory_[category] == 1 || moved;
}

bool VisibleCategories::applyProducts(const docdb::QuerySnapshot& snap, std::vector<Repair>* repairs) {
    if (!produitsSeen_) {
        produitsSeen_ = true;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            setContribution(doc.id(), countedCategory(doc.id(), doc.data(), repairs));
            noteStock(doc.id(), &doc.data());
        }
        return true;
    }
    bool moved = false;
    for (const docdb::DocumentChange& change : snap.docChanges()) {
        const QString id = change.document.id();
        if (change.type == docdb::DocumentChange::Type::Removed) {
            // The call stands left of the || so that it runs for every change; the other way
            // round, the first move would skip the rest and spoil the tally.
            moved = setContribution(id, QString()) || moved;
            noteStock(id, nullptr);
        } else {
            moved = setContribution(id, countedCategory(id, change.document.data(), repairs)) || moved;
            noteStock(id, &change.document.data());
        }
    }
    return moved;
}

void VisibleCategories::emitIfReady() {
    if (!categories_ || (!produitsSeen_ && !quickVisible_)) return;
    std::vector<std::pair<QString, docdb::Map>> keyed;
    for (const docdb::DocumentSnapshot& doc : categories_->docs()) {
        if (produitsSeen_ ? !perCategory_.contains(doc.id()) : !quickVisible_->contains(doc.id())) continue;
        docdb::Map m = doc.data();
        m.insert(CategorieKeys::id, doc.id());
        // A name that is not text sorts as empty, so it comes first; the stable sort below keeps
        // equal names in the order of the query.
        const docdb::Value nom = doc.data().value(CategorieKeys::nom);
        keyed.emplace_back(nom.isString() ? nom.toString().toLower() : QString(), std::move(m));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<docdb::Map> out;
    out.reserve(keyed.size());
    for (auto& [key, m] : keyed) out.push_back(std::move(m));
    if (onNext_) onNext_(out);
}

QString VisibleCategories::countedCategory(const QString& produitId, const docdb::Map& data, std::vector<Repair>* repairs) {
    docdb::Value stock = data.value(K::stock);
    if (stock.isString()) {
        const auto number = numberInText(stock.toString());
        if (number) {
            if (repairs) repairs->push_back({produitId, *number});
            stock = *number;
        } else {
            // One unreadable stock must not hide the shop's other categories from the till.
            qCWarning(lcVisible) << "product" << produitId << "has an unreadable stock; counted as 0";
            stock = docdb::Value(0);
        }
    }
    const docdb::Value tracked = data.value(K::suivreStock);
    // Only a stored true counts as tracked. An untracked product counts at any stock; a tracked
    // one needs more than 0, so "3" counts while "0" does not, though both are listed for repair.
    const bool counts = stockOf(stock) > 0 || !(tracked.isBool() && tracked.toBool());
    if (!counts) return QString();
    const docdb::Value categorie = data.value(K::categorie);
    if (!categorie.isMap()) return QString();
    const docdb::Value id = categorie.toMap().value(CategorieKeys::id);
    return id.isString() ? id.toString() : QString();
}

bool VisibleCategories::hiddenForStock(const docdb::Map& data) {
    const docdb::Value tracked = data.value(K::suivreStock);
    if (!(tracked.isBool() && tracked.toBool())) return false;
    // An absent stock reads as 0, so a tracked product without one is hidden, as is one with a
    // negative stock.
    const docdb::Value stock = data.value(K::stock);
    if (stock.isString()) return numberInText(stock.toString()).value_or(docdb::Value(0)).toDouble() <= 0;
    return stockOf(stock) <= 0;
}

void VisibleCategories::noteStock(const QString& produitId, const docdb::Map* data) {
    if (data && hiddenForStock(*data)) outOfStock_.insert(produitId);
    else outOfStock_.remove(produitId);
}

void VisibleCategories::tellOutOfStock() {
    // Without a watcher nothing is marked as told, so one set later still gets the number at the
    // next product change.
    if (!produitsSeen_ || !onOutOfStock_) return;
    const int count = int(outOfStock_.size());
    // toldOutOfStock_ starts empty, so the first count is told even when it is 0. If one product
    // sells out as another is restocked, the number stands and nothing is told.
    if (toldOutOfStock_ == count) return;
    toldOutOfStock_ = count;
    onOutOfStock_(count);
}

void VisibleCategories::repairStock(WriteGuardService& guard, const docdb::Database& db, const Repair& repair) {
    runInBackground(repairInBackground(guard, db, repair), logBackgroundFailure(QStringLiteral("stock text repair")));
}
