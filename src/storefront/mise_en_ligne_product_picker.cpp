/*
 * Loads one shop's products, keeps the set of chosen ids beside them and writes the publication of
 * the chosen ones. ensureProducts must have succeeded before a selection means anything, since it
 * fills the list and makes the first selection. The toggles then change only the set of ids and
 * emit changed. publishSelected walks the list, patches what is chosen but not yet online, and
 * marks what landed in the same list. It emits no signal itself, so its caller has to announce the
 * new marks.
 */
#include "storefront/mise_en_ligne_product_picker.h"

#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/error_texts.h"
#include "foundation/offline_safe.h"
#include "session/boutique.h"
#include "session/session_services.h"
#include "shop_admin/shop_settings_service.h"

#include <QPointer>

#include <algorithm>

namespace {
namespace MelPickerK = ProduitKeys;
}  // namespace

int MiseEnLigneProductPicker::productColumns(int width) { return width >= 1100 ? 3 : width >= 700 ? 2 : 1; }

// The photo chip gives way to the all chip: with 5 products, 3 of them with a photo, 3 selected
// lights withPhoto, but with 3 products that all have a photo, 3 selected lights all only. An
// empty shop lights none and disables the box.
MiseEnLigneProductPicker::BulkChips MiseEnLigneProductPicker::bulkChips(int selectedCount, int total, int withPhotoCount) {
    BulkChips c;
    c.all = total > 0 && selectedCount == total;
    c.withPhoto = !c.all && selectedCount == withPhotoCount && withPhotoCount > 0;
    c.none = selectedCount == 0;
    c.toggleEnabled = total > 0;
    return c;
}

MiseEnLigneProductPicker::MiseEnLigneProductPicker(ShopSettingsService& settings, const SessionUserSource& session, const Boutique& shop,
                                                   QObject* parent)
    : QObject(parent), settings_(settings), session_(session), shop_(shop) {}

QString MiseEnLigneProductPicker::entrepriseId() const { return shop_.entreprise.value(QStringLiteral("id")).toString(); }

int MiseEnLigneProductPicker::withPhotoCount() const {
    return int(std::count_if(products_.begin(), products_.end(), [](const MiseEnLigneWizardProduct& p) { return p.hasPhoto(); }));
}

// A product both online and selected counts once: 2 online and 3 selected, one of them in both
// groups, give 4.
int MiseEnLigneProductPicker::onlineCount() const {
    const bool none = selected_.isEmpty();
    return int(std::count_if(products_.begin(), products_.end(), [&](const MiseEnLigneWizardProduct& p) {
        return p.publieEnLigne || (!none && selected_.contains(p.id));
    }));
}

// The set has no order of its own, so the list is walked to give the ids in display order.
QStringList MiseEnLigneProductPicker::selectedInOrder() const {
    QStringList ids;
    for (const MiseEnLigneWizardProduct& p : products_)
        if (selected_.contains(p.id)) ids.append(p.id);
    return ids;
}

// Returns at once when the list is loaded or a read is running, so callers may ask again freely;
// after a failure neither flag is set, and the next call reads again.
QCoro::Task<void> MiseEnLigneProductPicker::ensureProducts() {
    if (loaded_ || loading_) co_return;
    QPointer<MiseEnLigneProductPicker> self(this);
    loading_ = true;
    error_.reset();
    emit changed();
    const QString entreprise = entrepriseId().trimmed();
    // The query filters on the enterprise as well as the shop, so without an enterprise id it is
    // not sent and the load error is shown instead.
    if (entreprise.isEmpty()) {
        loading_ = false;
        error_ = T("storefront_publish_load_error");
        emit changed();
        co_return;
    }
    std::vector<MiseEnLigneWizardProduct> built;
    std::optional<QString> failure;
    try {
        const SessionServices& s = settings_.sessionServices();
        const docdb::Query query = s.db.collection(MelPickerK::collection)
                                       .whereEqualTo(MelPickerK::categorieEntrepriseId, entreprise)
                                       .whereEqualTo(MelPickerK::categorieBoutiqueId, shop_.id);
        QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(s.guard, query);
        const docdb::QuerySnapshot snapshot = co_await read;
        const std::vector<docdb::DocumentSnapshot> docs = snapshot.docs();
        built.reserve(docs.size());
        for (const docdb::DocumentSnapshot& doc : docs) built.push_back(MiseEnLigneWizardProduct::fromDoc(doc.id(), doc.data()));
        // Sorted by lower-cased name; being stable, products with the same name keep the order of
        // the snapshot.
        std::stable_sort(built.begin(), built.end(), [](const MiseEnLigneWizardProduct& a, const MiseEnLigneWizardProduct& b) {
            return a.nom.toLower() < b.nom.toLower();
        });
    } catch (...) {
        failure = ErrorTexts::shown(std::current_exception());
    }
    // The picker may have been destroyed during the read; no member may be touched before this
    // check.
    if (!self) co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
    } else {
        // The list is replaced only after a complete read, so a failure leaves the earlier
        // products and selection in place.
        products_ = std::move(built);
        selected_.clear();
        for (const MiseEnLigneWizardProduct& p : products_)
            if (p.publieEnLigne || p.hasPhoto()) selected_.insert(p.id);
        loaded_ = true;
    }
    emit productsReset();
    emit changed();
}

