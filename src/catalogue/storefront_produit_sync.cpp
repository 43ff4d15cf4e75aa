/*
 * Builds and writes the public storefront copy of a product from its stored map. A change enters
 * through applyProductPatch, which drops patches without a trigger key, merges the rest over the
 * held record and passes the result to syncFromMap; syncAllPublishedForBoutique feeds it a shop's
 * stored products instead. syncFromMap either has the copy of an unpublished product deleted or
 * lets buildDocument assemble a new one with the category, price, promotion and digital helpers.
 * The time is read once per product from the guard's clock and passed down, so one document is
 * judged at a single instant.
 */
#include "catalogue/storefront_produit_sync.h"

#include "catalogue/asset_digital_keys.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/produit.h"
#include "catalogue/produit_livraison.h"
#include "catalogue/produit_option_vitrine.h"
#include "catalogue/produit_vitrine_keys.h"
#include "catalogue/readings.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "session/boutique_keys.h"
#include "session/storefront_public_sync.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStorefrontProduit, "dorvik.storefront.produit")

namespace K = ProduitKeys;
namespace PV = ProduitVitrineKeys;

namespace StorefrontProduitSync {

namespace {

std::optional<QString> textOf(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)); }

// An absent text becomes a default Value, so its field is still inserted; fields that may be
// missing altogether are guarded by an if in buildDocument instead.
docdb::Value orNull(const std::optional<QString>& text) { return text ? docdb::Value(*text) : docdb::Value(); }

// A switch the storefront reads as a boolean: a stored value of another kind stops the
// product from being published rather than publishing a guess.
bool strictBool(const docdb::Map& product, const QString& key, bool fallback) { return records::boolOr(product, key, fallback); }

docdb::Array jsonList(const auto& records) {
    docdb::Array out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back(docdb::Value(r.toJson()));
    return out;
}

}  // namespace

// Built on the first call and then reused. A product field that buildDocument or its helpers read
// must be listed here, or a patch changing only that field would leave the public copy stale until
// some other sync.
QStringList triggerKeys() {
    static const QStringList keys = {
        K::publieEnLigne, K::nom, K::prixVente, K::prixVenteEnLigne, K::description, K::image,
        K::includePrice, K::suivreStock, K::stock, K::ordreVitrine, K::categorie, K::optionsVitrine,
        K::variantesVitrine, K::suivreStockVariantesVitrine, K::imagesVitrine, K::delaiLivraison,
        K::paiementTrancheActif, K::acompteType, K::acompteValeur, K::promoVitrineActif,
        K::prixPromoVitrine, K::promoBadgeVitrine, K::promoFinVitrine, K::roleCadeau, K::typeLivraison,
        K::modeLivraisonDigital, K::assetsDigitaux};
    return keys;
}

// Looks at the keys alone: a patch that rewrites a field with the value it already holds still
// counts, and so does one that deletes the field.
bool touchesStorefront(const docdb::Map& patch) {
    const QStringList& keys = triggerKeys();
    for (const auto& [key, value] : patch)
        if (keys.contains(key)) return true;
    return false;
}

docdb::Map mergedWithPatch(const docdb::Map& productJson, const docdb::Map& patch) {
    docdb::Map merged = productJson;
    for (const auto& [key, value] : patch) {
        // A removed key reads as absent further on, so the usual fallbacks take over: deleting the
        // online price makes resolvePrixVitrine use the normal sale price.
        if (value.isTransform())
            merged.remove(key);
        else
            merged.insert(key, value);
    }
    return merged;
}

// The copy carries the product's own id, so a repeated sync lands on the same document and a
// delete needs no query.
docdb::DocumentReference publicCopy(const docdb::Database& db, const QString& productId) {
    return db.collection(collection).doc(productId);
}

