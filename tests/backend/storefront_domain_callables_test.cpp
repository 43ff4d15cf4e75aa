// The custom-domain callables of the back end: who may call them, and a shop's domain set up and
// verified with the records looked up on a resolver on loopback, on both engines.
#include "app_indexes/application_indexes.h"
#include "dns_stand_in.h"
#include "document_api_fixture.h"
#include "session/callable_functions.h"
#include "session/storefront_domain_dns_record.h"

using namespace docdb;
using namespace docapi;

namespace {

// The hosting service: takes every domain unless told not to, and notes them.
class FakeHostingRegistrar : public backend::HostingRegistrar {
public:
    // The name is noted before the answer is given, so a refused attempt still shows in the list
    // and a test can tell "asked and refused" from "never asked".
    QCoro::Task<bool> registerDomain(QString domain) override {
        domains << domain;
        co_return accepts;
    }
    // Shares accepts with registerDomain, so switching it off refuses withdrawals as well as
    // registrations.
    QCoro::Task<bool> unregisterDomain(QString domain) override {
        dropped << domain;
        co_return accepts;
    }
    // Kept in call order with repeats, so last() is the most recent request and an exact
    // comparison also proves that nothing else was sent.
    QStringList domains, dropped;
    // Read at each call, so a test can change the service's answer between two requests without
    // restarting the server.
    bool accepts = true;
};

// Half of these act on a shop and half on an enterprise or a bare domain, yet the refusal test
// sends them all one request, so that request has to carry the fields of both kinds.
const QStringList kDomainCallables = {"provisionStorefrontCustomDomain",  "setupStorefrontDomain",
                                      "getStorefrontCustomDomainStatus",  "verifyStorefrontDomain",
                                      "setupStorefrontEnterpriseDomain",  "verifyStorefrontEnterpriseDomain",
                                      "registerStorefrontHostingDomain",  "unregisterStorefrontHostingDomain"};

// Each test starts with shop sa and enterprise A, both with a site but no custom domain, and three
// callers: one of A who may manage the site, one of A who may only consult it, and the owner of B.
class StorefrontDomainCallablesTest : public DocumentApiTest {
protected:
    void SetUp() override {
        // Filled in before the base set-up runs; the test that changes it afterwards has to stop
        // the server and start it again.
        hosting = registrar;
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // The expected answers repeat these values: the CNAME target appears in the records handed
        // to the shop, and the IPv4 address is what the enterprise's A record must resolve to.
        // Change them here and there together.
        world.setSetting(platform::Setting::storefrontCnameTarget, "sites.hosting.test");
        world.setSetting(platform::Setting::storefrontIpv4Address, "203.0.113.7");
        world.setSetting(platform::Setting::storefrontSiteTxtValue, "hosting-site=dorvik-shops");
        world.setSetting(platform::Setting::storefrontHostingSuffix, "hosting.test");
        world.setSetting(platform::Setting::storefrontDohResolverUrl, dns.url());
        // The two roles differ only in their permission, gererSiteVitrine against
        // consulterSiteVitrine. Users refer to a role by its nom, "Webmaster", and not by the
        // document id "webmaster".
        seed("roles/webmaster", Map{{"nom", "Webmaster"}, {"permissions", names({"gererSiteVitrine"})}, {"entreprise", entrepriseOf("A")}});
        seed("roles/lecteur", Map{{"nom", "Lecteur"}, {"permissions", names({"consulterSiteVitrine"})}, {"entreprise", entrepriseOf("A")}});
        webmaster = tokenFor(makeUser("web@dorvik.test", "secret-w", "A", Map{{"code", "5555"}, {"role", "Webmaster"}, {"status", true}}));
        reader = tokenFor(makeUser("reader@dorvik.test", "secret-r", "A", Map{{"code", "6666"}, {"role", "Lecteur"}, {"status", true}}));
        // Root in his own enterprise, so when he is refused on A the cause is the enterprise and
        // not a missing permission.
        ownerB = tokenFor(makeUser("owner-b@dorvik.test", "secret-ob", "B", Map{{"is_root", true}}));
        const Map site{{"actif", true}, {"slug", "boutique-a"}};
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"site_web", site}});
        seed("entreprises/A", Map{{"nom", "A"}, {"site_web", Map{{"actif", true}, {"slug", "groupe-a"}}}});
    }
    // The client lives in this frame and await runs the call to its end before returning, so the
    // token's coroutine never outlives its closure. A CallableError passes through to the caller.
    Map call(const QString& token, const QString& name, const Map& request) {
        ApiCallableFunctions fn(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
        return await(fn.call(name, request));
    }
    // "code: message" of a refused call, "" when it is answered.
    QString refusal(const QString& token, const QString& name, const Map& request) {
        try {
            call(token, name, request);
        } catch (const CallableError& e) {
            return e.code() + ": " + e.message();
        }
        return {};
    }
    Map site(const QString& path) { return stored(path).value("site_web").toMap(); }

    // Held by the test as well as by the fixture, so the lists stay readable whatever becomes of
    // the hosting pointer.
    std::shared_ptr<FakeHostingRegistrar> registrar = std::make_shared<FakeHostingRegistrar>();
    DnsStandIn dns;
    QString webmaster, reader, ownerB;
};

}  // namespace

