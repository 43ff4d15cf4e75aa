/*
 * Tests the digital delivery part of the product form and the page that holds a product's keys, on
 * a fake world with its own clock, storage and file picker. Widgets are built from that world,
 * then settle() advances the clock and runs the event loop so that loading and delayed reports
 * finish before anything is checked. The first two tests look up child widgets by object name and
 * act on them as a user would. The last one saves pictures of the section and the keys page for
 * each locale and two window sizes.
 */
#include "catalogue/digital_produit_service.h"
#include "catalogue/digital_routes.h"
#include "catalogue/ui/produit_cles_digitales_page.h"
#include "catalogue/ui/produit_digital_section.h"

#include "../digital_fixture.h"
#include "foundation/app_translations.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <iostream>

#include <gtest/gtest.h>

#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
using testui::installTheme;

// Advances the fake clock by 10 × 50 = 500 ms in all. Events are processed after each step, so
// work queued by one timer can start the next before the clock moves on; a single jump of 500 ms
// would not give it that chance.
void settle(platform::FakeClock& clock) {
    for (int i = 0; i < 10; ++i) {
        clock.advance(50);
        QApplication::processEvents();
    }
}

Produit produit(Map extra) {
    Map m{{K::nom, QStringLiteral("Pack Formation Excel")}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Produit::fromJson(QStringLiteral("p1"), m);
}

// The section as the product form shows it: in a titled card on the page background.
QWidget* inPage(QWidget* section) {
    // The page has no parent, so the caller owns it, and with it the section, which the layouts
    // below place inside it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    // Makes Qt paint a background from a style sheet on this plain widget.
    page->setAttribute(Qt::WA_StyledBackground);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 16);
    auto* card = new Card;
    card->setMaximumWidth(760);
    auto* body = new QVBoxLayout(card);
    // The shadow margins are added to the padding; without them the content would run into the
    // space kept for the card's shadow.
    const QMargins m = Card::shadowMargins();
    body->setContentsMargins(m.left() + 16, m.top() + 14, m.right() + 16, m.bottom() + 14);
    auto* title = new QLabel(::tr(QStringLiteral("digital_type_livraison")));
    title->setStyleSheet(Theme::sheet(QStringLiteral("color:@darkText;font-size:16px;font-weight:800;")));
    body->addWidget(title);
    body->addWidget(section);
    // With a Maximum policy the card does not grow taller than its size hint, and the stretch
    // under it takes the spare height.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* centred = new QHBoxLayout;
    // The card has the only non-zero stretch factor, so it takes the width first, up to its 760
    // px. On a 1280 px page the rest goes to the two sides; on a 390 px page the card fills the
    // row.
    centred->addStretch(0);
    centred->addWidget(card, 1);
    centred->addStretch(0);
    col->addLayout(centred);
    col->addStretch();
    scroll->setWidget(inner);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
    return page;
}

class DigitalViews : public ::testing::Test {
protected:
    TestWorld world;
    ToastCenter toasts{world.clock};
    DigitalNavigator nav;
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    // Collects the delivery types the section passes to its callback, in order.
    std::vector<QString> reported;
    std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
    DigitalSources sources;

    void SetUp() override {
        installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        signInAs(world, QString(), std::nullopt);
        // The picture test walks through the locales and ends on the last one, so the fallback is
        // put back through this hook and not by the test itself.
        world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
    }
    // Returns a widget without a parent: the caller must hold it in a unique_ptr or place it in a
    // page. Leaving p out means a new product, which the section treats differently from a saved
    // one.
    ProduitDigitalSection* section(const Boutique& shop, std::optional<Produit> p = std::nullopt) {
        return new ProduitDigitalSection(sources.of(world, storage.get()), shop, std::move(p), std::nullopt,
                                         [this](const QString& t) { reported.push_back(t); }, nav, toasts, *picker);
    }
};
}  // namespace

TEST_F(DigitalViews, SectionWiring) {
    std::unique_ptr<ProduitDigitalSection> s(section(shopOffering({"digital"})));
    s->resize(600, 500);
    s->show();
    settle(world.clock);
    EXPECT_EQ(reported, std::vector<QString>{"digital"});  // told after the first frame
    // With a single type on offer there is nothing to choose, so the type is a read-only line and
    // not a combo box.
    auto* type = s->findChild<QLineEdit*>("type_livraison");
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->isReadOnly());
    EXPECT_EQ(type->text(), ::tr("digital_type_digital"));
    auto* mode = s->findChild<QComboBox*>("mode_livraison_digital");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->count(), 3);
    // A new product shows no keys button even in mode "cle".
    s->state().setMode("cle");
    settle(world.clock);
    EXPECT_FALSE(s->findChild<QPushButton*>("digital_action_button"));

    // The saved type, digital, is not among the two the shop offers. It is not added to the list:
    // the combo keeps two entries and stands on physique.
    std::unique_ptr<ProduitDigitalSection> edited(
        section(shopOffering({"physique", "service"}), produit(Map{{K::typeLivraison, "digital"}})));
    edited->show();
    settle(world.clock);
    auto* combo = edited->findChild<QComboBox*>(K::typeLivraison);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentData().toString(), "physique");

    // A saved product in mode "cle" does get the keys button, even when the shop's offer is empty.
    std::unique_ptr<ProduitDigitalSection> keys(
        section(shopOffering({}), produit(Map{{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "cle"}})));
    keys->show();
    settle(world.clock);
    auto* open = keys->findChild<QPushButton*>("digital_action_button");
    ASSERT_TRUE(open);
    open->click();
    ASSERT_EQ(nav.pushed.size(), 1u);
    EXPECT_EQ(nav.pushed[0].first, DigitalRoutes::produitCles);
}

