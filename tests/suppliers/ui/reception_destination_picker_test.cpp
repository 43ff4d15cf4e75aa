// The destination picker on screen: the chips and the warehouse list, or the floor-only hint, at
// desktop and phone widths; its page answers the place chosen.
#include "../suppliers_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers/ui/reception_destination_page.h"
#include "suppliers/ui/reception_destination_picker.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/chip.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>

namespace {

// Of the navigation calls only back() leaves a trace; a push or replaceAll from the page is
// swallowed, so the tests can count how often the page closed itself without a real stack of
// screens.
struct BackCounter : Navigator {
    int backs = 0;
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
};

class ReceptionDestinationPickerTest : public SuppliersFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // closeTop() is called until it reports nothing left to close, so an overlay opened by one
        // test cannot cover the next one's page; the event pass then lets queued work finish.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // Returns a shown, active page whose warehouses have loaded, so callers can click and check at
    // once. The page is given nav and a callback that writes to answered, so it must not outlive
    // the fixture.
    std::unique_ptr<ReceptionDestinationPage> page(QSize size) {
        auto p = std::make_unique<ReceptionDestinationPage>(world.db(), session, shop(), nav,
                                                            [this](EmplacementStock e) { answered = e; });
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        waitOrFail(world.clock, 100, [&] { return !p->picker()->state().loading(); }, "the warehouses");
        QCoreApplication::processEvents();
        return p;
    }
    BackCounter nav;
    std::optional<EmplacementStock> answered;
};

}  // namespace

TEST_F(ReceptionDestinationPickerTest, RendersTheChoicesAtDesktopAndPhoneWidths) {
    const docdb::Array kaloum{docdb::Value(shopRef("B1", "Boutique Kaloum"))};
    warehouse("w1", "Dépôt Matoto", kaloum);
    warehouse("w2", "Entrepôt central de la zone industrielle de Kipé", kaloum);
    for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
        SCOPED_TRACE(tag);
        auto p = page(size);
        EXPECT_FALSE(p->findChild<QWidget*>("destinationWarehouses")->isVisible()) << "the floor first: no list";
        p->findChild<Chip*>("destinationEntrepot")->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(p->findChild<Chip*>("destinationEntrepot")->isSelected());
        // An empty string means no findings; comparing with "" makes a failure print what was
        // found.
        EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {T("reception_destination"), T("location_rayon"), T("warehouse"), "Dépôt Matoto"},
                                                .objectNames = {"receptionDestinationCard", "destinationWarehouses"}}),
                  "");
        EXPECT_TRUE(p->grab().save(renders::renderDir("suppliers") + "/reception_destination_" + tag + ".png"));
        // Only the chip was clicked, no warehouse row, so w1 in the answer shows that switching to
        // the warehouse side preselects the first of the two.
        p->confirm();
        ASSERT_TRUE(answered);
        EXPECT_EQ(answered->entrepotId, QString("w1"));
    }
    // One confirm per width and two widths, so two calls to back().
    EXPECT_EQ(nav.backs, 2);
}

TEST_F(ReceptionDestinationPickerTest, AShopWithoutActiveWarehousesShowsTheHintAndAnswersTheFloor) {
    // The last argument makes the warehouse inactive: the shop still has one on record, yet the
    // page must offer the floor alone.
    warehouse("w1", "Dépôt Matoto", {docdb::Value(shopRef("B1", "Boutique Kaloum"))}, false);
    for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
        SCOPED_TRACE(tag);
        auto p = page(size);
        EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {T("reception_rayon_only_hint")}, .objectNames = {"receptionRayonOnly"}}), "");
        EXPECT_TRUE(p->grab().save(renders::renderDir("suppliers") + "/reception_destination_floor_only_" + tag + ".png"));
        p->confirm();
        ASSERT_TRUE(answered);
        EXPECT_TRUE(answered->isRayon());
    }
}
