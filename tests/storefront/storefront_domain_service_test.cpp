// The custom domain service against a scripted back end and a scripted resolver, on the
// embedded store: the retries, which failures leave the work to the device, the local claim and
// verification.
#include "storefront/storefront_domain_service.h"

#include "session/callable_functions.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <deque>
#include <map>

using docdb::Map;
using docdb::Value;

namespace {

// Answers each name from its script in order: a map, or a CallableError of a code.
class ScriptedCallables : public CallableFunctions {
public:
    // A non-empty code makes the reply a failure and its result is then ignored; message may stay
    // empty, which lets a test see what the service shows in its place.
    struct Reply {
        Map result;
        QString code;  // empty: result
        QString message;
    };
    QCoro::Task<Map> call(QString name, Map request) override {
        // Recorded before the script is read, so that failed attempts count too; the retry test
        // reads both the number of calls and their times from here.
        calls.push_back({name, request});
        callTimes.push_back(clock->nowMs());
        std::deque<Reply>& q = scripts[name];
        // A name without a script behaves like a function that is not deployed. Tests rely on this
        // to reach the device's own set-up and verification without scripting each back-end name.
        if (q.empty()) throw CallableError(QStringLiteral("not-found"), QStringLiteral("no such callable"));
        const Reply r = q.front();
        // The last reply is kept and repeats for each later call, so one "resource-exhausted"
        // entry answers the first attempt and all its retries.
        if (q.size() > 1) q.pop_front();
        if (!r.code.isEmpty()) throw CallableError(r.code, r.message);
        co_return r.result;
    }
    std::map<QString, std::deque<Reply>> scripts;
    std::vector<std::pair<QString, Map>> calls;
    std::vector<qint64> callTimes;
    // Not owned. It has to be set before the first call, because call() reads the time through it
    // without a check.
    platform::Clock* clock = nullptr;
};

class ScriptedDns : public DnsResolver {
public:
    // The key is the record type, a space and the name, as in "MX shop.maboutique.test". A key
    // that was not set gives an empty list, meaning no such record, and not an error.
    QCoro::Task<QStringList> resolve(QString name, QString type) override {
        // A copy: co_return moves from what it is given.
        QStringList found = answers[type + QChar(' ') + name];
        co_return found;
    }
    std::map<QString, QStringList> answers;
};

class StorefrontDomainServiceTest : public ::testing::Test {
protected:
    // Both shops are seeded with a site that is on, because the set-up refuses one that is off.
    // The first one's "Oui" and " Ma-Boutique " are untidy on purpose: they have to be read as yes
    // and as the slug "ma-boutique".
    void SetUp() override {
        callables.clock = &world.clock;
        world.settings().set(platform::Setting::storefrontCnameTarget, "sites.hosting.test");
        world.settings().set(platform::Setting::storefrontIpv4Address, "203.0.113.7");
        world.settings().set(platform::Setting::storefrontSiteTxtValue, "hosting-site=dorvik-shops");
        world.settings().set(platform::Setting::storefrontHostingSuffix, "hosting.test");
        world.settings().set(platform::Setting::storefrontLegacyHostingMarker, "oldhost");
        seed("boutiques/b1", Map{{"nom", "B1"}, {"site_web", Map{{"actif", "Oui"}, {"slug", " Ma-Boutique "}}}});
        seed("boutiques/b2", Map{{"nom", "B2"}, {"site_web", Map{{"actif", true}, {"slug", "autre"}}}});
    }
    void seed(const QString& path, const Map& data) { await(world.db().doc(path).set(data)); }
    Map stored(const QString& path) { return await(world.db().doc(path).get()).data(); }
    Map site(const QString& path) { return stored(path).value("site_web").toMap(); }

    // Runs the task while moving the fake clock, so that its pauses pass.
    template <typename T>
    T drive(QCoro::Task<T>&& task) {
        // Exactly one of these two gets filled when the task ends, and the loop below stops on
        // either.
        std::optional<T> out;
        std::exception_ptr error;
        // The task is taken by value, so it lives in the coroutine's own frame while it is
        // suspended. Exceptions are caught here and carried out through the pointer, since the
        // loop could not otherwise see that the task has failed.
        auto runner = [](QCoro::Task<T> t, std::optional<T>* o, std::exception_ptr* e) -> QCoro::Task<void> {
            try {
                *o = co_await t;
            } catch (...) {
                *e = std::current_exception();
            }
        };
        QCoro::Task<void> running = runner(std::move(task), &out, &error);
        QElapsedTimer wall;
        wall.start();
        // Two clocks are at work: the fake one moves 250 ms a turn and lets the service's pauses
        // end at once, while the real one caps a hung task at ten seconds. The step also limits
        // how exactly a test can measure a pause, to about 250 ms.
        while (!out && !error && wall.elapsed() < 10000) {
            QCoreApplication::processEvents();
            world.clock.advance(250);
        }
        // Rethrown on the caller's stack, which is what lets refusal() and EXPECT_THROW catch the
        // service's own exception types.
        if (error) std::rethrow_exception(error);
        EXPECT_TRUE(out.has_value()) << "the task did not end";
        return out ? *out : T{};
    }
    // The French text of a refused call, "" when it succeeds.
    template <typename T>
    QString refusal(QCoro::Task<T>&& task) {
        // Only StorefrontDomainError and its subclasses become text; another exception passes
        // through and fails the test instead of being mistaken for a refusal.
        try {
            drive(std::move(task));
        } catch (const StorefrontDomainError& e) {
            return e.message();
        }
        return {};
    }