TEST_P(StorefrontDomainCallablesTest, EachCallableRefusesACallerOfAnotherEnterpriseOrWithoutTheRight) {
    const Map shopRequest{{"boutiqueId", "sa"}, {"entrepriseId", "A"}, {"domain", "shop.maboutique.test"}};
    for (const QString& name : kDomainCallables) {
        // The two callers separate the two checks: the reader belongs to A but lacks the
        // permission, while the owner has full rights but in B.
        EXPECT_EQ(refusal(reader, name, shopRequest), "permission-denied: Accès refusé.") << name.toStdString() << ": a reader of the site";
        EXPECT_EQ(refusal(ownerB, name, shopRequest), "permission-denied: Accès refusé.") << name.toStdString() << ": another enterprise's owner";
    }
    // Nor does an owner of B reach A by naming his own enterprise in a shop's callable.
    EXPECT_EQ(refusal(ownerB, "setupStorefrontDomain", Map{{"boutiqueId", "sa"}, {"entrepriseId", "B"}, {"domain", "x.test"}}),
              "permission-denied: Accès refusé.");
    // The reverse case: the permission is held, but in A, and it must not carry over to B.
    EXPECT_EQ(refusal(webmaster, "setupStorefrontEnterpriseDomain", Map{{"entrepriseId", "B"}, {"domain", "x.test"}}),
              "permission-denied: Accès refusé.");
    // The refusal must come before any effect: no domain on either site, no claim under
    // domaines_vitrine, no request to the hosting service and no DNS lookup.
    EXPECT_FALSE(site("boutiques/sa").contains("domaine_personnalise"));
    EXPECT_FALSE(site("entreprises/A").contains("domaine_personnalise"));
    EXPECT_FALSE(await(Database(db).doc("domaines_vitrine/shop.maboutique.test").get()).exists());
    EXPECT_FALSE(await(Database(db).doc("domaines_vitrine/x.test").get()).exists());
    EXPECT_TRUE(registrar->domains.isEmpty());
    EXPECT_TRUE(dns.lookups.isEmpty());
}

