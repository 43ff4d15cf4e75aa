/*
 * Checks how a cart or a paid order becomes the snapshot that a customer display reads, and how
 * the same state is mirrored to a remote session. A recording session stands in for the remote
 * side, so the live file and the mirrored states can be compared after each call. The thank-you is
 * a latch on the live object, ended by the fake clock, which the tests move by hand. Settings and
 * locale are changed between calls on one service, so they have to take effect at the next
 * publication.
 */
#include "customer_display/customer_display_service.h"

#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_settings.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "errors/error.h"
#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QFile>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Keeps each mirrored state in the order written, oldest first, so front() is the first
// publication and back() the latest.
struct DisplayRecordingSession : CustomerDisplaySession {
    std::vector<Map> states;
    bool fail = false;
    QCoro::Task<QString> ensureSession(Boutique shop) override {
        // As this is a coroutine, the exception is held in the task and comes out where the caller
        // awaits it. A feed that ensures the session first therefore never gets to writeState, and
        // states stays empty.
        if (fail || shop.id.isEmpty())
            throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey, "boutique.id manquant");
        co_return QStringLiteral("123456");
    }
    QCoro::Task<void> writeState(Map state) override {
        states.push_back(std::move(state));
        co_return;
    }
    QStringList modes() const {
        QStringList out;
        for (const Map& s : states) out << s.value("mode").toString();
        return out;
    }
};

// The base product sells at 1000, or at 800 from 10 units. An entry in extra takes the place of
// the one with the same key, which is how the tests give it a numeric id or a fractional price.
Map riz(const Map& extra = {}) {
    Map m{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 1000}, {"prix_gros", 800}, {"seuil_gros", 10}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

Panier line(const Map& produit, qint64 quantite) {
    Panier p;
    p.produit = produit;
    p.quantite = quantite;
    return p;
}

class Feed : public ::testing::Test {
protected:
    TestWorld world;
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    std::shared_ptr<CustomerDisplayLive> live = std::make_shared<CustomerDisplayLive>(storage, world.clock);
    std::shared_ptr<DisplayRecordingSession> session = std::make_shared<DisplayRecordingSession>();
    // Declared after storage, live and session because it is built from them.
    CustomerDisplayService feed{storage, live, world.kv(), world.clock, session};
    Boutique shop = Boutique::fromJson("B1", Map{{"nom", "Chez Vuz"}, {"devise", "GNF"}, {"logo", "https://cdn.test/logo.png"}, {"entreprise", Map{{"id", "E1"}}}});

    // Stores the text as it is, without parsing, so a test can also write settings of the wrong
    // type.
    void settings(const QByteArray& json) { storage.writeSync("customer_display_settings", Value(QString::fromUtf8(json))); }
    Map liveFile() { return storage.readJson(CustomerDisplaySnapshotKeys::file).object; }
    QString liveMode() { return liveFile().value("mode").toString(); }
};

}  // namespace

// Wholesale applies when the quantity reaches seuil_gros or when the switch is on, and only if the
// product has a wholesale price.
TEST(CustomerDisplayPrice, TheWholesalePriceCountsFromItsThresholdOrTheSwitch) {
    struct Case {
        Map produit;
        qint64 quantite;
        bool wholesale;
        qint64 unit;
    };
    Map noGros = riz();
    noGros.remove("prix_gros");
    // With a threshold of 10, 9 units stay at 1000 and 10 units drop to 800, a line of 8000. The
    // switch gives 800 for just 2 units, but a product without prix_gros stays at 1000 even with
    // it. A quantity of 0 keeps its unit price and totals 0, and a price of 99.5 is not a whole
    // number and counts as 0.
    const std::vector<Case> cases{{riz(), 9, false, 1000}, {riz(), 10, false, 800}, {riz(), 2, true, 800},
                                  {noGros, 20, true, 1000}, {riz(), 0, true, 1000}, {riz({{"prix_vente", 99.5}}), 1, false, 0}};
    for (const Case& c : cases) {
        const CustomerDisplayLine l = CustomerDisplayService::displayLine(line(c.produit, c.quantite), c.wholesale);
        EXPECT_EQ(l.prixUnitaire, c.unit) << c.quantite << c.wholesale;
        EXPECT_EQ(l.totalLigne, c.unit * c.quantite);
    }
    // A numeric id is refused even though the price fields are good, so pricing a line can throw
    // and its callers must be ready for that.
    EXPECT_THROW(CustomerDisplayService::unitPrice(riz({{"id", 7}}), 1, false), records::RecordError);
}