    TestWorld world;
    ScriptedCallables callables;
    ScriptedDns dns;
    // Has to stay the last member: members are constructed in order of declaration, and this one
    // is built from the four above it.
    StorefrontDomainService service{callables, dns, world.clock, world.db(), world.settings()};
};

// Four attempts at the first callable, one at the second, then the local set-up. Since both
// back-end functions failed for want of capacity or connection and no shared server is set, the
// device may do the work itself.
TEST_F(StorefrontDomainServiceTest, AnExhaustedBackEndIsRetriedAfterOneTwoAndThreeSecondsThenTheDeviceSetsUpTheDomain) {
    callables.scripts["provisionStorefrontCustomDomain"] = {{{}, "resource-exhausted", "busy"}};
    callables.scripts["setupStorefrontDomain"] = {{{}, "unavailable", "down"}};
    callables.scripts["registerStorefrontHostingDomain"] = {{Map{{"registered", false}}}};
    const StorefrontDomainSetupResult r = drive(service.setupDomain("b1", "https://WWW.Shop.MaBoutique.test/"));

    // At least five, not exactly five, because the local set-up may make further calls of its own
    // after the two provisioning functions.
    ASSERT_GE(callables.callTimes.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(callables.calls[size_t(i)].first, "provisionStorefrontCustomDomain");
    // The pause before retry i lasts i seconds: 1000, 2000, then 3000 ms between successive call
    // times. The tolerance is one step of the fake clock in drive().
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(double(callables.callTimes[size_t(i)] - callables.callTimes[size_t(i - 1)]), i * 1000.0, 250.0) << i;
    EXPECT_EQ(callables.calls[4].first, "setupStorefrontDomain");
    EXPECT_EQ(callables.calls[4].second, (Map{{"boutiqueId", "b1"}, {"domain", "shop.maboutique.test"}})) << "the same payload";

    EXPECT_EQ(r.domain, "shop.maboutique.test");
    EXPECT_EQ(r.status, "pending");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{24}$").match(r.token).hasMatch()) << r.token.toStdString();
    // Two records, as the domain is a subdomain and the parent zone form is used: the verification
    // TXT first, then the CNAME.
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1], (StorefrontDomainDnsRecord{"CNAME", "shop.maboutique.test", "sites.hosting.test"}));
    const Map s = site("boutiques/b1");
    EXPECT_EQ(s.value("domaine_statut"), Value("pending"));
    EXPECT_EQ(s.value("domaine_verification_token"), Value(r.token));
    EXPECT_EQ(s.value("slug"), Value(" Ma-Boutique ")) << "the other keys stay";
    const Map mapping = stored("domaines_vitrine/shop.maboutique.test");
    EXPECT_EQ(mapping.value("boutique_id"), Value("b1"));
    EXPECT_EQ(mapping.value("slug"), Value("ma-boutique"));
    // The mapping reserves the domain from the set-up on but stays inactive until a verification
    // succeeds.
    EXPECT_EQ(mapping.value("actif"), Value(false));

    // A second set-up, of another domain, keeps the token.
    const StorefrontDomainSetupResult again = drive(service.setupDomain("b1", "autre.test"));
    EXPECT_EQ(again.token, r.token);
    EXPECT_EQ(again.records.size(), 3u);
}

