// The custom-domain section without widgets: what the field's confirmation reports and shows,
// the records displayed in each zone mode, the verification's toasts, and the steps refused to
// a user without the storefront's right or a device offline.
#include "site_web_domain_fixture.h"

#include "foundation/app_translations.h"

using docdb::Array;
using docdb::Map;
using DomainSection = SiteWebDomainSectionState;

namespace {
// Flattens each record to "type host value", so one comparison checks content and order together
// and a failure prints readable text.
QStringList domainRecordTypes(const std::vector<StorefrontDomainDnsRecord>& records) {
    QStringList out;
    for (const auto& r : records) out << r.type + ' ' + r.host + ' ' + r.value;
    return out;
}
const QString kDomainStateToken = QStringLiteral("0123456789abcdef01234567");
}  // namespace

TEST_F(SiteWebDomainFixture, AnEmptiedFieldReportsTheSettingsWithoutDomainAndShowsNothingUnderTheAddress) {
    // Starts from an active domain with status, token and records all stored, so that each of them
    // can be seen to go when the field is emptied.
    auto state = shopState(shopSettings(Map{{"actif", true},
                                            {"slug", "kaloum"},
                                            {"domaine_personnalise", "boutique.test"},
                                            {"domaine_statut", "active"},
                                            {"domaine_verification_token", kDomainStateToken},
                                            {"domaine_dns_records", Array{Map{{"type", "A"}, {"host", "boutique.test"}, {"value", "1.2.3.4"}}}}}));
    EXPECT_EQ(state->domainText(), "boutique.test");
    EXPECT_EQ(state->below(), DomainSection::Below::successBanner);
    EXPECT_EQ(state->publicUrl(), "https://boutique.test");

    // Spaces alone count as an emptied field.
    state->setDomainText("   ");
    // Confirming an empty field takes the short way: the settings are reported without their
    // domain and no toast follows.
    await(DomainSection::prepare(state.get()));

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0].domainePersonnalise);
    EXPECT_FALSE(reported[0].domaineStatut);
    EXPECT_FALSE(reported[0].domaineVerificationToken);
    EXPECT_TRUE(reported[0].domaineDnsRecords.empty());
    EXPECT_TRUE(toasts.empty());
    // The section drops its own status as well, not only the one in the reported settings;
    // otherwise the label would still speak of the old domain.
    EXPECT_EQ(state->status(), "none");
    EXPECT_EQ(state->statusLabel(), T("public_website_domain_status_none"));
    EXPECT_EQ(state->below(), DomainSection::Below::nothing);
    // Without an active domain the address goes back to the shared host, with /b/ and the shop's
    // slug.
    EXPECT_EQ(state->publicUrl(), "https://vitrine.dorvik.test/b/kaloum");
    // Nothing is written: the stored domain stays until the service removes it.
    EXPECT_TRUE(callables.calls.isEmpty());
}

TEST_F(SiteWebDomainFixture, ARefusedDomainShowsItsTextAndReportsNothing) {
    struct Case {
        const char* typed;
        bool enterprise;
        const char* expected;
    };
    // A single label is refused as invalid. The full address is reduced to pris.test, so scheme,
    // www, capitals and the final slash don't hide that b2 holds it. The same claim has its own
    // text when an enterprise asks.
    for (const Case& c : {Case{"shop", false, "public_website_domain_invalid"}, Case{"https://www.Pris.test/", false, "public_website_domain_taken"},
                          Case{"pris.test", true, "public_website_domain_taken_enterprise"}}) {
        SCOPED_TRACE(c.typed);
        // The fixture lives through the whole loop, so toasts and calls are emptied for each case.
        // The reported settings are not, because they have to stay empty from the first case to
        // the last.
        toasts.clear();
        callables.calls.clear();
        auto state = c.enterprise ? enterpriseState(SiteWebEntreprise::fromJson(Map{{"actif", true}})) : shopState(shopSettings(Map{}));
        state->setDomainText(c.typed);
        await(DomainSection::prepare(state.get()));
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_FALSE(toasts[0].success);
        EXPECT_EQ(toasts[0].message, T(c.expected));
        EXPECT_EQ(toasts[0].title, T("error"));
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(reportedEntreprise.empty());
        // No set-up asked of anyone.
        EXPECT_TRUE(callables.calls.isEmpty()) << callables.calls.join(',').toStdString();
        // The refusal leaves the section ready for another try.
        EXPECT_FALSE(state->preparing());
    }
}

