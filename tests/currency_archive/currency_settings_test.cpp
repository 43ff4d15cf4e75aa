// The shop's currency sheet saves a new currency through the settings service, which hands a
// shop holding data to the archive.
#include "currency_archive_fixture.h"

#include "session/callable_functions.h"
#include "shop_admin/shop_settings_forms.h"
#include "shop_admin/shop_settings_service.h"

namespace Forms = ShopSettingsForms;

namespace {

// Answers each call at once with an empty map, so the outcome checked below owes nothing to a
// remote function.
class NoCallable : public CallableFunctions {
public:
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override { co_return docdb::Map{}; }
};

class CurrencySettingsTest : public CurrencyArchiveFixture {};

TEST_F(CurrencySettingsTest, TheCurrencySheetChangesTheCurrencyOfAShopHoldingOrders) {
    order("c1", 5000, client("k1"));
    customer("k1", 0, 0);
    CurrencyChangeArchiveService archive(sources());
    NoCallable callable;
    ShopSettingsService settings(world.sessionServices(), session, callable, archive);
    const Forms::CurrencyPlan plan = Forms::currencyPlan(shop(), {"", "", "18", "EUR", ""});
    ASSERT_TRUE(plan.currencyChanges);
    // The preview is taken before the change, while the order with its 5000 of credit is still in
    // place; it is the one sale counted.
    EXPECT_EQ(await(settings.previewCurrencyChange(shop())).ventesCreditCount, 1);
    const ShopSettingsService::Outcome out = await(settings.applyCurrencyChange(shop(), plan.map, plan.newDevise));
    ASSERT_TRUE(out.ok) << out.errorKey.toStdString();
    EXPECT_EQ(out.shop->devise, "EUR");
    EXPECT_EQ(field("boutiques/B1", "devise"), docdb::Value("EUR"));
    // The trashed order and the single archive show that the change went through the archiver and
    // did not merely rewrite the shop's currency.
    EXPECT_EQ(field("commandes/c1", "trashed"), docdb::Value(true));
    EXPECT_EQ(count("currency_change_archives"), 1);
}

}  // namespace
