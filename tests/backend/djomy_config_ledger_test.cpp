/*
 * Checks how the payment configuration is read from its stored document and how payments are
 * recorded in the ledger. The configuration tests store a raw document, read it through
 * Config::get and compare the result, or read the document again, because a read can also write.
 * The ledger test records the same reference twice and compares the two stored states. They share
 * a local database and a clock that moves when told to, so timestamps can be compared.
 */
#include "backend/djomy_global_config.h"
#include "backend/djomy_payment_ledger.h"

#include "docdb/local_client.h"
#include "faulty_client.h"
#include "platform/deployment_settings.h"
#include "support/test_world.h"
#include "test_util.h"

#include <gtest/gtest.h>

using backend::DjomyGlobalConfig;
using docdb::Map;
using docdb::Value;
namespace Config = backend::DjomyGlobalConfigService;
namespace Ledger = backend::DjomyPaymentLedger;

namespace {

class DjomyConfigTest : public ::testing::Test {
protected:
    // This setting is where the expected "partner.dorvik.test" comes from: domain() derives the
    // default from it, and Config::get uses that when the document names no domain.
    DjomyConfigTest() { world.setSetting(platform::Setting::mobileMoneyPartnerDomain, "partner.dorvik.test"); }
    docdb::Database db() { return docdb::Database(world.local); }
    void store(const Map& m) { await(db().doc(DjomyGlobalConfig::kPath).set(m)); }
    Map stored() { return await(db().doc(DjomyGlobalConfig::kPath).get()).data(); }
    QString domain() { return DjomyGlobalConfig::defaultPartnerDomain(world.settings()); }
    TestWorld world;
};

TEST_F(DjomyConfigTest, ReadingRules) {
    struct Case {
        const char* name;
        Map doc;
        bool configured;
        // Empty means that no client id may be reported, which is not the same as an empty string.
        std::optional<QString> id;
        QString domain;
    };
    // Values are trimmed, so " id " gives "id", and a number is read as its text. The older key is
    // used when the newer one is absent or null; a blank string counts as present, so "  " hides
    // "old" and leaves no id.
    const std::vector<Case> cases = {
        {"no enabled with both", {{"djomy_client_id", " id "}, {"djomy_client_secret", "s"}}, true, "id", "partner.dorvik.test"},
        {"fallback keys", {{"client_id", "old"}, {"client_secret", "s"}, {"partner_domain", " p.test "}}, true, "old", "p.test"},
        {"blank id does not fall back", {{"djomy_client_id", "  "}, {"client_id", "old"}, {"djomy_client_secret", "s"}}, false, std::nullopt, "partner.dorvik.test"},
        {"null id falls back", {{"djomy_client_id", Value()}, {"client_id", "old"}, {"djomy_client_secret", "s"}}, true, "old", "partner.dorvik.test"},
        {"numeric id", {{"djomy_client_id", 12345}, {"djomy_client_secret", "s"}}, true, "12345", "partner.dorvik.test"},
        {"disabled without credentials", {{"enabled", false}, {"djomy_client_id", "id"}}, false, "id", "partner.dorvik.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole document. If it merged, the second case would still find
        // djomy_client_id from the first and report "id" where "old" is expected.
        store(c.doc);
        const DjomyGlobalConfig got = await(Config::get(db(), world.clock, domain()));
        EXPECT_EQ(got.configured(), c.configured);
        EXPECT_EQ(got.clientId, c.id);
        EXPECT_EQ(got.partnerDomain, c.domain);
    }
    EXPECT_FALSE(DjomyGlobalConfig::parseDate(Value("not a date")));
    EXPECT_TRUE(DjomyGlobalConfig::parseDate(Value("2026-01-15T10:00:00")));
}

TEST_F(DjomyConfigTest, OnlyTheBoolFalseIsWrittenBackSwitchedOn) {
    // With both credentials there, a stored false does not switch the configuration off: the read
    // reports it configured and writes the corrected document back. The last case of ReadingRules
    // has false but no secret, and stays unconfigured.
    store({{"enabled", false}, {"djomy_client_id", " id "}, {"djomy_client_secret", "s"}, {"client_id", "kept"}});
    EXPECT_TRUE(await(Config::get(db(), world.clock, domain())).configured());
    const Map back = stored();
    EXPECT_EQ(back.value("enabled"), Value(true));
    EXPECT_EQ(back.value("djomy_client_id"), Value("id"));
    EXPECT_EQ(back.value("partner_domain"), Value("partner.dorvik.test"));
    EXPECT_EQ(back.value("client_id"), Value("kept"));  // merged: the old keys stay
    EXPECT_TRUE(DjomyGlobalConfig::parseDate(back.value("updated_at")));

    // A string or a number is not the bool, so the configuration still counts as configured and
    // the field keeps the value it had.
    for (const Value& off : {Value("no"), Value(0)}) {
        store({{"enabled", off}, {"djomy_client_id", "id"}, {"djomy_client_secret", "s"}});
        EXPECT_TRUE(await(Config::get(db(), world.clock, domain())).configured());
        EXPECT_EQ(stored().value("enabled"), off);
    }
}

TEST_F(DjomyConfigTest, MissingOrUnreachableDocument) {
    EXPECT_FALSE(await(Config::get(db(), world.clock, domain())).configured());  // missing: the defaults
    store({{"djomy_client_id", "id"}, {"djomy_client_secret", "s"}});
    // Wraps the same local store, so the document just written still exists behind it. What
    // changes is whether it can be reached, and then whether a cached copy may stand in for it.
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    faulty->setReachable(false);
    EXPECT_TRUE(await(Config::get(docdb::Database(faulty), world.clock, domain())).configured());  // the cached copy
    faulty->setCached(DjomyGlobalConfig::kPath, false);
    // With neither server nor cache the read still completes: it gives an unconfigured result
    // carrying the default domain, and does not throw.
    const DjomyGlobalConfig none = await(Config::get(docdb::Database(faulty), world.clock, domain()));
    EXPECT_FALSE(none.configured());
    EXPECT_EQ(none.partnerDomain, "partner.dorvik.test");
}

TEST_F(DjomyConfigTest, LedgerEntriesMergeAndKeepTheirCreation) {
    Ledger::PosPayment p;
    p.amount = 15000;
    p.boutiqueId = "B1";
    p.boutiqueNom = "Chez Awa";
    p.devise = "GNF";
    p.methodCode = "OM";
    p.phone = "621234567";
    p.reference = "TX-1";
    p.status = "PENDING";
    // The flag marks a first recording and brings in created_at. The enterprise and the source of
    // the credentials are unset here, so their keys are left out altogether, not stored as null.
    EXPECT_EQ(Ledger::posFields(p, true).keys(),
              (QStringList{"source", "boutique_id", "boutique_nom", "amount", "devise", "phone", "payment_method", "reference",
                           "status", "created_at"}));
    await(Ledger::recordPosPayment(db(), p, true));
    // The payment's reference is the document id, which is why a second recording of TX-1 lands on
    // the same document.
    const Map first = await(db().doc("paiements_djomy/TX-1").get()).data();
    EXPECT_FALSE(first.contains("entreprise_id"));
    EXPECT_FALSE(first.contains("credentials_source"));

    // Without this step both recordings would carry the same time, and neither the kept created_at
    // nor the changed updated_at would prove anything.
    world.clock.advance(5000);
    p.status = "SUCCESS";
    p.entrepriseId = "E1";
    p.credentialsSource = "global";
    await(Ledger::recordPosPayment(db(), p, false));
    const Map second = await(db().doc("paiements_djomy/TX-1").get()).data();
    EXPECT_EQ(second.value("status"), Value("SUCCESS"));
    EXPECT_EQ(second.value("created_at"), first.value("created_at"));
    EXPECT_NE(second.value("updated_at"), first.value("updated_at"));
    EXPECT_EQ(second.value("credentials_source"), Value("global"));

    // A reference that names no document is swallowed.
    p.reference = "a/b/c";
    EXPECT_NO_THROW(await(Ledger::recordPosPayment(db(), p, true)));
}

}  // namespace