TEST_F(StorefrontDomainServiceTest, ABusinessRefusalEndsTheSetUpAndOnlyTheEmbeddedDeviceFallsBack) {
    // The back end's refusal reaches the owner, for a shop as for an enterprise: the device does
    // not claim the domain anyway.
    callables.scripts["provisionStorefrontCustomDomain"] = {{{}, "already-exists", "Ce domaine est déjà utilisé."}};
    EXPECT_EQ(refusal(service.setupDomain("b1", "shop.test")), "Ce domaine est déjà utilisé.");
    EXPECT_EQ(callables.calls.size(), 1u) << "not passed to the second callable";
    callables.scripts["setupStorefrontEnterpriseDomain"] = {{{}, "permission-denied", ""}};
    // The enterprise call takes the domain first and the id second, the reverse of setupDomain;
    // both are strings, so the compiler would not notice a swap.
    EXPECT_EQ(refusal(service.setupEnterpriseDomain("shop.test", "E1")), "permission-denied") << "the code when no message";
    EXPECT_FALSE(await(world.db().doc("domaines_vitrine/shop.test").get()).exists());

    // The local rules refuse a domain held by another shop, a site that is off and a missing shop.
    seed("domaines_vitrine/pris.test", Map{{"boutique_id", "b2"}});
    // With no scripts left, each callable answers "not-found", which sends the set-up to the
    // device and its local rules.
    callables.scripts.clear();
    EXPECT_EQ(refusal(service.setupDomain("b1", "pris.test")), "Ce domaine est déjà utilisé.");
    // Text that is no domain gets the same message as a domain already taken.
    EXPECT_EQ(refusal(service.setupDomain("b1", "not a domain")), "Ce domaine est déjà utilisé.");
    EXPECT_EQ(refusal(service.setupDomain("nowhere", "libre.test")), "Boutique introuvable.");
    // "no" is not one of the accepted ways of saying yes, so this shop exists but its site counts
    // as off, which separates this refusal from the missing shop's.
    seed("boutiques/b3", Map{{"site_web", Map{{"actif", "no"}, {"slug", "b3"}}}});
    EXPECT_EQ(refusal(service.setupDomain("b3", "libre.test")), "Activez d'abord le site web public.");
    EXPECT_FALSE(site("boutiques/b1").contains("domaine_personnalise")) << "a refusal writes nothing";

    // With the shared server the back end's failure is final.
    world.settings().set(platform::Setting::apiBaseUrl, "https://server.test/api/");
    // The same kind of failure that led to a local set-up in the test above now throws, since an
    // apiBaseUrl is set: a claim made on one device would bypass the server that the others share.
    callables.scripts["provisionStorefrontCustomDomain"] = {{{}, "unavailable", "down"}};
    callables.scripts["setupStorefrontDomain"] = {{{}, "unavailable", "down"}};
    EXPECT_THROW(drive(service.setupDomain("b1", "libre.test")), StorefrontDomainCloudUnavailable);
    EXPECT_FALSE(site("boutiques/b1").contains("domaine_personnalise"));
}

TEST_F(StorefrontDomainServiceTest, TheDeviceVerifiesTheRecordsAndMarksTheDomainActive) {
    callables.scripts["registerStorefrontHostingDomain"] = {{Map{{"registered", true}}}};
    const StorefrontDomainSetupResult set = drive(service.setupDomain("b1", "shop.maboutique.test"));
    // No DNS answer is scripted yet. The verification TXT is checked first, so its absence is what
    // the owner hears about, not the missing CNAME.
    EXPECT_EQ(drive(service.verifyDomain("b1")).message, QString("Enregistrement TXT de vérification introuvable."));

    // A resolver may return several TXT values, each in quotes. One match among them is enough,
    // and the quotes are not part of the comparison.
    dns.answers["TXT _dorvik-verify.shop.maboutique.test"] = {"\"unrelated\"", "\"dorvik-verify=" + set.token + "\""};
    // With the TXT found, the check moves on to where the name points; the message lists every
    // address found beside the expected one.
    dns.answers["A shop.maboutique.test"] = {"198.51.100.1", "198.51.100.2"};
    const StorefrontDomainVerifyResult wrongA = drive(service.verifyDomain("b1"));
    EXPECT_FALSE(wrongA.verified);
    EXPECT_TRUE(wrongA.message->startsWith("L'enregistrement A sur « shop » pointe vers 198.51.100.1, 198.51.100.2 au lieu de 203.0.113.7."))
        << wrongA.message->toStdString();
    EXPECT_EQ(site("boutiques/b1").value("domaine_statut"), Value("pending")) << "a failed verification writes nothing";

    dns.answers.erase("A shop.maboutique.test");
    // DNS does not let a CNAME share its name with other records, so an MX on the same host
    // explains why the owner cannot add the one proposed. The wrong A was erased first because it
    // would be reported in its place.
    dns.answers["MX shop.maboutique.test"] = {"10 mail.test."};
    EXPECT_TRUE(drive(service.verifyDomain("b1")).message->startsWith("Impossible d'utiliser un CNAME sur shop.maboutique.test"));

    // The MX answer is still scripted, which shows that it matters only while no suitable CNAME is
    // found. The target's final dot, usual in resolver output, is ignored.
    dns.answers["CNAME shop.maboutique.test"] = {"sites.hosting.test."};
    const StorefrontDomainVerifyResult ok = drive(service.verifyDomain("b1"));
    EXPECT_TRUE(ok.verified);
    EXPECT_EQ(ok.status, "active");
    EXPECT_EQ(ok.message, QString("Domaine connecté avec succès."));
    // Success reaches three documents: the shop's own, its public copy and the domain mapping.
    EXPECT_EQ(site("boutiques/b1").value("domaine_statut"), Value("active"));
    EXPECT_EQ(stored("boutiques_public/b1").value("domaine_statut"), Value("active"));
    EXPECT_EQ(stored("domaines_vitrine/shop.maboutique.test").value("actif"), Value(true));
}

