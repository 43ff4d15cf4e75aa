/*
 * Checks how the sale unit form turns typed text into a stored unit, a new list of units and a
 * patch for the product. Nearly all of it goes through SaleUnitForm::build, which takes the
 * current list, the input, the unit being edited if there is one, and a function that makes ids.
 * Its result holds either the unit, list and patch, or an error key with the field it concerns.
 * The deletion patch, the single-field checks and the id maker are tested on their own.
 */
#include "catalogue/sale_unit_form.h"

#include "catalogue/conditionnement_keys.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace U = ConditionnementKeys;

namespace {
// The total is a Value so that a case can store it as a number, a text, a real or nothing. The
// quantity stays "1" whatever the total, so a result of 24 on the carton can only come from its
// total of 12.
Map unit(const char* id, const char* nom, Value total, qint64 prix = 0, Value gros = Value(), Value seuil = Value()) {
    return Map{{U::id, id}, {U::nom, nom}, {U::quantite, "1"}, {U::totalUnite, total},
               {U::prixVente, prix}, {U::prixGros, gros}, {U::seuilGros, seuil}};
}
const Array threeUnits{Value(unit("u1", "Unité", 1, 500)), Value(unit("c1", "Carton", 12, 5500)),
                       Value(unit("p1", "Palette", 480, 200000))};

// An empty base id means that the unit is not defined through another one.
SaleUnitForm::Input input(const char* nom, const char* qty, const char* base = "", qint64 prix = 6000) {
    SaleUnitForm::Input in;
    in.nom = nom;
    in.quantite = qty;
    in.uniteBaseId = base;
    in.prixVente = prix;
    return in;
}
// Stands in for the random id maker, so that the id of a new unit can be compared exactly.
QString fixedId() { return QStringLiteral("new-id"); }
QStringList namesOf(const Array& units) {
    QStringList out;
    for (const Value& u : units) out << u.toMap().value(U::nom).toString();
    return out;
}
}  // namespace

// With a base, the total is the typed quantity times the base's own total: 2 on a carton of 12
// gives 24. Without one the quantity is not used: a new unit gets 1 and an edited unit keeps the
// total it has in the current list. The last case passes an edited copy saying 999 while the list
// says 480, and 480 wins.
TEST(SaleUnitForm, TotalUniteFollowsTheBaseOrKeepsTheStoredConversion) {
    struct Case {
        const char* what;
        Array units;
        SaleUnitForm::Input in;
        std::optional<Map> edited;
        qint64 total;
    };
    const Array unitOnly{Value(unit("u1", "Unité", 1))};
    const std::vector<Case> cases = {
        {"carton of 12 on the unit", unitOnly, input("Carton", "12", "u1"), std::nullopt, 12},
        {"2 on the carton", threeUnits, input("Pack", "2", "c1"), std::nullopt, 24},
        {"text total on the base", Array{Value(unit("u1", "Unité", "6"))}, input("Lot", "2", "u1"), std::nullopt, 12},
        {"whole real on the base", Array{Value(unit("u1", "Unité", 6.0))}, input("Lot", " 3 ", "u1"), std::nullopt, 18},
        {"new without a base, whatever the quantity", threeUnits, input("Sac", "50"), std::nullopt, 1},
        {"edited without a base keeps its stored value", threeUnits, input("Palette", "40"), unit("p1", "Palette", 480), 480},
        {"edited without a base reads the current list", threeUnits, input("Palette", "40"), unit("p1", "Palette", 999), 480},
    };
    for (const Case& c : cases) {
        const auto o = SaleUnitForm::build(c.units, c.in, c.edited, fixedId);
        ASSERT_TRUE(o.ok()) << c.what;
        EXPECT_EQ(o.unit.value(U::totalUnite), Value(c.total)) << c.what;
        // The typed text is kept untouched even where the calculation reads past its spaces: " 3 "
        // is stored as such while the total is 3 times 6, or 18.
        EXPECT_EQ(o.unit.value(U::quantite), Value(c.in.quantite)) << c.what;  // stored as typed
    }
}

// A quantity that was typed wrong is reported on its field, with the whole number message. When
// the trouble is in the stored units (a base that is gone, a total of 1.5, no total at all) no
// field is to blame, so the field is empty and the general save error is given.
TEST(SaleUnitForm, FailuresSayWhyAndBuildNothing) {
    struct Case {
        const char* what;
        Array units;
        SaleUnitForm::Input in;
        std::optional<Map> edited;
        QString field, key;
    };
    // One unit whose total is not whole and one whose total is null: neither can serve as a
    // conversion.
    const Array oddBase{Value(unit("u1", "Unité", 1.5)), Value(unit("x1", "Vrac", Value()))};
    const std::vector<Case> cases = {
        {"quantity abc on a base", threeUnits, input("Pack", "abc", "u1"), std::nullopt, U::quantite, SaleUnitForm::wholeNumberKey},
        {"decimal quantity on a base", threeUnits, input("Pack", "2.5", "u1"), std::nullopt, U::quantite, SaleUnitForm::wholeNumberKey},
        {"zero on a base", threeUnits, input("Pack", "0", "u1"), std::nullopt, U::quantite, SaleUnitForm::wholeNumberKey},
        {"base gone meanwhile", threeUnits, input("Pack", "2", "gone"), std::nullopt, QString(), SaleUnitForm::saveErrorKey},
        {"base total not whole", oddBase, input("Pack", "2", "u1"), std::nullopt, QString(), SaleUnitForm::saveErrorKey},
        {"edited stored total absent", oddBase, input("Vrac", "1"), unit("x1", "Vrac", Value()), QString(), SaleUnitForm::saveErrorKey},
    };
    for (const Case& c : cases) {
        const auto o = SaleUnitForm::build(c.units, c.in, c.edited, fixedId);
        EXPECT_FALSE(o.ok()) << c.what;
        EXPECT_EQ(o.errorField, c.field) << c.what;
        EXPECT_EQ(o.errorKey, c.key) << c.what;
    }
    // "abc" without a base is no conversion at all: the unit holds one.
    EXPECT_TRUE(SaleUnitForm::build(threeUnits, input("Pack", "abc"), std::nullopt, fixedId).ok());
}