TEST_F(SiteWebDomainFixture, ASetUpDisplaysTheRecordsOfTheChosenZoneModeAndReportsTheBackEndsOwn) {
    auto state = shopState(shopSettings(Map{}));
    // Typed with capitals; the reported domain and the record hosts below are expected in lower
    // case.
    state->setDomainText("Shop.MaBoutique.test");
    // Judged from the typed text, before any set-up: shop.maboutique.test has a label in front of
    // maboutique.test.
    ASSERT_TRUE(state->isSubdomain());
    state->setZoneMode(StorefrontDnsZoneMode::delegated);
    // The target differs on purpose from the sites.hosting.test of the fixture's settings, so the
    // checks can tell the back end's record from one generated on the device.
    backEndSetsUp("shop.maboutique.test", kDomainStateToken, Array{Map{{"type", "CNAME"}, {"host", "shop.maboutique.test"}, {"value", "elsewhere.test"}}});

    await(DomainSection::prepare(state.get()));

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].domainePersonnalise, "shop.maboutique.test");
    EXPECT_EQ(reported[0].domaineStatut, "pending");
    EXPECT_EQ(reported[0].domaineVerificationToken, kDomainStateToken);
    // The settings keep the back end's list untouched, even though another one is displayed; the
    // zone mode changes what is shown, not what is reported.
    EXPECT_EQ(domainRecordTypes(reported[0].domaineDnsRecords), QStringList{"CNAME shop.maboutique.test elsewhere.test"});
    // Generated from the token for the delegated mode. A delegated subdomain is the top of its own
    // zone, where DNS allows no CNAME beside the zone's own records, so an A record with the
    // configured address takes its place and the hosting text joins it.
    EXPECT_EQ(domainRecordTypes(state->displayedRecords()),
              (QStringList{"TXT _dorvik-verify.shop.maboutique.test dorvik-verify=" + kDomainStateToken, "A shop.maboutique.test 203.0.113.7",
                           "TXT shop.maboutique.test hosting-site=dorvik-shops"}));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].success);
    EXPECT_EQ(toasts[0].message, T("public_website_domain_prepared"));
    EXPECT_EQ(toasts[0].title, T("operation_successful"));
    // One rise and one fall: a missing false would leave whoever follows the signal busy.
    EXPECT_EQ(busyTurns, (std::vector<bool>{true, false}));
    EXPECT_EQ(state->below(), DomainSection::Below::steps);
    // Set up but still pending, so the user is at the second step.
    EXPECT_EQ(state->currentStep(), 2);
    EXPECT_EQ(state->zoneHint(), trParams("public_website_domain_subdomain_delegated_hint",
                                          {{"zone", "shop.maboutique.test"}, {"ip", "203.0.113.7"}}));

    // Back in the parent's zone the token gives the two records again.
    state->setZoneMode(StorefrontDnsZoneMode::parent);
    EXPECT_EQ(state->displayedRecords().size(), 2u);
    // In the parent's zone the name splits in two: shop is the label to create and maboutique.test
    // the zone to create it in.
    EXPECT_EQ(state->zoneHint(), trParams("public_website_domain_subdomain_parent_hint", {{"zone", "maboutique.test"}, {"label", "shop"}}));
    // Switching back and forth loses nothing, since each list is made anew from the token and not
    // from the list shown before.
    state->setZoneMode(StorefrontDnsZoneMode::delegated);
    EXPECT_EQ(state->displayedRecords().size(), 3u);
}