// The settings are accepted or refused as one: a valid welcome beside a showPrices of the wrong
// type is dropped with it, so no half-read settings reach the display.
TEST(CustomerDisplaySettingsFile, AnyOptionOfAnotherTypeGivesTheDefaultsAsAWhole) {
    TestWorld world;
    const platform::DorvikSharedStorage storage(world.sharedFolder());
    const CustomerDisplaySettings defaults;
    EXPECT_EQ(CustomerDisplaySettings::load(storage), defaults) << "no file";
    struct Case {
        QByteArray json;
        bool isDefault;
    };
    // Null is not a wrong type but counts as not set. In the last case showPrices therefore falls
    // back to its default of true, and useNativeSecondWindow stays without a value.
    const std::vector<Case> cases{{"not json", true},
                                  {R"({"thankYouDurationSeconds":"5"})", true},
                                  {R"({"welcomeMessage":"Bienvenue","showPrices":"no"})", true},
                                  {R"({"autoOpenOnStartup":1})", true},
                                  {R"({"welcomeMessage":"Bienvenue","showPrices":null,"thankYouDurationSeconds":5,)"
                                   R"("autoOpenOnStartup":true,"useNativeSecondWindow":null})",
                                   false}};
    for (const Case& c : cases) {
        storage.writeSync("customer_display_settings", Value(QString::fromUtf8(c.json)));
        const CustomerDisplaySettings s = CustomerDisplaySettings::load(storage);
        EXPECT_EQ(s == defaults, c.isDefault) << c.json.constData();
    }
    // Loads what the last case of the loop left in storage, so a new case has to be added before
    // that one.
    const CustomerDisplaySettings s = CustomerDisplaySettings::load(storage);
    EXPECT_EQ(s.welcomeMessage, "Bienvenue");
    EXPECT_TRUE(s.showPrices);
    EXPECT_EQ(s.thankYouMs(), 5000);
    EXPECT_EQ(s.autoOpenOnStartup, true);
    EXPECT_EQ(s.useNativeSecondWindow, std::nullopt);
}

TEST_F(Feed, ACartIsShownWithItsPricesAndMirroredToTheRemoteSession) {
    settings(R"({"welcomeMessage":"Bienvenue"})");
    // Three riz at 1000 and one mil at the same base price make the total of 4000 passed in.
    await(feed.syncCart(shop, false, {line(riz(), 3), line(riz({{"id", "mil"}, {"note", "sans sel"}}), 1)}, 0, 4000));
    const Map file = liveFile();
    EXPECT_EQ(file.value("mode").toString(), "cart");
    EXPECT_EQ(file.value("boutique_nom").toString(), "Chez Vuz");
    EXPECT_EQ(file.value("boutique_logo").toString(), "https://cdn.test/logo.png");
    EXPECT_EQ(file.value("welcome_message").toString(), "Bienvenue");
    // The fake clock stands still unless advanced, so the timestamp can be compared exactly.
    EXPECT_EQ(file.value("updated_at").toInt(), world.clock.nowMs());
    const Array items = file.value("items").toArray();
    ASSERT_EQ(items.size(), 2u);
    // A line without a note still carries the key with a null value. Leaving the key out would
    // make the maps differ.
    EXPECT_EQ(items[0].toMap(), (Map{{"nom", "Riz"}, {"quantite", 3}, {"prix_unitaire", 1000}, {"total_ligne", 3000}, {"note", Value()}}));
    EXPECT_EQ(items[1].toMap().value("note").toString(), "sans sel");

    ASSERT_EQ(session->states.size(), 1u);
    const Map state = session->states.front();
    // Both the set of keys and their order are fixed here. A cart state has no boutique_logo,
    // unlike the idle and thank-you states.
    EXPECT_EQ(state.keys(),
              (QStringList{"mode", "updatedAt", "boutique_id", "boutique_nom", "devise", "items", "total", "remise", "item_count"}));
    EXPECT_EQ(state.value("updatedAt").toInt(), file.value("updated_at").toInt());
    EXPECT_EQ(state.value("item_count").toInt(), 2) << "lines, not units";
    EXPECT_EQ(state.value("items").toArray(), items);
    EXPECT_EQ(state.value("total").toInt(), 4000);
}