// Descends from category to shop to company and goes no deeper where a level is not a map. The
// category's own id, image and name are still read when it names no shop.
CategorieInfo categorieInfo(const docdb::Map& product) {
    CategorieInfo info;
    const docdb::Value categorie = product.value(K::categorie);
    if (!categorie.isMap()) return info;
    const docdb::Map cat = categorie.toMap();
    if (const docdb::Value shop = cat.value(CategorieKeys::boutique); shop.isMap()) {
        const docdb::Map shopMap = shop.toMap();
        info.boutiqueId = textOf(shopMap, BoutiqueKeys::id);
        // The company is embedded in the shop, so without a shop map its id stays none as well.
        if (const docdb::Value ent = shopMap.value(BoutiqueKeys::entreprise); ent.isMap())
            info.entrepriseId = textOf(ent.toMap(), BoutiqueKeys::id);
    }
    info.categorieId = textOf(cat, CategorieKeys::id);
    info.categorieImage = textOf(cat, CategorieKeys::image);
    info.categorieNom = textOf(cat, CategorieKeys::nom);
    return info;
}

// With an online price of 4500 and a sale price of 5000 the result is 4500; with an online price
// of 0 it is 5000.
qint64 resolvePrixVitrine(const docdb::Map& product) {
    if (const auto online = readings::positiveWhole(product.value(K::prixVenteEnLigne))) return *online;
    return readings::wholeByTextOr(product.value(K::prixVente), 0);
}

// Starts from the answer for no promotion, which both early returns give back: the online price
// shown and nothing crossed out. With an online price of 5000 and a promotional price of 4000, it
// shows 4000 and crosses out 5000; a promotional price of 5000 is refused because it reduces
// nothing.
PromoVitrine resolvePromoVitrine(const docdb::Map& product, const QDateTime& now) {
    PromoVitrine out;
    const qint64 price = resolvePrixVitrine(product);
    out.prixAffiche = price;
    const std::optional<qint64> promo = readings::wholeByText(product.value(K::prixPromoVitrine));
    const std::optional<QDateTime> end = Produit::parsePromoFin(product.value(K::promoFinVitrine));
    if (!records::isExactlyTrue(product, K::promoVitrineActif) || !promo || *promo <= 0 || *promo >= price) return out;
    // An end equal to now already counts as over, and a promotion whose end is none runs until it
    // is switched off.
    if (end && *end <= now) return out;
    out.prixBarre = price;
    out.prixAffiche = *promo;
    out.applies = true;
    out.fin = end;
    return out;
}

int digitalAssetCount(const docdb::Map& product) { return int(ProduitLivraison::parseAssets(product.value(K::assetsDigitaux)).size()); }

std::optional<QString> digitalFormatLabel(const docdb::Map& product) {
    // The stored text, not its normalised form: only a product stored as digital has a format.
    const docdb::Value type = product.value(K::typeLivraison);
    if (!type.isString() || type.toString() != LivraisonTypes::digital) return std::nullopt;
    const std::optional<QString> mode = ProduitLivraison::normalizeMode(product.value(K::modeLivraisonDigital));
    // A mode of none equals neither text, so such a product goes on to the file test.
    if (mode == QLatin1String("cle") || mode == QLatin1String("formation")) return mode;
    const std::vector<docdb::Map> assets = ProduitLivraison::parseAssets(product.value(K::assetsDigitaux));
    if (assets.empty()) return std::nullopt;
    // Only the first file decides, and a missing type becomes an empty text that matches no test
    // and leads to the file's name.
    const QString mime = textOf(assets.front(), AssetDigitalKeys::mime).value_or(QString());
    if (mime.contains(QLatin1String("pdf"))) return QStringLiteral("PDF");
    // Must be tested before zip: the standard type "application/epub+zip" contains both words and
    // would otherwise be labelled ZIP.
    if (mime.contains(QLatin1String("epub"))) return QStringLiteral("EPUB");
    if (mime.contains(QLatin1String("zip"))) return QStringLiteral("ZIP");
    return textOf(assets.front(), AssetDigitalKeys::nom);
}