TEST_F(SiteWebDomainFixture, ASetUpWithoutTokenDisplaysAVerificationValueWithoutOne) {
    auto state = shopState(shopSettings(Map{}));
    state->setDomainText("shop.maboutique.test");
    // The back end answers with neither token nor records, yet the section still has a list to
    // display after the set-up.
    backEndSetsUp("shop.maboutique.test", "", Array{});
    await(DomainSection::prepare(state.get()));
    // An assertion that stops the test, because the next lines index the first record.
    ASSERT_FALSE(state->displayedRecords().empty());
    EXPECT_EQ(state->displayedRecords()[0].type, "TXT");
    // The prefix stays, with nothing after it.
    EXPECT_EQ(state->displayedRecords()[0].value, "dorvik-verify=");
}

TEST_F(SiteWebDomainFixture, WithoutTokenTheZoneModeAdaptsTheStoredList) {
    // No token goes with this list, so the section has nothing to generate records from and has to
    // adapt the stored ones.
    const Array stored{Map{{"type", "CNAME"}, {"host", "shop.maboutique.test"}, {"value", "sites.hosting.test"}}};
    auto state = shopState(shopSettings(Map{{"domaine_personnalise", "shop.maboutique.test"}, {"domaine_statut", "pending"},
                                            {"domaine_dns_records", stored}}));
    // Before a mode is chosen the stored list is shown as it is.
    EXPECT_EQ(domainRecordTypes(state->displayedRecords()), QStringList{"CNAME shop.maboutique.test sites.hosting.test"});
    state->setZoneMode(StorefrontDnsZoneMode::delegated);
    // The expected list comes from the service's own normalizing, so this checks that the section
    // passes on its domain, records and mode, not what the adapted records should be.
    EXPECT_EQ(domainRecordTypes(state->displayedRecords()),
              domainRecordTypes(service.normalizeDnsRecords("shop.maboutique.test", StorefrontDomainDnsRecord::parseList(stored),
                                                            StorefrontDnsZoneMode::delegated)));
    // Needed beside the check above, which would also pass if normalizing changed nothing.
    EXPECT_NE(domainRecordTypes(state->displayedRecords()), QStringList{"CNAME shop.maboutique.test sites.hosting.test"});
}

TEST_F(SiteWebDomainFixture, AnApexDomainHasNoZoneChoiceAndReadsItsHostLabelsWithTheApexAliases) {
    // Only the token is stored, without records, so the rows below can come only from generation.
    auto state = shopState(shopSettings(Map{{"domaine_personnalise", "maboutique.test"}, {"domaine_statut", "pending"},
                                            {"domaine_verification_token", kDomainStateToken}}));
    state->setZoneMode(StorefrontDnsZoneMode::parent);  // regenerated from the token
    EXPECT_FALSE(state->isSubdomain());
    // With no subdomain there is no zone to choose, hence no hint, even though a mode was just
    // set.
    EXPECT_EQ(state->zoneHint(), "");
    const std::vector<DomainSection::RecordRow> rows = state->recordRows();
    ASSERT_EQ(rows.size(), 3u);
    // The label is the host without the domain: _dorvik-verify.maboutique.test is shown as
    // _dorvik-verify, and the domain itself as @. The full name stays available in fullHost.
    EXPECT_EQ(rows[0].hostLabel, "_dorvik-verify");
    EXPECT_EQ(rows[0].fullHost, "_dorvik-verify.maboutique.test");
    EXPECT_EQ(rows[1].hostLabel, "www");
    EXPECT_EQ(rows[2].hostLabel, "@");
    EXPECT_EQ(rows[2].aliasesText, trParams("public_website_domain_dns_host_aliases", {{"aliases", ", (vide), root"}}));
    EXPECT_EQ(rows[0].aliasesText, trParams("public_website_domain_dns_host_aliases", {{"aliases", "_dorvik-verify.maboutique.test"}}));

    // Copies the short label, not the full host, so the clipboard holds @ rather than
    // maboutique.test.
    state->copyHost(rows[2]);
    EXPECT_EQ(clipboard.text(), "@");
    state->copyValue(rows[0]);
    EXPECT_EQ(clipboard.text(), "dorvik-verify=" + kDomainStateToken);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].message, T("public_website_domain_host_copied"));
    EXPECT_EQ(toasts[1].message, T("public_website_domain_value_copied"));
    EXPECT_EQ(toasts[1].title, T("operation_successful"));
}