// An empty cart normally means idle, but checkout empties the cart just as the thank-you appears.
// The empty cart must then be ignored, or it would wipe the thank-you at once.
TEST_F(Feed, AnEmptyCartShowsIdleButNotOverAThankYouAndThenWritesNothingRemotely) {
    await(feed.syncCart(shop, false, {}, 0, 0));
    EXPECT_EQ(liveMode(), "idle");
    ASSERT_EQ(session->modes(), QStringList{"idle"});
    EXPECT_EQ(session->states.front().keys(), (QStringList{"mode", "updatedAt", "boutique_id", "boutique_nom", "boutique_logo",
                                                           "devise", "items", "total", "item_count"}));

    feed.showThankYou(shop, 25000, "N-7");
    world.clock.advance(1000);
    await(feed.syncCart(shop, false, {}, 0, 0));
    EXPECT_EQ(liveMode(), "thank_you");
    // Still two entries: the ignored empty cart is kept from the remote session as well as from
    // the file.
    EXPECT_EQ(session->modes(), (QStringList{"idle", "thank_you"}));
    const Map thanks = session->states.back();
    EXPECT_EQ(thanks.keys(), (QStringList{"mode", "updatedAt", "boutique_id", "boutique_nom", "boutique_logo", "devise",
                                          "numero_commande", "montant_total", "message", "items", "total", "item_count"}));
    EXPECT_EQ(thanks.value("numero_commande").toString(), "N-7");
    EXPECT_EQ(thanks.value("montant_total").toInt(), 25000);
}

// The duration runs from showThankYou and the boundary is exact: with 5 s, 4999 ms still shows the
// thank-you and 5000 ms shows idle.
TEST_F(Feed, TheThankYouLastsTheConfiguredTimeThenIdleReplacesWhateverShows) {
    struct Case {
        QByteArray settings;
        qint64 lastsMs;
    };
    // A duration given as text makes the whole file the defaults: 12 s.
    for (const Case& c : {Case{R"({"thankYouDurationSeconds":5})", 5000}, Case{R"({"thankYouDurationSeconds":"5"})", 12000}}) {
        settings(c.settings);
        feed.showThankYou(shop, 25000, "N-7");
        EXPECT_EQ(liveFile().value("numero_commande").toString(), "N-7");
        world.clock.advance(c.lastsMs - 1);
        EXPECT_EQ(liveMode(), "thank_you") << c.settings.constData();
        world.clock.advance(1);
        EXPECT_EQ(liveMode(), "idle") << c.settings.constData();
        // The latch has to be released together with the switch to idle, or later empty carts
        // would go on being ignored.
        EXPECT_FALSE(live->thankYouLatched());
    }
    // A cart during the thank-you shows at once; the time up still brings back idle.
    settings(R"({"thankYouDurationSeconds":5})");
    feed.showThankYou(shop, 25000, "N-8");
    world.clock.advance(1000);
    feed.publishCart(shop, false, {line(riz(), 1)}, 0, 1000);
    EXPECT_EQ(liveMode(), "cart");
    // 1000 ms before the cart and 4000 ms after it make the 5 s of the thank-you. The cart neither
    // cancels nor restarts that timer, so idle replaces it even though it still has a line.
    world.clock.advance(4000);
    EXPECT_EQ(liveMode(), "idle");
}

