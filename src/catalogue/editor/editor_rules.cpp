/*
 * Holds the product editor's rules as functions without widgets or database access. ShopTraits
 * condenses the shop's settings, and startState uses them to choose the form's first switches and
 * product type. On saving, validate looks for price conflicts and preparePayload turns the form
 * values into the map to store, with the digital patch laid over it last. Amounts are read through
 * one helper that accepts numbers and text.
 */
#include "catalogue/editor/editor_rules.h"

#include "session/site_web_offre_produits.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

#include <algorithm>

namespace K = ProduitKeys;

namespace {
bool isTrue(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isBool() && v.toBool();
}

// Reads an amount as a whole number: the double 9.99 gives 9 and the text " 1500 " gives 1500. A
// missing value, or text that is not a whole number, gives 0.
qint64 wholeOf(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) return qint64(v.toDouble());
    if (const auto text = records::textForm(v)) return text->trimmed().toLongLong();
    return 0;
}

// A field on screen that holds 0 or nothing is stored as null.
void nullWhenEmpty(docdb::Map& values, const QString& key) {
    if (!values.contains(key)) return;
    const docdb::Value v = values.value(key);
    const auto text = records::textForm(v);
    if (v.isNull() || !text || text->trimmed().isEmpty() || wholeOf(values, key) == 0)
        values.insert(key, docdb::Value());
}
}  // namespace

