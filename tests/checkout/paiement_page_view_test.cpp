// What the checkout screen shows for a page state and a user: its switches, summary lines,
// buttons, cart lines, customer card and the special checkouts' banner.
#include "checkout/paiement_page_state.h"
#include "foundation/write_guard_service.h"
#include "checkout/paiement_page_view.h"
#include "checkout_world.h"

#include "foundation/local_keys.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "support/session_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace V = PaiementPageView;

// A test stores a shop, then a cart, then builds a page. page() hands over whatever storeShop()
// kept last, so calling it before storeShop() would give the page a default-made Boutique. The
// view functions take the page and, where the role matters, the user as plain arguments, so one
// page can be asked about several users.
class ViewTest : public ::testing::Test, public CheckoutWorld {
protected:
    ViewTest() { useSession(world); }
    // An extra key replaces the default of the same name: {"tva", 0.0} turns the 18 % shop into
    // one without VAT. The same map goes to the database and into `stored`, so the document and
    // the object given to the page agree. A second call in a test starts again from the defaults
    // and drops the earlier extras.
    void storeShop(const Map& extra = {}) {
        Map m{{"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"sender_name", "AWA"}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc("B1").set(m));
        stored = Boutique::fromJson("B1", m);
    }
    // Writes the whole cart under the user's key, so a later call replaces the lines rather than
    // adding to them. A page already built keeps what it loaded.
    void storeCart(const Array& lines) { world.kv().write(LocalKeys::panier(user.id), Value(lines)); }
    // The line id is the product id plus "-l", so riz gives "riz-l". Two lines of one product in a
    // cart would share an id.
    static Map line(const Map& produit, qint64 qte, const Map& pack) {
        return Map{{"id", produit.value("id").toString() + "-l"}, {"produit", produit}, {"quantite", qte}, {"conditionnement", pack}};
    }
    // The args are taken by value because the shop is filled in here; a boutique set by the caller
    // is overwritten. Loading is awaited before the page is returned, so the tests can read the
    // cart and the totals at once.
    std::unique_ptr<PaiementPageState> page(CheckoutArgs a = {}) {
        a.boutique = stored;
        auto p = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), a, std::make_shared<NoPrompts>());
        await(p->loadData());
        return p;
    }
    // A disabled button is kept in the list with "(off)" after its key, so a single comparison
    // checks which buttons are there, their order and whether each can be pressed.
    static QStringList keys(const std::vector<V::Action>& actions) {
        QStringList out;
        for (const auto& a : actions) out << a.key + (a.enabled ? "" : "(off)");
        return out;
    }
    static QList<V::SummaryLine::Kind> kinds(const std::vector<V::SummaryLine>& lines) {
        QList<V::SummaryLine::Kind> out;
        for (const auto& l : lines) out << l.kind;
        return out;
    }
    Boutique stored;
    // It carries no "tva" key, so rice pays no VAT unless its product document says otherwise.
    const Map riz{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 1000}};
    const Map unit{{"nom", "Unité"}, {"prix_vente", 1000}};
};

using K = V::SummaryLine::Kind;

TEST_F(ViewTest, VatSwitchAndLinesFollowTheRateAndTheSwitch) {
    storeShop({{"tva", 0.0}});
    storeCart({line(riz, 2, unit)});
    auto none = page();
    EXPECT_FALSE(V::showsVatSwitch(*none));
    // The switch is hidden at rate 0, but the state can still be set. Forcing it on shows that the
    // summary itself leaves out the VAT line and doesn't rely on the switch being hidden.
    none->setAppliquerTva(true);
    EXPECT_FALSE(kinds(V::summaryLines(*none)).contains(K::vat));

    storeShop();
    storeCart({line(Map{{"id", "t"}, {"nom", "T"}, {"prix_vente", 1000}, {"tva", true}}, 2, unit)});
    auto taxed = page();
    ASSERT_TRUE(V::showsVatSwitch(*taxed));
    // The rate is stored as a fraction and shown as a percentage: 0.18 becomes "18".
    EXPECT_EQ(V::vatSwitchLabel(*taxed), trParams("apply_vat", {{"tva", "18"}}));
    taxed->setAppliquerTva(true);
    EXPECT_EQ(kinds(V::summaryLines(*taxed)), (QList<K>{K::totalHt, K::vat, K::finalAmount}));
}

// The switch says which products pay the VAT, and that it does nothing when none of the cart's does.
TEST_F(ViewTest, VatSwitchSaysWhichProductsItAppliesTo) {
    storeShop();
    storeCart({line(riz, 2, unit)});
    EXPECT_EQ(V::vatSwitchHint(*page()), AppTranslations::tr("apply_vat_no_product"));
    storeCart({line(riz, 2, unit), line(Map{{"id", "t"}, {"nom", "T"}, {"prix_vente", 1000}, {"tva", true}}, 1, unit)});
    // The count is of cart lines, not of units: rice has quantity 2 and T quantity 1, yet the text
    // says 1 of 2, not 1 of 3.
    EXPECT_EQ(V::vatSwitchHint(*page()), "Seuls les produits marqués « TVA » sur leur fiche la paient : 1 article sur 2 dans ce panier.");
}

