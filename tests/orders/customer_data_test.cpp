/*
 * Checks that separate changes to one customer document add up instead of overwriting each other.
 * Voucher amounts are sent as increments without being awaited, while awaited updates change the
 * name and telephone, so the test polls until the balance settles before reading the rest.
 */
#include "orders/customer.h"

#include "catalogue/catalogue_world.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

TEST(CustomerData, VoucherIncrementsAddUpAndANewNameRefreshesTheSearchTerms) {
    TestWorld world;
    useSession(world);
    signInCatalogueUser(std::nullopt);
    await(Customer::doc(world.db(), "C1").set(Map{{"nom", "Awa"}, {"carte_reduction", 1000}}));
    const Customer awa = Customer::fromJson("C1", await(Customer::find(world.db(), world.guard(), "C1")).data());
    EXPECT_EQ(awa.carteReduction, 1000);

    // awa still holds 1000 during both calls. Increments give 1000 + 5000 - 2000 = 4000, whereas
    // writing totals worked out from this copy would leave 6000 or -1000.
    Customer::ajouterBonAchat(world.db(), world.guard(), awa, 5000);
    Customer::ajouterBonAchat(world.db(), world.guard(), awa, -2000);
    Customer::ajouterBonAchat(world.db(), world.guard(), Customer{}, 700);  // no id: nothing is written anywhere
    await(Customer::update(world.session(), world.db(), world.guard(), awa, Map{{"nom", "Awa Bah"}}));
    await(Customer::update(world.session(), world.db(), world.guard(), awa, Map{{"telephone", "620"}}));
    // The two vouchers are written in the background.
    ASSERT_TRUE(waitUntil([&] {
        return await(Customer::find(world.db(), world.guard(), "C1")).data().value("carte_reduction") == Value(qint64(4000));
    }, "the two vouchers on the card"));

    const Map stored = await(Customer::find(world.db(), world.guard(), "C1")).data();
    EXPECT_EQ(stored.value("carte_reduction"), Value(qint64(4000)));
    EXPECT_EQ(stored.value("nom").toString(), "Awa Bah");
    EXPECT_EQ(stored.value("telephone").toString(), "620");
    ASSERT_TRUE(stored.value("search_terme").isArray());
    const docdb::Array terms = stored.value("search_terme").toArray();
    // "awa b" can only come from the new name, "Awa Bah", and it must also outlast the later
    // update that changes the telephone alone.
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("awa b")), terms.end());
    EXPECT_FALSE(await(Customer::find(world.db(), world.guard(), "C2")).exists());
}

}  // namespace