// Because the result replaces the public document whole, an optional field left out here also
// disappears from the copy. A new product field reaches the public only when it is inserted by
// name.
std::optional<docdb::Map> buildDocument(const QString& productId, const docdb::Map& product, const QDateTime& now) {
    const CategorieInfo info = categorieInfo(product);
    // Tested before the strict switches are read, so a product without a shop gives none even when
    // one of them would throw.
    if (!info.boutiqueId || info.boutiqueId->isEmpty()) return std::nullopt;
    const PromoVitrine promo = resolvePromoVitrine(product, now);
    const auto options = ProduitOptionVitrine::parseList(product.value(K::optionsVitrine));
    const auto variants = ProduitVarianteVitrine::parseList(product.value(K::variantesVitrine));
    const QStringList images =
        Produit::parseImagesVitrine(product.value(K::imagesVitrine), textOf(product, K::image).value_or(QString()));
    const bool tranches = records::isExactlyTrue(product, K::paiementTrancheActif);
    // A name of spaces only counts as none; other names are published trimmed.
    const std::optional<QString> categorieNom =
        info.categorieNom && !info.categorieNom->trimmed().isEmpty() ? std::optional(info.categorieNom->trimmed()) : std::nullopt;

    docdb::Map doc;
    doc.insert(PV::produitId, productId);
    doc.insert(PV::boutiqueId, *info.boutiqueId);
    doc.insert(PV::entrepriseId, info.entrepriseId.value_or(QString()));
    doc.insert(PV::nom, textOf(product, K::nom).value_or(QString()));
    // This is the price to pay, not the stored sale price: during a promotion from 5000 to 4000 it
    // holds 4000, and prixBarreVitrine holds 5000.
    doc.insert(PV::prixVente, promo.prixAffiche);
    doc.insert(PV::description, orNull(textOf(product, K::description)));
    // The first gallery image takes precedence, so the cover and the gallery start with the same
    // picture; the product's own image serves only when the gallery is empty.
    doc.insert(PV::image, images.isEmpty() ? orNull(textOf(product, K::image)) : docdb::Value(images.front()));
    // Without a stored value the price is included and stock is not tracked. A throw from either
    // switch comes before any write, so the existing copy is left as it was.
    doc.insert(PV::includePrice, strictBool(product, K::includePrice, true));
    doc.insert(PV::suivreStock, strictBool(product, K::suivreStock, false));
    // A stock below zero is published as 0, so -3 becomes 0. The explicit qint64 is needed because
    // the literal 0 is an int and std::max wants both arguments of one type.
    doc.insert(PV::stock, std::max<qint64>(0, readings::wholeByTextOr(product.value(K::stock), 0)));
    doc.insert(PV::ordreVitrine, readings::wholeByTextOr(product.value(K::ordreVitrine), 0));
    doc.insert(PV::categorieId, orNull(info.categorieId));
    doc.insert(PV::categorieNom, orNull(categorieNom));
    doc.insert(PV::categorieImage, orNull(info.categorieImage));
    if (!options.empty()) doc.insert(PV::optionsVitrine, jsonList(options));
    if (!variants.empty()) doc.insert(PV::variantesVitrine, jsonList(variants));
    // Unlike the two strict switches above, a value of another kind counts as false here and does
    // not stop the product.
    doc.insert(PV::suivreStockVariantesVitrine, records::isExactlyTrue(product, K::suivreStockVariantesVitrine));
    if (!images.isEmpty()) {
        docdb::Array list;
        for (const QString& i : images) list.push_back(docdb::Value(i));
        doc.insert(PV::imagesVitrine, list);
    }
    if (const QString delai = readings::trimmedText(product.value(K::delaiLivraison)); !delai.isEmpty())
        doc.insert(PV::delaiLivraison, delai);
    doc.insert(PV::paiementTrancheActif, tranches);
    // Deposit terms go out only while payment in instalments is on, and each one is written only
    // if it can be read, so either may be present without the other.
    if (tranches) {
        if (const auto type = textOf(product, K::acompteType)) doc.insert(PV::acompteType, *type);
        if (const auto valeur = readings::wholeByText(product.value(K::acompteValeur))) doc.insert(PV::acompteValeur, *valeur);
    }
    // Publishes the outcome and not the stored switch: a promotion still switched on but past its
    // end goes out as false, with none of its details.
    doc.insert(PV::promoVitrineActif, promo.applies);
    if (promo.applies) {
        // Holds a value here, because resolvePromoVitrine sets it before it sets applies.
        doc.insert(PV::prixBarreVitrine, *promo.prixBarre);
        if (const QString badge = readings::trimmedText(product.value(K::promoBadgeVitrine)); !badge.isEmpty())
            doc.insert(PV::promoBadgeVitrine, badge);
        if (const auto fin = Produit::serializePromoFin(promo.fin)) doc.insert(PV::promoFinVitrine, *fin);
    }
    // The trim only tests for a blank text; the role itself is written as stored.
    if (const auto role = textOf(product, K::roleCadeau); role && !role->trimmed().isEmpty()) doc.insert(PV::roleCadeau, *role);
    doc.insert(PV::typeLivraison, ProduitLivraison::normalizeType(product.value(K::typeLivraison)));
    if (const auto mode = ProduitLivraison::normalizeMode(product.value(K::modeLivraisonDigital)))
        doc.insert(PV::modeLivraisonDigital, *mode);
    if (const int count = digitalAssetCount(product); count > 0) doc.insert(PV::digitalAssetCount, count);
    if (const auto label = digitalFormatLabel(product); label && !label->trimmed().isEmpty())
        doc.insert(PV::digitalFormatLabel, label->trimmed());
    // The server fills in the time of the write, so a wrong device clock does not affect it.
    doc.insert(PV::updatedAt, docdb::FieldValue::serverTimestamp());
    return doc;
}