// A product flagged for VAT after it went into the cart pays it without emptying the cart, and one
// unflagged since no longer does.
TEST_F(ViewTest, TheCartFollowsAProductsVatFlag) {
    storeShop();
    // The product documents contradict the copies held in the cart lines: rice is flagged here but
    // not in the cart, T the other way round. They must be stored before page() runs, since the
    // flags are taken up while it loads.
    await(world.db().collection("produits").doc("riz").set(Map{{"nom", "Riz"}, {"prix_vente", 1000}, {"tva", true}}));
    await(world.db().collection("produits").doc("t").set(Map{{"nom", "T"}, {"prix_vente", 1000}, {"tva", false}}));
    storeCart({line(riz, 2, unit), line(Map{{"id", "t"}, {"nom", "T"}, {"prix_vente", 1000}, {"tva", true}}, 1, unit)});
    auto p = page();
    p->setAppliquerTva(true);
    EXPECT_EQ(p->montantTva(), 360);  // 18 % of the rice's 2 000, none on T
    // The hint alone can't tell which line is taxed, as it would read the same with the cart's old
    // flags. The amount above settles it: the old flags would give 180, the VAT on T's 1 000.
    EXPECT_EQ(V::vatSwitchHint(*p), "Seuls les produits marqués « TVA » sur leur fiche la paient : 1 article sur 2 dans ce panier.");
}

TEST_F(ViewTest, ButtonsAndSaveByKindOfSaleUserAndDiscountSource) {
    storeShop();
    storeCart({line(riz, 2, unit)});
    const auto admin = std::optional<Utilisateur>(makeUser("A", "Ali", QString("Administrateur")));
    const auto commercial = std::optional<Utilisateur>(makeUser("C", "Coumba", QString("Commerciale")));

    auto sale = page();
    EXPECT_EQ(keys(V::actions(*sale, admin)), (QStringList{"pay", "discount", "coupon"}));
    EXPECT_EQ(V::saveButtonKey(*sale, admin), "save_order");
    // The commercial user loses only "pay". The save button changes with it, from an order to a
    // draft.
    EXPECT_EQ(keys(V::actions(*sale, commercial)), (QStringList{"discount", "coupon"}));
    EXPECT_EQ(V::saveButtonKey(*sale, commercial), "save_as_draft");
    // With a coupon applied the discount button stays in view but is off, while the coupon button
    // stays on.
    sale->applyCoupon("P1", "NOEL", 100);
    EXPECT_EQ(keys(V::actions(*sale, admin)), (QStringList{"pay", "discount(off)", "coupon"}));
    const auto lines = V::summaryLines(*sale);
    // This has to stop the test when the lines differ, because lines[1] below would be out of
    // range in a shorter list.
    ASSERT_EQ(kinds(lines), (QList<K>{K::totalHt, K::discount, K::finalAmount}));
    EXPECT_TRUE(lines[1].removable);
    EXPECT_TRUE(lines[1].text.contains("NOEL"));

    // A reduction that comes from a changed price removes both the discount and the coupon
    // buttons, instead of turning them off as a coupon does to the discount.
    CheckoutArgs changed;
    changed.reduction = 200;
    changed.reductionSource = QString("prix_modifie");
    EXPECT_EQ(keys(V::actions(*page(changed), admin)), QStringList{"pay"});

    // A proforma has no action buttons even for an administrator, and its reduction of 200 gets no
    // discount line. What still depends on the role is the save button.
    CheckoutArgs proforma;
    proforma.proformat = true;
    proforma.reduction = 200;
    proforma.reductionSource = QString("remise");
    auto pro = page(proforma);
    pro->chooseClient(Customer{"K1", "Awa"});
    EXPECT_TRUE(V::actions(*pro, admin).empty());
    EXPECT_EQ(V::saveButtonKey(*pro, admin), "save_invoice");
    EXPECT_EQ(V::saveButtonKey(*pro, commercial), "save_as_draft");
    EXPECT_FALSE(V::showsSmsSwitch(*pro));
    EXPECT_FALSE(kinds(V::summaryLines(*pro)).contains(K::discount));

    // The invoice date: administrators, and a user without a role.
    EXPECT_TRUE(V::appBar(*sale, makeUser("N", "Nobody")).invoiceDate);
    EXPECT_TRUE(V::appBar(*sale, admin).invoiceDate);
    EXPECT_FALSE(V::appBar(*sale, commercial).invoiceDate);
}

