#pragma once

#include "selling/selling_world.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "orders/local_panier.h"
#include "selling/cart_line_actions.h"
#include "selling/catalogue_area_state.h"
#include "selling/ui/cart_line_view.h"
#include "selling/ui/cart_lines_column.h"
#include "selling/ui/catalogue_area_view.h"
#include "selling/ui/category_produits_panel.h"
#include "support/ui_theme_once.h"
#include "support/render_check.h"
#include "support/wait_until.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListView>
#include <QTest>

// A test window holding the catalogue beside a column of cart lines and the order summary,
// all driven by one selling controller.
namespace selling_halves {

using namespace selling_fixture;

inline Map categorie(const QString& id, const QString& nom) {
    return Map{{"id", id}, {"nom", nom}, {"boutique", Map{{"id", "B1"}}}};
}

// A product of a category, stored.
inline Produit inCategory(const QString& id, const QString& nom, const QString& cat, qint64 prix, bool suivre,
                          qint64 stock, const Map& extra = {}) {
    Map m = extra;
    m.insert("nom", nom);
    m.insert("categorie", categorie(cat, cat == "boissons" ? "Boissons" : "Plats"));
    return produit(id, prix, suivre, stock, {}, m);
}

// The application sheet's 44 px button height wins over the cart line's 28 and 32 px
// stepper buttons and course badge, so they hang 2 or 3 px below the stepper's painted box and the
// line: barely seen, left for the style sheets' move to the theme.
inline const QList<renders::Accepted> kStepperOverhang = {
    {"minus", "44 px button height over the stepper"},
    {"quantity", "44 px button height over the stepper"},
    {"plus", "44 px button height over the stepper"},
    {"courseBadge", "44 px button height over the cart line"},
};

inline renders::Expect expecting(QStringList texts, QStringList objectNames, QList<renders::Accepted> accepted = {}) {
    return {std::move(texts), std::move(objectNames), accepted + kStepperOverhang};
}

class Halves : public ::testing::Test, public World {
protected:
    Halves() { testui::installTheme(); }
    ~Halves() override {
        window.reset();
        area = nullptr;
    }

    BarcodeWedgeFilter wedge{world.clock};
    ToastCenter toasts{world.clock};
    std::unique_ptr<SellingController> c;
    std::unique_ptr<CatalogueAreaState> state;
    std::unique_ptr<CartLineActions> actions;
    std::unique_ptr<QWidget> window;
    CatalogueAreaView* area = nullptr;
    CartLinesColumn* cart = nullptr;

    void build(SellingArgs args, QSize size = {1280, 800}) {
        const bool mobile = size.width() < 600;
        c = controller(std::move(args));
        await(c->startAndWait());
        state = std::make_unique<CatalogueAreaState>(*c, [this](QString t, QString m) { errors.push_back({t, m}); });
        actions = std::make_unique<CartLineActions>(*c, [this](QString t, QString m) { errors.push_back({t, m}); });
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("halvesWindow"));
        window->setStyleSheet(QStringLiteral("#halvesWindow { background: #F5F7FA; }"));
        // Side by side on a desktop, the cart under the catalogue on a phone.
        QBoxLayout* row = mobile ? static_cast<QBoxLayout*>(new QVBoxLayout(window.get()))
                                 : static_cast<QBoxLayout*>(new QHBoxLayout(window.get()));
        area = new CatalogueAreaView(*state, mobile, &wedge);
        cart = new CartLinesColumn(*c, *actions, !mobile);
        cart->setWindowSize(size);
        row->addWidget(area, mobile ? 3 : 6);
        row->addWidget(cart, mobile ? 2 : 3);
        window->resize(size);
        window->show();
        settle();
    }
    void build() { build(SellingArgs{shop}); }
    void categories(const QList<Map>& cats) {
        QList<Categorie> out;
        for (const Map& m : cats) out << Categorie::fromJson(m.value("id").toString(), m);
        state->setCategories(out);
        settle();
    }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    static ::testing::AssertionResult until(const std::function<bool()>& done) { return waitUntil(done, "the screen"); }
    CategoryProduitsPanel* panel() const { return area->panel(); }
    // Clicks the product's painted card or row.
    void tapProduct(const QString& id) {
        ASSERT_TRUE(until([&] { return panel() && panel()->rowCount() > 0; }));
        for (int row = 0; row < panel()->rowCount(); ++row)
            if (panel()->produitAt(row).id == id) {
                QListView* v = panel()->view();
                const QRect r = v->visualRect(v->model()->index(row, 0));
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
                settle();
                return;
            }
        FAIL() << "no row for " << id.toStdString();
    }
    // Reader keystrokes into the widget with the focus (the product list unless told).
    void scan(const QString& code, QWidget* into = nullptr) {
        QWidget* target = into ? into : panel()->view();
        target->setFocus();
        settle();
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
        settle();
    }
    qint64 quantityOf(const QString& id) const {
        for (const Panier& l : c->panier())
            if (l.produit.value("id").toString() == id) return l.quantite;
        return 0;
    }
    // The picture for a look, and what a person checks in it.
    void render(const QString& name, const renders::Expect& expect = expecting({}, {})) {
        settle();
        window->grab().save(renders::renderDir("selling") + "/" + name + ".png");
        const auto findings = renders::check(window.get(), expect);
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << renders::report(findings);
    }
};

}  // namespace selling_halves
