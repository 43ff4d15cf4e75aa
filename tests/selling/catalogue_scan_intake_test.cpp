// Wedge scans into the catalogue: added, refused with a toast, or dropped while the search
// field has the focus or another route is on top.
#include "selling/catalogue_scan_intake.h"

#include <gtest/gtest.h>

namespace {

struct Hooks : CatalogueSellingHooks {
    QStringList chosen, errors;
    QCoro::Task<std::optional<Produit>> produitByBarcode(QString code) override {
        if (code != QStringLiteral("6111")) co_return std::nullopt;
        Produit p;
        p.nom = QStringLiteral("Coca");
        co_return p;
    }
    void productChosen(const Produit& p) override { chosen << p.nom; }
    void showError(const QString& title, const QString& message) override { errors << title + "/" + message; }
};

}  // namespace

TEST(CatalogueScanIntake, ScansAddOrWarnOnlyOnTheCurrentRouteWithoutSearchFocus) {
    struct Case {
        const char* code;
        bool current, focused;
        QStringList chosen, errors;
    } cases[] = {
        {"6111", true, false, {"Coca"}, {}},
        {"9999", true, false, {}, {"no_product/no_product_for_barcode"}},
        {"6111", true, true, {}, {}},
        {"6111", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        platform::FakeClock clock;
        BarcodeWedge wedge(clock);
        Hooks hooks;
        CatalogueScanIntake intake(wedge, hooks, [&] { return c.current; }, [&] { return c.focused; });
        wedge.dispatch(QString::fromLatin1(c.code));
        EXPECT_EQ(hooks.chosen, c.chosen) << c.code << c.current << c.focused;
        EXPECT_EQ(hooks.errors, c.errors) << c.code << c.current << c.focused;
    }
}
