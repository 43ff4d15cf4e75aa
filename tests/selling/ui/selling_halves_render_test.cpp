// Renders of the two halves, looked at: the catalogue as grid, table and list, the cart lines
// wide and compact with the summary, the count of articles hidden for want of stock, in French
// and English, on a desktop and a phone.
#include "selling_halves_fixture.h"

#include "foundation/local_keys.h"
#include "platform/key_value_store.h"

using namespace selling_halves;

namespace {

// Stores thirteen products, then builds, fills and pictures the screen once per look. SetUp leaves
// the window unbuilt because the locale, view mode and shop differ from one look to the next.
class HalvesRenders : public Halves {
protected:
    void SetUp() override {
        const char* names[] = {"Coca-Cola 33 cl", "Fanta orange", "Eau minérale Coyah 1,5 L", "Jus de bissap maison",
                               "Sprite", "Bière Skol", "Malta Guinness", "Café Touba", "Thé vert à la menthe",
                               "Yaourt nature", "Lait caillé", "Jus de gingembre"};
        for (int i = 0; i < 12; ++i) {
            Map extra;
            if (i == 1) extra = Map{{"prix_gros", 800}, {"seuil_gros", 12}};
            if (i == 5)
                extra = Map{{"conditionnements", Array{pack("skol_u", "Bouteille", 1, 1500), pack("skol_c", "Casier", 12, 16000)}}};
            // Ids are padded to two digits, p00 to p11. Prices climb by 500, so p01 costs 1500 and
            // p02 2000, but p09 is set to 0. Every third product from p00 on has the suivre flag,
            // and the stock is 5 + i.
            storeProduct(inCategory(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), QString::fromUtf8(names[i]),
                                    "boissons", i == 9 ? 0 : 1000 + 500 * i, i % 3 == 0, 5 + i, extra));
        }
        storeProduct(inCategory("riz", "Riz gras", "plats", 25000, false, 0));
    }
    void fill() {
        // The looks share one stored cart, so the lines of the previous look are cleared first.
        await(Panier::empty(TestWorld::kv()));
        for (const char* id : {"p00", "p01", "p03"}) {
            const auto doc = await(world.db().collection("produits").doc(id).get());
            const Produit p = Produit::fromJson(id, doc.data());
            await(c->addOrRemoveItemInCart(p, p.primaryConditionnement()));
        }
        const auto doc = await(world.db().collection("produits").doc("p01").get());
        const Produit fanta = Produit::fromJson("p01", doc.data());
        // The 14 lies above p01's seuil_gros of 12, with a prix_gros of 800 against its normal
        // 1500.
        await(c->addOrRemoveItemInCart(fanta, fanta.primaryConditionnement(), SellingController::CartChange{true, 14, true, false}));
        // The note goes straight into the store, behind the controller's back, so loadPanier has
        // to read the cart again before the note can be drawn.
        await(LocalPanier::updatePanierNote(TestWorld::kv(), QStringLiteral("Bien frais, sans glaçons"), c->panier()[0].produit));
        await(c->loadPanier());
    }
    void shoot(const QString& locale, const QString& mode, QSize size, bool hospitality) {
        // These three settings come before build, which starts the controller and creates the
        // views.
        AppTranslations::setLocale(locale);
        TestWorld::kv().write(LocalKeys::viewTypeProduit, mode);
        shop = makeShop(hospitality ? "Restauration" : QString(), false);
        build(SellingArgs{shop}, size);
        categories({categorie("boissons", "Boissons"), categorie("plats", "Plats"), categorie("c3", "Desserts"),
                    categorie("c4", "Entrées"), categorie("c5", "Grillades"), categorie("c6", "Cocktails sans alcool")});
        state->setOutOfStockCount(3);
        fill();
        ASSERT_TRUE(until([&] { return panel() && panel()->rowCount() > 0; }));
        // A grid in fr_FR at width 1280 is named halves_grid_fr_1280; a hospitality shop adds
        // _resto, which keeps the looks from overwriting each other.
        const QString name = QStringLiteral("halves_%1_%2_%3%4")
                                 .arg(mode, locale.left(2))
                                 .arg(size.width())
                                 .arg(hospitality ? "_resto" : "");
        const QString hidden = AppTranslations::trParams(QStringLiteral("selling_out_of_stock_hidden"), {{QStringLiteral("count"), QStringLiteral("3")}});
        render(name, expecting({"Coca-Cola 33 cl", "Fanta orange", "Bien frais", hidden, AppTranslations::tr(QStringLiteral("selling_add_stock"))},
                               {"catalogueSearch", "cartLines", "outOfStockNotice"}));
        // The window goes before the controller because its views were built on that controller.
        window.reset();
        c.reset();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
};

}  // namespace

TEST_F(HalvesRenders, DesktopAndPhoneInBothLanguages) {
    for (const QString locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        // Three looks per language make six pictures; the list is the one taken at phone size, and
        // the grid the one without hospitality.
        shoot(locale, "grid", renders::desktop, false);
        shoot(locale, "table", renders::desktop, true);
        shoot(locale, "list", renders::phone, true);
    }
}
