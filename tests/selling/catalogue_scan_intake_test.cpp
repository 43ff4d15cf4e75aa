// Wedge scans into the catalogue: added, refused with a toast, or dropped while another route
// is on top.
#include "selling/catalogue_scan_intake.h"

#include <gtest/gtest.h>

namespace {

// Records what the intake reports instead of touching a cart or a screen, so each case compares
// both lists whole and a stray choice or toast fails it as much as a missing one.
struct Hooks : CatalogueSellingHooks {
    QStringList chosen, errors;
    QCoro::Task<std::optional<Produit>> produitByBarcode(QString code) override {
        // An unknown code is an empty result and not an exception; the intake has to turn it into
        // the toast.
        if (code != QStringLiteral("6111")) co_return std::nullopt;
        Produit p;
        p.nom = QStringLiteral("Coca");
        co_return p;
    }
    void productChosen(const Produit& p) override { chosen << p.nom; }
    void showError(const QString& title, const QString& message) override { errors << title + "/" + message; }
};

}  // namespace

TEST(CatalogueScanIntake, ScansAddOrWarnOnlyOnTheCurrentRoute) {
    struct Case {
        const char* code;
        bool current;
        QStringList chosen, errors;
    } cases[] = {
        {"6111", true, {"Coca"}, {}},
        {"9999", true, {}, {"no_product/no_product_for_barcode"}},
        {"6111", false, {}, {}},
    };
    for (const Case& c : cases) {
        platform::FakeClock clock;
        BarcodeWedge wedge(clock);
        Hooks hooks;
        CatalogueScanIntake intake(wedge, hooks, [&] { return c.current; });
        // Nothing is awaited after the dispatch: the lookup above finishes without suspending, so
        // both lists can be read at once.
        wedge.dispatch(QString::fromLatin1(c.code));
        EXPECT_EQ(hooks.chosen, c.chosen) << c.code << c.current;
        EXPECT_EQ(hooks.errors, c.errors) << c.code << c.current;
    }
}