// The arguments other than guard are taken by value, so they live in the coroutine's frame across
// the await. guard is a reference and must outlive the task.
QCoro::Task<void> syncFromMap(WriteGuardService& guard, docdb::Database db, QString productId, docdb::Map productMap) {
    if (productId.isEmpty()) co_return;
    if (!records::isExactlyTrue(productMap, K::publieEnLigne)) {
        auto removal = remove(guard, db, productId);
        co_await removal;
        co_return;
    }
    const std::optional<docdb::Map> doc = buildDocument(productId, productMap, guard.clock().now());
    // A category that names no shop: no storefront to publish in, and none whose earlier copy
    // this product map could speak for, so that copy stays.
    if (!doc) co_return;
    // Reached only with a complete document, since a throw in buildDocument ends the task before
    // this.
    guardedSet(guard, publicCopy(db, productId), *doc);
}

// Rebuilds from the whole merged record and not from the patch alone: the public document is
// replaced whole, so fields the patch does not name would be lost.
QCoro::Task<void> applyProductPatch(WriteGuardService& guard, docdb::Database db, docdb::Map patch, Produit product) {
    if (product.id.isEmpty() || !touchesStorefront(patch)) co_return;
    auto sync = syncFromMap(guard, db, product.id, mergedWithPatch(product.toJson(), patch));
    co_await sync;
}

QCoro::Task<void> remove(WriteGuardService& guard, docdb::Database db, QString productId) {
    if (productId.isEmpty()) co_return;
    guardedDelete(guard, publicCopy(db, productId));
    co_return;
}

QCoro::Task<void> syncAllPublishedForBoutique(WriteGuardService& guard, docdb::Database db, QString boutiqueId, QString entrepriseId) {
    if (boutiqueId.isEmpty() || entrepriseId.isEmpty()) co_return;
    // One try covers the query and the loop: an exception from one product ends the run for those
    // after it, while the writes of those before it have already been started.
    try {
        auto read = getQueryOfflineSafe(guard, Produit::getPublishedByBoutique(db, boutiqueId, entrepriseId));
        const docdb::QuerySnapshot products = co_await read;
        for (const docdb::DocumentSnapshot& product : products.docs()) {
            // Without this test, a record that is not exactly published would make syncFromMap
            // delete its copy in the middle of a republish.
            if (!records::isExactlyTrue(product.data(), K::publieEnLigne)) continue;
            auto sync = syncFromMap(guard, db, product.id(), product.data());
            co_await sync;
        }
    } catch (const std::exception& e) {
        qCWarning(lcStorefrontProduit) << "republishing the products of shop" << boutiqueId << "stopped:" << e.what();
    }
}

// A plain function, not a coroutine: it moves its arguments into the other sync's task and returns
// that task to the caller.
QCoro::Task<void> removeAllForBoutique(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    return StorefrontPublicSync::removeAllForBoutique(std::move(db), guard, std::move(boutiqueId));
}

}  // namespace StorefrontProduitSync