TEST_F(SiteWebDomainFixture, AVerificationReportsTheReturnedStatusAndToastsItsOutcome) {
    struct Case {
        Map answer;
        bool success;
        QString message;
        QString title;
        QString status;
    };
    // The first two cases differ only in the message: without one the section uses its own pending
    // text, with one it shows the back end's words unchanged. A verification that fails takes the
    // status label as its title, one that succeeds the general success title.
    const std::vector<Case> cases{
        {Map{{"verified", false}, {"status", "pending"}}, false, T("public_website_domain_pending"), T("public_website_domain_status_pending"),
         "pending"},
        {Map{{"verified", false}, {"status", "pending"}, {"message", "TXT introuvable."}}, false, "TXT introuvable.",
         T("public_website_domain_status_pending"), "pending"},
        {Map{{"verified", true}, {"status", "active"}}, true, T("public_website_domain_active"), T("operation_successful"), "active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        toasts.clear();
        reported.clear();
        // Replaces the answer of the previous case; the empty second half means no refusal.
        callables.answers["getStorefrontCustomDomainStatus"] = {c.answer, {}};
        auto state = shopState(shopSettings(Map{{"domaine_personnalise", "maboutique.test"}, {"domaine_statut", "pending"}}));
        await(DomainSection::verify(state.get()));
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].success, c.success);
        EXPECT_EQ(toasts[0].message, c.message);
        EXPECT_EQ(toasts[0].title, c.title);
        ASSERT_EQ(reported.size(), 1u);
        // The status is reported after a failed verification too, not only after a successful one.
        EXPECT_EQ(reported[0].domaineStatut, c.status);
        EXPECT_EQ(reported[0].domainePersonnalise, "maboutique.test");
        EXPECT_FALSE(state->verifying());
        // Only the last turn is checked, since the turns of earlier cases are still in the list.
        EXPECT_EQ(busyTurns.back(), false);
    }
}

TEST_F(SiteWebDomainFixture, ARefusalByTheBackEndIsShownAsItsFrenchTextAndChangesNothing) {
    // The non-empty second half makes the call throw failed-precondition. Unlike the not-found of
    // an unscripted callable, this is a decision of the back end, so the device doesn't do the
    // set-up in its place.
    callables.answers["provisionStorefrontCustomDomain"] = {{}, "Activez d'abord le site web public."};
    auto state = shopState(shopSettings(Map{}));
    state->setDomainText("maboutique.test");
    await(DomainSection::prepare(state.get()));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Activez d'abord le site web public.");
    EXPECT_EQ(toasts[0].title, T("error"));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(state->displayedRecords().empty());
    EXPECT_FALSE(state->preparing());
    // Busy has to fall on the failing path as well, or the section would stay locked after a
    // refusal.
    EXPECT_EQ(busyTurns, (std::vector<bool>{true, false}));
}

