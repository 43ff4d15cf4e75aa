/*
 * Checks the state behind the digital keys page of one product: loading, importing pasted keys,
 * and what a refused import leaves on screen. The fixture collects the page's toasts, and the
 * tests drive its tasks with the fake clock.
 */
#include "catalogue/produit_cles_digitales_page_state.h"

#include "catalogue/digital_produit_service.h"
#include "digital_fixture.h"
#include "foundation/app_translations.h"
#include "roles/default_role_permissions.h"

#include <gtest/gtest.h>

namespace {
struct Toast {
    bool ok;
    QString message;
};

class DigitalKeysPage : public ::testing::Test {
protected:
    // Must stay declared before page, which is built from its session, database and guard.
    TestWorld world;
    ProduitClesDigitalesPageState page{world.session(), world.db(), world.guard(), QStringLiteral("p1"), QStringLiteral("Licence Pro")};
    std::vector<Toast> toasts;
    void SetUp() override {
        signInAs(world, QString(), std::nullopt);
        putProduit(world, "p1");
        QObject::connect(&page, &ProduitClesDigitalesPageState::toast,
                         [this](bool ok, const QString& m, const QString&) { toasts.push_back({ok, m}); });
    }
};
}  // namespace

TEST_F(DigitalKeysPage, StartsLoadingThenShowsTheCount) {
    // The count is 0 both before and after the refresh, so only loading() tells an unread count
    // from an empty one.
    EXPECT_TRUE(page.loading());
    EXPECT_EQ(page.count(), 0);
    drive(world.clock, page.refresh());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.count(), 0);
}

TEST_F(DigitalKeysPage, ImportsPastedKeysAndShowsHowMany) {
    // Comma, semicolon and line break all separate keys, which gives four here.
    page.setText("K1,K2;K3\nK4");
    drive(world.clock, page.importKeys());
    EXPECT_EQ(page.count(), 4);
    EXPECT_TRUE(page.text().isEmpty());
    EXPECT_FALSE(page.importing());
    EXPECT_FALSE(page.loading());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].ok);
    EXPECT_EQ(toasts[0].message, AppTranslations::trParams("digital_keys_imported", {{"count", "4"}}));

    page.setText(" , ;\n ,");
    drive(world.clock, page.importKeys());
    EXPECT_EQ(toasts.size(), 1u);  // nothing stored, nothing shown
    EXPECT_EQ(page.count(), 4);
}

TEST_F(DigitalKeysPage, AFailedImportShowsAnErrorKeepsTheTextAndTheLastCount) {
    page.setText("A\nB");
    drive(world.clock, page.importKeys());
    // The role changes after two keys are stored, so the next import is refused while the count of
    // 2 must survive.
    signInAs(world, QStringLiteral("1234"), RoleNames::caissier);
    page.setText("C");
    drive(world.clock, page.importKeys());
    EXPECT_FALSE(page.importing());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.count(), 2);
    EXPECT_EQ(page.text(), "C");
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_FALSE(toasts[1].ok);
}