// The local file does not depend on the remote session: the thank-you is written and its timer
// runs even when ensureSession throws. The 12000 ms is the default duration, as no settings are
// stored.
TEST_F(Feed, AFailedRemoteStepLeavesTheLocalStateAndStillReturnsToIdle) {
    session->fail = true;
    feed.showThankYou(shop, 25000, "N-7");
    EXPECT_EQ(liveMode(), "thank_you");
    world.clock.advance(12000);
    EXPECT_EQ(liveMode(), "idle");
    EXPECT_TRUE(session->states.empty());
}

TEST_F(Feed, SettingsAndTheLocaleShapeEverySnapshot) {
    settings(R"({"showPrices":false})");
    feed.publishCart(shop, false, {line(riz(), 1)}, 0, 1000);
    EXPECT_FALSE(liveFile().value("show_prices").toBool());
    struct Case {
        Value stored;
        QString locale;
    };
    // Only a stored en_US changes the result. A missing value, another locale such as en_GB and a
    // value that is not text all give fr_FR.
    for (const Case& c : {Case{Value(), "fr_FR"}, Case{Value("en_US"), "en_US"}, Case{Value("en_GB"), "fr_FR"},
                          Case{Value(5), "fr_FR"}, Case{Value("fr_FR"), "fr_FR"}}) {
        // A null case stands for a key that was never stored, so it is removed and not written as
        // null.
        if (c.stored.isNull()) world.kv().remove(LocalKeys::locale);
        else world.kv().write(LocalKeys::locale, c.stored);
        feed.publishCart(shop, false, {line(riz(), 1)}, 0, 1000);
        EXPECT_EQ(liveFile().value("locale").toString(), c.locale) << c.stored.debugString().toStdString();
    }
}

// One bad line holds back the whole cart, not just itself, since a display showing part of a cart
// would disagree with its total.
TEST_F(Feed, ALineWithoutATextIdLeavesTheDisplayAsItWas) {
    feed.publishCart(shop, false, {line(riz(), 1)}, 0, 1000);
    const Map before = liveFile();
    Map noId = riz();
    noId.remove("id");
    for (const Map& bad : {noId, riz({{"id", 12}})}) {
        // Moving the clock gives any new snapshot another updated_at, so the comparison with
        // before would catch a rewrite even with the same content.
        world.clock.advance(1000);
        // The record error that pricing such a line raises must stop inside publishCart and not
        // reach the sale.
        EXPECT_NO_THROW(feed.publishCart(shop, false, {line(riz(), 1), line(bad, 2)}, 0, 3000));
        EXPECT_EQ(liveFile(), before);
        EXPECT_EQ(session->states.size(), 1u);
    }
}

// The welcome fills an empty display when it is opened, without disturbing a sale in progress, and
// it stays local: no session is ensured and no state is mirrored.
TEST_F(Feed, AWelcomeIsGivenOnlyToADisplayStillWithoutAShop) {
    feed.ensureWelcome(shop);
    EXPECT_EQ(liveFile().value("boutique_nom").toString(), "Chez Vuz");
    EXPECT_EQ(live->current().mode, "idle");
    EXPECT_TRUE(session->states.empty()) << "nothing remote";
    feed.publishCart(shop, false, {line(riz(), 1)}, 0, 1000);
    // The display already shows a shop's cart, so the call for a second shop changes nothing.
    feed.ensureWelcome(Boutique::fromJson("B2", Map{{"nom", "Autre"}, {"entreprise", Map{{"id", "E1"}}}}));
    EXPECT_EQ(liveMode(), "cart");
}