TEST_F(SiteWebDomainFixture, WithoutTheStorefrontsRightOrOfflineNothingIsAsked) {
    role = RoleNames::caissier;
    auto state = shopState(shopSettings(Map{{"domaine_personnalise", "maboutique.test"}, {"domaine_statut", "pending"}}));
    EXPECT_FALSE(state->mayManage());
    // Three steps are tried: setting up a new domain, verifying, and emptying the field. Each
    // gives exactly one toast.
    state->setDomainText("autre.test");
    await(DomainSection::prepare(state.get()));
    await(DomainSection::verify(state.get()));
    // Emptying asks nothing of the back end, but it changes the settings and so needs the right as
    // well.
    state->setDomainText("");
    await(DomainSection::prepare(state.get()));
    ASSERT_EQ(toasts.size(), 3u);
    for (const Toast& t : toasts) EXPECT_EQ(t.message, T("access_denied"));
    EXPECT_TRUE(reported.empty());

    // The same section is used again: the user is read through a callback, so the new role counts
    // at once and only the missing network can refuse now.
    role = RoleNames::administrateur;
    toasts.clear();
    // The guard is started on an unreachable network, then the clock is moved on by its
    // confirmation delay. The assertion on isOffline makes sure the refusals below have the
    // network as their cause.
    world.reach->setReachable(false);
    await(world.guard().init(world.reach));
    world.clock.advance(WriteGuardService::kConfirmDelayMs);
    ASSERT_TRUE(world.guard().isOffline());
    state->setDomainText("autre.test");
    await(DomainSection::prepare(state.get()));
    await(DomainSection::verify(state.get()));
    ASSERT_EQ(toasts.size(), 2u);
    for (const Toast& t : toasts) EXPECT_EQ(t.message, T("public_website_domain_offline"));
    // The calls were not cleared between the two halves, so this covers the missing right and the
    // missing network together.
    EXPECT_TRUE(callables.calls.isEmpty());
    // Both refusals come before the busy state is raised, so there is no turn at all, not even a
    // short one.
    EXPECT_TRUE(busyTurns.empty());
}

TEST_F(SiteWebDomainFixture, TheStatusGivesTheLabelTheColourAndTheStep) {
    struct Case {
        const char* status;
        const char* key;
        DomainSection::Tone tone;
    };
    // A status outside the known ones, here "failed", reads like "none": same label, same grey.
    for (const Case& c : {Case{"active", "public_website_domain_status_active", DomainSection::Tone::green},
                          Case{"verified", "public_website_domain_status_verified", DomainSection::Tone::green},
                          Case{"pending", "public_website_domain_status_pending", DomainSection::Tone::orange},
                          Case{"none", "public_website_domain_status_none", DomainSection::Tone::grey},
                          Case{"failed", "public_website_domain_status_none", DomainSection::Tone::grey}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(DomainSection::statusLabelKey(c.status), c.key);
        EXPECT_EQ(DomainSection::statusTone(c.status), c.tone);
    }
    // Verified but no domain left: not active, so the steps, at step 1.
    auto state = shopState(shopSettings(Map{{"domaine_personnalise", " "}, {"domaine_statut", "verified"},
                                            {"domaine_dns_records", Array{Map{{"type", "A"}, {"host", "x.test"}, {"value", "1.2.3.4"}}}}}));
    // The status alone doesn't make a domain active; a name has to go with it.
    EXPECT_FALSE(state->domaineActif());
    EXPECT_EQ(state->below(), DomainSection::Below::steps);
    EXPECT_EQ(state->currentStep(), 1);
}

TEST_F(SiteWebDomainFixture, TheEnterprisesAddressUsesItsPageAndItsActiveDomain) {
    // The capital is there to show that the address takes the slug in lower case.
    slug = "Groupe";
    // A pending domain is not used in the address yet; the enterprise's page under /e/ is given
    // instead.
    auto inactive = enterpriseState(SiteWebEntreprise::fromJson(Map{{"domaine_personnalise", "groupe.test"}, {"domaine_statut", "pending"}}));
    EXPECT_EQ(inactive->publicUrl(), "https://vitrine.dorvik.test/e/groupe");
    EXPECT_EQ(inactive->publicUrlLabel(), T("public_enterprise_website_url"));
    // Verified is enough for the domain to become the address; the status need not be "active".
    auto active = enterpriseState(SiteWebEntreprise::fromJson(Map{{"domaine_personnalise", "groupe.test"}, {"domaine_statut", "verified"}}));
    EXPECT_EQ(active->publicUrl(), "https://groupe.test");
    active->copyUrl();
    EXPECT_EQ(clipboard.text(), "https://groupe.test");
}