TEST_F(StorefrontDomainServiceTest, ResultsOfAnotherShapeReadAsEmpty) {
    // The reply lacks domain, token and status, and one of its records is a number. The domain
    // then comes from the normalised request, the status falls back to "pending", and the number
    // is skipped, leaving one record.
    callables.scripts["provisionStorefrontCustomDomain"] = {{Map{{"records", Value(docdb::Array{Value(Map{{"host", "x.test"}}), Value(3)})}}}};
    const StorefrontDomainSetupResult r = drive(service.setupDomain("b1", "WWW.X.test"));
    EXPECT_EQ(r.domain, "x.test");
    EXPECT_EQ(r.token, "");
    EXPECT_EQ(r.status, "pending");
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].type, "CNAME") << "a missing type";
    // The text "true" is not the boolean true, so a malformed reply cannot mark a domain as
    // verified.
    callables.scripts["getStorefrontCustomDomainStatus"] = {{Map{{"verified", "true"}}}};
    const StorefrontDomainVerifyResult v = drive(service.verifyDomain("b1"));
    EXPECT_FALSE(v.verified);
    EXPECT_EQ(v.status, "pending");
    EXPECT_FALSE(v.message.has_value());
    // A token is cut to its first four characters and an ellipsis, so the result can be shown or
    // logged without giving it away whole.
    EXPECT_EQ(StorefrontDomainService::safeResult(Map{{"token", "abcdef123"}}).value("token"), Value("abcd…"));
}

TEST_F(StorefrontDomainServiceTest, WhenTheHostingServiceDoesNotTakeTheDomainTheOwnerIsToldWhyAndItStaysPending) {
    callables.scripts["registerStorefrontHostingDomain"] = {{Map{{"registered", true}}}};
    const StorefrontDomainSetupResult set = drive(service.setupDomain("b1", "shop.maboutique.test"));
    dns.answers["TXT _dorvik-verify.shop.maboutique.test"] = {"dorvik-verify=" + set.token};
    // This target lies outside hosting.test and is accepted for the "oldhost" marker set in SetUp,
    // so each case below gets past the DNS checks and fails at registration.
    dns.answers["CNAME shop.maboutique.test"] = {"edge.oldhost.example."};
    struct Case {
        ScriptedCallables::Reply reply;
        const char* message;
    };
    // Registration has to return the boolean true. Otherwise the reply's own message is shown if
    // there is one, then a general text. Among thrown codes "not-found" has its own wording,
    // "internal" shows the code and hides "boom", and "permission-denied" shows the message it
    // came with.
    const Case cases[] = {
        {{Map{{"registered", false}}, "", ""}, "Enregistrement de l'hébergement non confirmé."},
        {{Map{{"registered", "true"}}, "", ""}, "Enregistrement de l'hébergement non confirmé."},
        {{Map{{"registered", false}, {"configured", false}, {"message", "Hébergement non configuré : l'opérateur de l'installation doit configurer le serveur web des vitrines."}},
          "", ""},
         "Hébergement non configuré : l'opérateur de l'installation doit configurer le serveur web des vitrines."},
        {{{}, "not-found", ""}, "Enregistrement de l'hébergement indisponible (fonction non déployée). Contactez l'administrateur Dorvik."},
        {{{}, "internal", "boom"}, "Enregistrement de l'hébergement échoué (internal)."},
        {{{}, "permission-denied", "Accès refusé."}, "Enregistrement de l'hébergement échoué: Accès refusé."},
    };
    for (const Case& c : cases) {
        // The assignment replaces the whole queue, so the reply of the case before cannot linger
        // as the repeated last one.
        callables.scripts["registerStorefrontHostingDomain"] = {c.reply};
        const StorefrontDomainVerifyResult v = drive(service.verifyDomain("b1"));
        EXPECT_FALSE(v.verified) << c.message;
        EXPECT_EQ(v.message, QString(c.message));
    }
    // None of the refused registrations changed the stored state, which is why the same domain can
    // be verified again below without another set-up.
    EXPECT_EQ(site("boutiques/b1").value("domaine_statut"), Value("pending"));
    EXPECT_EQ(stored("domaines_vitrine/shop.maboutique.test").value("actif"), Value(false));
    callables.scripts["registerStorefrontHostingDomain"] = {{Map{{"registered", true}}}};
    EXPECT_TRUE(drive(service.verifyDomain("b1")).verified) << "a CNAME to the second marker points at the hosting service";
}

}  // namespace