TEST_F(ViewTest, CartLinesNameTheirPackagingAndShowWholesaleOnlyPastTheThreshold) {
    storeShop();
    const Map carton{{"nom", "Carton"}, {"prix_vente", 1000}};
    // The packaging is named in the title only when the product has more than one: with the unit
    // alone it is "Savon", with unit and carton it is "Savon (Carton)".
    const Map oneUnit{{"id", "a"}, {"nom", "Savon"}, {"prix_vente", 1000}, {"conditionnements", Array{unit}}};
    const Map twoUnits{{"id", "b"}, {"nom", "Savon"}, {"prix_vente", 1000}, {"conditionnements", Array{unit, carton}}};
    EXPECT_EQ(V::cartItemTitle(oneUnit, unit), "Savon");
    EXPECT_EQ(V::cartItemTitle(twoUnits, carton), "Savon (Carton)");

    const Map gros{{"id", "g"}, {"nom", "Huile"}, {"prix_vente", 1000}, {"prix_gros", 800}, {"seuil_gros", 10}};
    const Map grosUnit{{"prix_vente", 1000}};
    storeCart({line(gros, 9, grosUnit)});
    auto below = page();
    const V::CartLine b = V::cartLine(*below, below->panier().front());
    EXPECT_FALSE(b.gros);
    EXPECT_TRUE(b.struckPrice.isEmpty());
    EXPECT_EQ(b.quantity, "x9");
    EXPECT_FALSE(kinds(V::summaryLines(*below)).contains(K::wholesale));

    // The threshold counts as reached at exactly 10. The line then costs 10 x 800 = 8 000, and the
    // normal price of 1 000 moves to the struck-out text, which is empty at 9.
    storeCart({line(gros, 10, grosUnit)});
    auto past = page();
    const V::CartLine p = V::cartLine(*past, past->panier().front());
    EXPECT_TRUE(p.gros);
    EXPECT_EQ(p.unitPrice, Money::moneyFormat(Value(800), "GNF", false));
    EXPECT_EQ(p.struckPrice, Money::moneyFormat(Value(1000), "GNF", false));
    EXPECT_EQ(p.lineTotal, Money::moneyFormat(Value(8000), "GNF", false));
    EXPECT_TRUE(kinds(V::summaryLines(*past)).contains(K::wholesale));
}

TEST_F(ViewTest, CustomerCardBannerAndSpecialCheckouts) {
    EXPECT_EQ(V::customerInitial(""), "?");
    EXPECT_EQ(V::customerInitial("awa"), "A");

    struct Case {
        QString type;
        QString cardTitle;
        bool allowsRecipient;
        bool banner;
        QString appTitle;
    };
    // The answers vary independently, so no single flag can stand for a special checkout: cargo
    // refuses a recipient in the picker while pressing allows one, yet both have a banner and a
    // title of their own.
    for (const Case& c : std::vector<Case>{{"Commerce général", "select_client", true, false, "back_to_cash"},
                                           {"Entreprise de cargo", "cargo_section_client", false, true, "cargo_checkout_title"},
                                           {"Pressing & blanchisserie", "select_client", true, true, "pressing_checkout_title"}}) {
        storeShop({{"type_activite", c.type}});
        storeCart({});
        auto p = page();
        EXPECT_EQ(V::customerCardTitleKey(stored), c.cardTitle) << c.type.toStdString();
        EXPECT_EQ(V::pickerAllowsCargoRecipient(stored), c.allowsRecipient);
        EXPECT_EQ(V::appBar(*p, std::nullopt).titleKey, c.appTitle);
        const auto b = V::banner(*p);
        ASSERT_EQ(b.has_value(), c.banner);
        if (b) EXPECT_FALSE(b->lines.has_value()) << "an empty cart shows no count";
    }
    // `stored` is still the pressing shop from the last pass of the loop, which is why a banner
    // exists to be dereferenced. It counts two lines.
    storeCart({line(riz, 1, unit), line(Map{{"id", "sel"}, {"nom", "Sel"}, {"prix_vente", 500}}, 1, unit)});
    EXPECT_EQ(V::banner(*page())->lines, 2);

    // A delivery business settles the recipient when a customer is picked.
    storeShop({{"type_activite", "Entreprise de livraison"}});
    Customer without{"K1", "Awa"};
    Customer with{"K2", "Binta"};
    with.telephoneDestinataire = "611";
    EXPECT_EQ(V::pick(stored, without), V::Pick::chooseThenRecipientSheet);
    EXPECT_EQ(V::pick(stored, with), V::Pick::confirmRecipient);
    // Back to a shop without the delivery type, the same customer with a recipient's phone is
    // simply chosen. The phone matters only together with the type of business.
    storeShop();
    EXPECT_EQ(V::pick(stored, with), V::Pick::choose);
}

}  // namespace