TEST_F(DigitalViews, KeysPageByRouteImportsAndCounts) {
    putProduit(world, "p1");
    // The routes must be registered before RouteTable::build can find the page.
    registerDigitalProductRoutes(world.session(), world.db(), world.guard(), toasts);
    std::unique_ptr<QWidget> w(RouteTable::build(
        DigitalRoutes::produitCles, Map{{DigitalRoutes::argProduitId, "p1"}, {DigitalRoutes::argProduitNom, "Licence"}}, nav));
    // w keeps the ownership; page is only a typed view of the same widget and becomes invalid with
    // it.
    auto* page = dynamic_cast<ProduitClesDigitalesPage*>(w.get());
    ASSERT_TRUE(page);
    // Right after building the page is still loading, since the clock has not moved; it is
    // settle() that lets the load finish.
    EXPECT_TRUE(page->state().loading());
    page->show();
    settle(world.clock);
    EXPECT_FALSE(page->state().loading());
    // A semicolon and a line break both separate keys, so this text holds three: A, B and C.
    page->findChild<QPlainTextEdit*>("digital_keys_text")->setPlainText("A;B\nC");
    page->findChild<QPushButton*>("digital_keys_import")->click();
    settle(world.clock);
    EXPECT_EQ(page->state().count(), 3);
    // A finished import empties the field, so a second click would not send the same keys again.
    EXPECT_TRUE(page->findChild<QPlainTextEdit*>("digital_keys_text")->toPlainText().isEmpty());
    EXPECT_EQ(page->findChild<QLabel*>("digital_keys_available")->text(),
              ::trParams("digital_keys_available", {{"count", "3"}}));
}

TEST_F(DigitalViews, RendersInBothLanguagesAtDesktopAndPhoneWidths) {
    putProduit(world, "p1");
    // Three keys are stored before any page is built, so the keys pages have a stock to show.
    drive(world.clock, DigitalProduitService::importKeys(world.session(), world.guard(), world.db(), "p1", {"K1", "K2", "K3"}));
    const Map assets{{K::typeLivraison, "digital"},
                     {K::modeLivraisonDigital, "fichier"},
                     {K::assetsDigitaux, docdb::Array{Value(Map{{"id", "a1"}, {"nom", "Guide complet.pdf"},
                                                                {"storage_path", "digital/e1/p1/x.pdf"},
                                                                {"taille_octets", 2411520}})}}};
    struct Case {
        QString name;
        QStringList offer;
        std::optional<Map> product;
        QString mode;  // set on a new product
        // How many files are picked on the form before the picture is taken.
        int staged = 0;
    };
    const std::vector<Case> cases = {
        {"physique", {}, std::nullopt, {}},
        {"service", {"service", "physique"}, Map{{K::typeLivraison, "service"}}, {}},
        {"fichier_new_staged", {"digital"}, std::nullopt, {}, 2},
        {"fichier_edit", {}, assets, {}},
        {"formation", {"digital"}, Map{{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "formation"},
                                       {K::formation, Map{{"url_acces", "https://cours.example/excel"}, {"duree_acces_jours", 90}}}}, {}},
        {"cle_new", {"digital"}, std::nullopt, "cle"},
        {"cle_edit", {}, Map{{K::typeLivraison, "digital"}, {K::modeLivraisonDigital, "cle"}}, {}},
    };
    const std::vector<QSize> sizes = {QSize(1280, 800), QSize(390, 844)};
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const Case& c : cases) {
            // Built afresh for each locale, after setLocale, so its texts are made in that
            // language.
            auto* s = section(shopOffering(c.offer), c.product ? std::optional(produit(*c.product)) : std::nullopt);
            if (!c.mode.isEmpty()) s->state().setMode(c.mode);
            for (int i = 0; i < c.staged; ++i) {
                // The picker's answers are refilled before each pick. The first round gives
                // Livre.epub with 830000 bytes, the second bonus.zip with 5300000.
                picker->answers = {PickedFile{"/tmp/x", i ? "bonus.zip" : "Livre.epub", i ? 5300000 : 830000}};
                await(s->state().pickAsset());
            }
            std::unique_ptr<QWidget> page(inPage(s));
            // One page is resized from desktop to phone width, so the second picture also shows
            // that the layout adapts after it was first shown.
            for (const QSize& size : sizes) {
                page->resize(size);
                page->show();
                settle(world.clock);
                const QString path = QStringLiteral("%1/section_%2_%3_%4.png").arg(renders::renderDir("catalogue"), c.name, locale).arg(size.width());
                EXPECT_TRUE(page->grab().save(path)) << path.toStdString();
            }
        }
        for (const QSize& size : sizes) {
            // Unlike the section, the keys page is built anew for each size and loads its keys
            // again, hence the settle() before the grab.
            ProduitClesDigitalesPage keys(world.session(), world.db(), world.guard(), "p1", "Licence Office 2024 Pro", nav, toasts);
            keys.resize(size);
            keys.show();
            settle(world.clock);
            const QString path = QStringLiteral("%1/keys_page_%2_%3.png").arg(renders::renderDir("catalogue"), locale).arg(size.width());
            EXPECT_TRUE(keys.grab().save(path)) << path.toStdString();
        }
    }
    std::cout << "digital renders: " << renders::renderDir("catalogue").toStdString() << std::endl;
}