// Follows the list and the product's own prices through an edit, an addition and a deletion. The
// product takes over a unit's prices only when a save leaves exactly one unit in the list.
TEST(SaleUnitForm, ListOrderAndProductPrices) {
    // Editing the first of three moves it to the end, under its own id.
    auto edited = SaleUnitForm::build(threeUnits, input("Unité", "1", "", 550), unit("u1", "Unité", 1), fixedId);
    // The patch is dereferenced below, so the test stops here if nothing was built.
    ASSERT_TRUE(edited.ok());
    EXPECT_EQ(namesOf(edited.units), QStringList({"Carton", "Palette", "Unité"}));
    EXPECT_EQ(edited.unit.value(U::id), Value("u1"));
    EXPECT_EQ(edited.patch->keys(), QStringList({"conditionnements"}));  // several units: prices stay

    // A list left with one unit gives the product that unit's prices.
    const Array one{Value(unit("u1", "Unité", 1, 500))};
    SaleUnitForm::Input in = input("Unité", "1", "", 750);
    in.prixGros = 700;
    in.seuilGros = "10";
    const auto single = SaleUnitForm::build(one, in, unit("u1", "Unité", 1), fixedId);
    ASSERT_TRUE(single.ok());
    // The prices come from the input, not from the edited copy, whose price is 0. The threshold
    // typed as "10" is written to the product as a number.
    EXPECT_EQ(*single.patch, (Map{{"conditionnements", Value(single.units)}, {"prix_vente", 750}, {"prix_gros", 700}, {"seuil_gros", 10}}));
    // The first unit of an empty list is also the only one, so it sets the product's price too.
    const auto added = SaleUnitForm::build(Array{}, input("Sac", "1", "", 900), std::nullopt, fixedId);
    EXPECT_EQ(added.patch->value("prix_vente"), Value(900));
    EXPECT_EQ(added.unit.value(U::id), Value("new-id"));

    // A wholesale threshold without a wholesale price is not stored.
    SaleUnitForm::Input noPrice = input("Sac", "1");
    noPrice.seuilGros = "10";
    const auto dropped = SaleUnitForm::build(threeUnits, noPrice, std::nullopt, fixedId);
    EXPECT_TRUE(dropped.unit.value(U::prixGros).isNull());
    EXPECT_TRUE(dropped.unit.value(U::seuilGros).isNull());
    // The dropped values stay in the unit as nulls: all eight keys are written each time, in this
    // order.
    EXPECT_EQ(dropped.unit.keys(), QStringList({"nom", "id", "unite_base", "quantite", "total_unite", "prix_vente", "prix_gros", "seuil_gros"}));

    // Deleting down to one unit writes the list alone: the product's prices stay.
    const Map deletion = SaleUnitForm::deletionPatch(Array{threeUnits[0], threeUnits[1]}, "c1");
    // One unit remains here as well, but unlike a save, a deletion does not touch the prices.
    EXPECT_EQ(deletion, (Map{{"conditionnements", Value(Array{threeUnits[0]})}}));
}

TEST(SaleUnitForm, FieldChecksAndNewIds) {
    EXPECT_EQ(SaleUnitForm::checkRequired("  "), SaleUnitForm::requiredKey);
    EXPECT_TRUE(SaleUnitForm::checkRequired("Carton").isEmpty());
    EXPECT_TRUE(SaleUnitForm::checkThreshold("", "abc").isEmpty());  // no wholesale price: not read
    // Once there is a wholesale price the threshold is read, and must be a whole number.
    EXPECT_EQ(SaleUnitForm::checkThreshold("700", "abc"), SaleUnitForm::wholeNumberKey);
    EXPECT_TRUE(SaleUnitForm::checkThreshold("700", "12").isEmpty());
    // The form of a random UUID: the third group starts with the version, 4, and the fourth with
    // 8, 9, a or b.
    static const QRegularExpression v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const QString a = SaleUnitForm::newUnitId(), b = SaleUnitForm::newUnitId();
    EXPECT_TRUE(v4.match(a).hasMatch()) << qPrintable(a);
    EXPECT_NE(a, b);
}