TEST_P(StorefrontDomainCallablesTest, AShopsDomainIsSetUpThenActiveOnceItsRecordsResolve) {
    const Map set = call(webmaster, "provisionStorefrontCustomDomain", Map{{"boutiqueId", "sa"}, {"domain", " https://WWW.Shop.MaBoutique.test/ "}});
    const QString token = set.value("token").toString();
    // The token changes from run to run, so only its shape is checked here; its value is then
    // reused to build the expected TXT record and the resolver's answer.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{24}$").match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(set.value("domain"), Value("shop.maboutique.test"));
    EXPECT_EQ(set.value("status"), Value("pending"));
    // The comparison covers order too: the ownership TXT first, then the CNAME to the configured
    // target. A subdomain gets these two, whereas the apex domain in the last test gets three.
    EXPECT_EQ(StorefrontDomainDnsRecord::parseList(set.value("records")),
              (std::vector<StorefrontDomainDnsRecord>{{"TXT", "_dorvik-verify.shop.maboutique.test", "dorvik-verify=" + token},
                                                      {"CNAME", "shop.maboutique.test", "sites.hosting.test"}}));
    // The state is kept in two places that must move together: domaine_statut on the shop's site
    // and actif on the claim, "pending" with false now, "active" with true once verified.
    EXPECT_EQ(site("boutiques/sa").value("domaine_statut"), Value("pending"));
    EXPECT_EQ(stored("domaines_vitrine/shop.maboutique.test").value("actif"), Value(false));

    // The enterprise may not take a domain its shop holds.
    EXPECT_EQ(refusal(webmaster, "setupStorefrontEnterpriseDomain", Map{{"entrepriseId", "A"}, {"domain", "shop.maboutique.test"}}),
              "already-exists: Ce domaine est déjà utilisé.");

    // Names no domain: verification works from the one saved on the shop at set-up.
    const Map verifyShop{{"boutiqueId", "sa"}};
    Map v = call(webmaster, "getStorefrontCustomDomainStatus", verifyShop);
    EXPECT_EQ(v.value("verified"), Value(false));
    EXPECT_EQ(v.value("message"), Value("Enregistrement TXT de vérification introuvable."));
    EXPECT_TRUE(dns.lookups.contains("TXT _dorvik-verify.shop.maboutique.test")) << dns.lookups.join(", ").toStdString();

    // Written as a resolver returns them, with quotes around the TXT text and a final dot on the
    // CNAME target; both must still match the plain values handed out at set-up. The last test
    // sends its TXT without quotes, so either form has to pass.
    dns.records["TXT _dorvik-verify.shop.maboutique.test"] = {"\"dorvik-verify=" + token + "\""};
    dns.records["CNAME shop.maboutique.test"] = {"sites.hosting.test."};
    // DNS is now right, so the hosting service's refusal is the only thing left that can keep the
    // domain pending.
    registrar->accepts = false;
    v = call(webmaster, "verifyStorefrontDomain", verifyShop);
    EXPECT_EQ(v.value("verified"), Value(false)) << "the hosting service did not take the domain";
    EXPECT_EQ(v.value("message"), Value("Enregistrement de l'hébergement non confirmé."));
    EXPECT_EQ(site("boutiques/sa").value("domaine_statut"), Value("pending"));

    registrar->accepts = true;
    v = call(webmaster, "verifyStorefrontDomain", verifyShop);
    EXPECT_EQ(v.value("verified"), Value(true));
    EXPECT_EQ(v.value("status"), Value("active"));
    EXPECT_EQ(v.value("message"), Value("Domaine connecté avec succès."));
    EXPECT_EQ(site("boutiques/sa").value("domaine_statut"), Value("active"));
    // The public copy of the shop must follow; it holds domaine_statut at its top level, not under
    // site_web.
    EXPECT_EQ(stored("boutiques_public/sa").value("domaine_statut"), Value("active"));
    EXPECT_EQ(stored("domaines_vitrine/shop.maboutique.test").value("actif"), Value(true));
    EXPECT_EQ(registrar->domains.last(), "shop.maboutique.test");

    EXPECT_EQ(call(webmaster, "registerStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "Shop.MaBoutique.test"}}).value("registered"),
              Value(true));
    EXPECT_EQ(registrar->domains.last(), "shop.maboutique.test") << "the canonical form";

    // The hosting service is told only of a domain the owner holds.
    seed("domaines_vitrine/autre.test", Map{{"type", "boutique"}, {"boutique_id", "sb"}, {"actif", true}});
    // Emptied because the calls above left entries; the check at the end then proves that none of
    // the four refusals reached the hosting service.
    registrar->domains.clear();
    EXPECT_EQ(refusal(webmaster, "registerStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "autre.test"}}),
              "permission-denied: Accès refusé.") << "another enterprise's shop holds it";
    // The webmaster has the right on both, so this turns on who holds the claim: it is in the name
    // of shop sa, and enterprise A is a different holder.
    EXPECT_EQ(refusal(webmaster, "registerStorefrontHostingDomain", Map{{"entrepriseId", "A"}, {"domain", "shop.maboutique.test"}}),
              "permission-denied: Accès refusé.") << "the enterprise's shop holds it, not the enterprise";
    EXPECT_EQ(refusal(webmaster, "registerStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "libre.test"}}),
              "permission-denied: Accès refusé.") << "claimed by no one";
    // A malformed name gets its own code, unlike a well-formed one that the caller does not hold.
    EXPECT_EQ(refusal(webmaster, "registerStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "not a domain"}}),
              "invalid-argument: Domaine invalide.");
    EXPECT_TRUE(registrar->domains.isEmpty());
}

TEST_P(StorefrontDomainCallablesTest, ADomainReplacedOrDroppedLeavesTheHostingUnlessAnotherOwnerHoldsIt) {
    call(webmaster, "setupStorefrontDomain", Map{{"boutiqueId", "sa"}, {"domain", "ancien.test"}});
    call(webmaster, "setupStorefrontDomain", Map{{"boutiqueId", "sa"}, {"domain", "nouveau.test"}});
    // Comparing the whole list shows that the second set-up withdrew the old domain once and
    // nothing more.
    EXPECT_EQ(registrar->dropped, QStringList{"ancien.test"}) << "the replaced domain";
    // No verify call is made in this test, so set-up by itself already announces the domain to the
    // hosting service.
    EXPECT_TRUE(registrar->domains.contains("nouveau.test"));

    const Map dropped = call(webmaster, "unregisterStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "Nouveau.test"}});
    EXPECT_EQ(dropped.value("unregistered"), Value(true));
    EXPECT_EQ(registrar->dropped.last(), "nouveau.test");

    seed("domaines_vitrine/autre.test", Map{{"type", "boutique"}, {"boutique_id", "sb"}, {"actif", true}});
    EXPECT_EQ(refusal(webmaster, "unregisterStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "autre.test"}}),
              "permission-denied: Accès refusé.") << "another shop serves it";
    EXPECT_FALSE(registrar->dropped.contains("autre.test"));
}

TEST_P(StorefrontDomainCallablesTest, WithNoHostingServiceTheAnswersSaySoInsteadOfPending) {
    // The running server was started with the registrar, so it is stopped first, then the pointer
    // is cleared, then a new one is started. The documents and tokens from SetUp still serve
    // afterwards.
    server.reset();
    hosting = nullptr;
    startServer(nullptr);
    const QString notConfigured = "Hébergement non configuré : l'opérateur de l'installation doit configurer le serveur web des vitrines.";
    const Map set = call(webmaster, "setupStorefrontEnterpriseDomain", Map{{"entrepriseId", "A"}, {"domain", "groupe-a.test"}});
    const Map registered = call(webmaster, "registerStorefrontHostingDomain", Map{{"entrepriseId", "A"}, {"domain", "groupe-a.test"}});
    EXPECT_EQ(registered.value("registered"), Value(false));
    // Tells a missing service apart from one that said no, since registered is false in both
    // cases.
    EXPECT_EQ(registered.value("configured"), Value(false));
    EXPECT_EQ(registered.value("message"), Value(notConfigured));
    EXPECT_EQ(set.value("domain"), Value("groupe-a.test"));
    EXPECT_EQ(StorefrontDomainDnsRecord::parseList(set.value("records")).size(), 3u) << "an apex domain: TXT, CNAME www, A";
    // The TXT and A records resolve and the www CNAME is left unanswered; the message must still
    // be about the hosting, and the status must stay pending.
    dns.records["TXT _dorvik-verify.groupe-a.test"] = {"dorvik-verify=" + set.value("token").toString()};
    dns.records["A groupe-a.test"] = {"203.0.113.7"};
    const Map v = call(webmaster, "verifyStorefrontEnterpriseDomain", Map{{"entrepriseId", "A"}});
    EXPECT_EQ(v.value("verified"), Value(false));
    EXPECT_EQ(v.value("message"), Value(notConfigured));
    EXPECT_EQ(site("entreprises/A").value("domaine_statut"), Value("pending"));
}

// Without this the TEST_P bodies would not run; each is run once per value of testEngines().
INSTANTIATE_TEST_SUITE_P(Engines, StorefrontDomainCallablesTest, ::testing::ValuesIn(testEngines()), engineName);