namespace EditorRules {

ShopTraits ShopTraits::of(const Boutique& shop) {
    ShopTraits t;
    const auto type = shop.boutiqueType();
    t.pressing = type == BoutiqueType::pressingBlanchisserie;
    t.cargo = type == BoutiqueType::entrepriseCargo;
    t.livraison = type == BoutiqueType::entrepriseLivraison;
    t.fleuristeCadeau = type == BoutiqueType::fleuristeJardinerie || type == BoutiqueType::boutiqueCadeaux;
    t.hospitality = shop.isHospitality();
    t.vat = shop.tva > 0;
    t.tracksExpiry = shop.suivrePeremption;
    t.sellsPhysical = shop.siteWeb.vendProduitsPhysiques();
    t.storefrontActive = shop.siteWeb.actif;
    t.giftComposer = shop.siteWeb.composerCadeauActif;
    t.allowedTypes = SiteWebOffreProduits::allowedLivraisonTypes(shop.siteWeb.typesOffre);
    return t;
}

// A single allowed type is taken as it is. With several, the physical type wins wherever it stands
// in the list, and the first entry is used only when it is absent; an empty list sets no
// restriction and gives physical.
QString defaultProductType(const QStringList& allowed) {
    if (allowed.size() == 1) return allowed.first();
    if (allowed.isEmpty() || allowed.contains(LivraisonTypes::physique)) return LivraisonTypes::physique;
    return allowed.first();
}

// An existing product brings its own switches, and fromCategorieId is ignored for it. A new one
// takes its defaults from the shop. The corrections at the end apply to both.
StartState startState(const ShopTraits& shop, const std::optional<Produit>& produit,
                      const std::optional<QString>& fromCategorieId) {
    StartState s;
    if (produit) {
        s.suivreStock = produit->suivreStock;
        s.suivrePeremption = produit->suivrePeremption;
        s.sendSms = produit->sendSms;
        s.includePrice = produit->includePrice;
        s.publieEnLigne = produit->publieEnLigne;
        s.passageCuisine = produit->passageCuisine;
        s.tva = produit->tva;
        s.tarifAuPoids = produit->tarifAuPoids;
        // Codes without a text form are left out of the editable list.
        for (const docdb::Value& code : produit->codeBarres)
            if (const auto text = records::textForm(code)) s.barcodes.append(*text);
        s.productType = produit->typeLivraison.isEmpty() ? LivraisonTypes::physique : produit->typeLivraison;
        if (const auto id = records::textForm(produit->categorie.value(CategorieKeys::id)); id && !id->isEmpty())
            s.selectedCategorieId = *id;
    } else {
        s.publieEnLigne = shop.storefrontActive;
        if (shop.pressing) s.suivreStock = false;
        s.productType = defaultProductType(shop.allowedTypes);
        s.selectedCategorieId = fromCategorieId;
    }
    // A stored type the shop no longer offers is replaced as well, not only a default one. An
    // empty list allows each type.
    if (!shop.allowedTypes.isEmpty() && !shop.allowedTypes.contains(s.productType))
        s.productType = shop.allowedTypes.first();
    // Has to follow the type correction above, because the final type decides whether stock is
    // tracked. Expiry comes after it in turn, as it depends on tracked stock and starts off for a
    // new product.
    if (s.productType != LivraisonTypes::physique) s.suivreStock = false;
    if (!produit || !s.suivreStock) s.suivrePeremption = false;
    return s;
}

std::optional<Refusal> validate(const docdb::Map& values) {
    const qint64 vente = wholeOf(values, K::prixVente);
    const qint64 achat = wholeOf(values, K::prixAchat);
    // Only a product with tracked stock is held to its purchase price, and 0 on either side means
    // not set. Selling at 900 what cost 1000 is refused; selling at 1000 passes.
    if (isTrue(values, K::suivreStock) && vente > 0 && achat > 0 && vente < achat)
        return Refusal{QStringLiteral("sale_price_must_exceed_purchase_price"),
                       QStringLiteral("sale_price_lower_than_purchase")};
    // An empty wholesale field reads 0, which is present: the rule then holds on the price.
    const auto present = [&](const QString& key) {
        const auto text = records::textForm(values.value(key));
        return values.contains(key) && text && !text->isEmpty();
    };
    if (present(K::prixGros) && present(K::seuilGros)) {
        const qint64 gros = wholeOf(values, K::prixGros);
        // Stricter than the rule above: equal prices are refused too, so with a sale price of 1000
        // a wholesale price of 1000 fails and 999 passes.
        if (vente > 0 && gros > 0 && gros >= vente)
            return Refusal{QStringLiteral("wholesale_price_must_be_lower"), QStringLiteral("invalid_wholesale_price")};
    }
    return std::nullopt;
}

// Works on its own copy of the form values and returns it. Later steps overwrite earlier ones, so
// their order matters.
docdb::Map preparePayload(docdb::Map values, const PayloadInput& in) {
    nullWhenEmpty(values, K::prixGros);
    nullWhenEmpty(values, K::seuilGros);
    docdb::Array codes;
    for (const QString& c : SearchTerms::dedupeBarcodes(in.barcodes)) codes.push_back(docdb::Value(c));
    values.insert(K::codeBarres, codes);
    values.insert(K::publieEnLigne, in.publieEnLigne);
    // Either source is enough to turn tracking on, the form value or the editor's own state.
    const bool tracked = isTrue(values, K::suivreStock) || in.suivreStock;
    values.insert(K::suivreStock, tracked);
    bool peremption = false;
    // Expiry needs both tracked stock and a shop that follows it. The form's value then takes
    // precedence, and the editor's state is used only when the form has no such field.
    if (tracked && in.traits.tracksExpiry)
        peremption = values.contains(K::suivrePeremption) ? isTrue(values, K::suivrePeremption) : in.suivrePeremption;
    values.insert(K::suivrePeremption, peremption);
    // An untracked item in a shop of this kind has no stock figures, so quantities, threshold and
    // purchase price typed earlier are cleared.
    if (in.traits.pressing && !tracked) {
        values.insert(K::suivreStock, false);
        values.insert(K::suivrePeremption, false);
        values.insert(K::stock, 0);
        values.insert(K::seuilCritique, docdb::Value());
        values.insert(K::prixAchat, 0);
    }
    if (in.traits.cargo && !values.contains(K::tarifAuPoids)) values.insert(K::tarifAuPoids, in.tarifAuPoids);
    if (in.shop) values.insert(QStringLiteral("boutique"), in.shop->toJson());
    const QString role = records::textForm(values.value(K::roleCadeau)).value_or(QString()).trimmed();
    if (!role.isEmpty()) {
        values.insert(K::roleCadeau, role);
    } else {
        values.remove(K::roleCadeau);
        // The delete marker is needed only when an edited product has a role stored that the form
        // has now emptied. In the other cases the key is simply left out.
        if (!in.isNew && !in.storedRoleCadeau.value_or(QString()).trimmed().isEmpty())
            values.insert(K::roleCadeau, docdb::FieldValue::deleteField());
    }
    // The form holds just the category's id, while the product stores the category's whole map. An
    // id that matches none of the given categories leaves the field out of the payload.
    const QString chosen = records::textForm(values.value(K::categorie)).value_or(QString());
    values.remove(K::categorie);
    if (in.categories)
        for (const Categorie& c : *in.categories)
            if (!c.id.isEmpty() && c.id == chosen) values.insert(K::categorie, c.toJson());
    // Comes last so that the digital fields win: a patch with tracking off replaces the value
    // computed above.
    for (const auto& [key, value] : in.digitalPatch) values.insert(key, value);
    return values;
}

// The sort ignores case, and being stable it keeps categories whose names differ only in case in
// their former order.
void sortCategories(std::vector<Categorie>& categories) {
    std::stable_sort(categories.begin(), categories.end(),
                     [](const Categorie& a, const Categorie& b) { return a.nom.toLower() < b.nom.toLower(); });
}

// The kind is tested too, because other transforms, such as a server timestamp, are values to
// write and not removals.
bool isDeleteMarker(const docdb::Value& value) {
    return value.isTransform() && value.toTransform().kind == docdb::Transform::Kind::Delete;
}

// Keeps the ASCII digits only, so "12 a3" gives "123"; digits of other scripts, which
// QChar::isDigit would accept, are dropped.
QString digitsOnly(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

}  // namespace EditorRules