// Clearing loaded_ lets a full read run again, which also resets the selection if it succeeds;
// while a read is still running the call starts no second one.
void MiseEnLigneProductPicker::retryProducts() {
    loaded_ = false;
    runInBackground(ensureProducts());
}

void MiseEnLigneProductPicker::toggleProduct(const QString& id) {
    // remove returns false when the id was not in the set, which is the case where it has to be
    // added.
    if (!selected_.remove(id)) selected_.insert(id);
    emit changed();
}

void MiseEnLigneProductPicker::selectAllProducts() {
    selected_.clear();
    for (const MiseEnLigneWizardProduct& p : products_) selected_.insert(p.id);
    emit changed();
}

void MiseEnLigneProductPicker::selectProductsWithPhoto() {
    selected_.clear();
    for (const MiseEnLigneWizardProduct& p : products_)
        if (p.hasPhoto()) selected_.insert(p.id);
    emit changed();
}

void MiseEnLigneProductPicker::selectNoneProducts() {
    selected_.clear();
    emit changed();
}

void MiseEnLigneProductPicker::toggleAllProducts() {
    if (products_.empty()) return;
    allSelected() ? selectNoneProducts() : selectAllProducts();
}

// Products already online count as chosen but get no patch: 5 chosen with 2 online gives chosen 5
// and 3 writes. With nothing to write it returns early without a failure.
QCoro::Task<MiseEnLigneProductPicker::Published> MiseEnLigneProductPicker::publishSelected() {
    QPointer<MiseEnLigneProductPicker> self(this);
    Published out;
    QStringList ids;
    std::vector<ProduitBulkPatch> changes;
    for (const MiseEnLigneWizardProduct& p : products_) {
        if (!selected_.contains(p.id)) continue;
        ++out.chosen;
        if (p.publieEnLigne) continue;
        ids.append(p.id);
        // The product is rebuilt from its kept document data, and the patch carries the
        // publication flag alone, so no other field is changed by it.
        changes.push_back(ProduitBulkPatch{Produit::fromJson(p.id, p.data), docdb::Map{{MelPickerK::publieEnLigne, true}}});
    }
    if (changes.empty()) co_return out;
    try {
        const SessionServices& s = settings_.sessionServices();
        const ProduitBulkWriter writer(session_, s.db, s.guard);
        QCoro::Task<ProduitBulkReport> writing = writer.write(std::move(changes), QStringLiteral("mise en ligne publish"));
        const ProduitBulkReport report = co_await writing;
        if (!self) co_return out;
        for (MiseEnLigneWizardProduct& p : products_) {
            // A report can be partly successful, so each product is marked only if its own write
            // landed. The kept data is updated too, so that a later rebuild of the product starts
            // from the published state.
            if (!ids.contains(p.id) || !report.landed(p.id)) continue;
            p.publieEnLigne = true;
            p.data.insert(MelPickerK::publieEnLigne, true);
        }
        // Only the first refusal is told, even when several products were refused.
        if (!report.refused.empty()) out.failure = ErrorTexts::shown(report.refused.front().reason);
    } catch (...) {
        if (!self) co_return out;
        out.failure = ErrorTexts::shown(std::current_exception());
    }
    co_return out;
}
