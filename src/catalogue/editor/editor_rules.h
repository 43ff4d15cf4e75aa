#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The editor's rules without any state: what a shop's kind changes in the form, how a product
// starts, the two price rules and the payload written to "produits". The form values are a map
// keyed by stored field name: money and number fields as whole numbers in the stored unit
// (0 when empty), switches as booleans, texts as typed; a field not on screen is absent.
namespace EditorRules {

inline const QString createCategoryValue = QStringLiteral("__create_category__");

// What the shop's kind and settings change in the form.
struct ShopTraits {
    bool pressing = false;
    bool cargo = false;
    bool livraison = false;
    bool fleuristeCadeau = false;
    bool hospitality = false;
    bool vat = false;             // the shop's "tva" rate is above 0
    bool tracksExpiry = false;    // the shop's own "suivre_peremption"
    bool sellsPhysical = true;    // the storefront offer includes physical goods
    bool storefrontActive = false;
    bool giftComposer = false;    // "composer_cadeau_actif" of the storefront settings
    QStringList allowedTypes;     // "physique", "digital", "service" in this order

    static ShopTraits of(const Boutique& shop);
    bool showsRoleCadeau() const { return fleuristeCadeau || giftComposer; }
    bool showsMessages() const { return livraison || cargo; }
};

// The type a new product starts with: the only allowed one, else "physique" when allowed,
// else the first.
QString defaultProductType(const QStringList& allowedTypes);

// The editor's switches and type when it opens.
struct StartState {
    bool suivreStock = true;
    bool suivrePeremption = false;
    bool sendSms = true;
    bool includePrice = true;
    bool publieEnLigne = false;
    bool passageCuisine = false;
    bool tarifAuPoids = false;
    bool tva = false;
    QString productType = QStringLiteral("physique");
    QStringList barcodes;
    std::optional<QString> selectedCategorieId;
};
StartState startState(const ShopTraits& shop, const std::optional<Produit>& produit,
                      const std::optional<QString>& fromCategorieId);

struct Refusal {
    QString messageKey;
    QString titleKey;
};
// The first price rule broken, or none.
std::optional<Refusal> validate(const docdb::Map& values);

// Everything the payload takes besides the form values.
struct PayloadInput {
    bool isNew = true;
    const Boutique* shop = nullptr;
    ShopTraits traits;
    std::optional<QString> storedRoleCadeau;  // the edited product's role
    bool suivreStock = true;
    bool suivrePeremption = false;
    bool publieEnLigne = false;
    bool tarifAuPoids = false;
    QStringList barcodes;
    const std::vector<Categorie>* categories = nullptr;
    docdb::Map digitalPatch;  // copied last, over every other key
};
docdb::Map preparePayload(docdb::Map values, const PayloadInput& in);

// Orders by the lower-cased name, code unit by code unit.
void sortCategories(std::vector<Categorie>& categories);

// The database's field-delete marker.
bool isDeleteMarker(const docdb::Value& value);

// Keeps the digits only: the number fields take nothing else.
QString digitsOnly(const QString& text);

}  // namespace EditorRules
