/*
 * Runs a real section state and a real domain service against scripted edges, so a test observes
 * only what goes out: calls made, settings reported, toasts and busy turns. A test scripts the
 * answers, builds a section with shopState or enterpriseState, awaits one of its steps, then reads
 * the recording members. Those members live as long as the fixture and are shared by the sections
 * built in one test, so a test that loops over cases clears what it counts. Slug and role are read
 * through callbacks, so changing them affects a section that already exists.
 */
#pragma once

#include "foundation/write_guard_service.h"
#include "platform/clipboard.h"
#include "roles/default_role_permissions.h"
#include "session/callable_functions.h"
#include "session/site_web_boutique.h"
#include "session/site_web_entreprise.h"
#include "storefront/site_web_domain_section_state.h"
#include "storefront/storefront_domain_service.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <coroutine>
#include <deque>
#include <map>

// The custom-domain section's world: a back end answering each callable from a script (none:
// "not-found", so the embedded device does the work itself), a resolver answering from a table,
// the hosting settings, shop b1 and enterprise e1 published, a clipboard that keeps its text,
// and the toasts and reports of the section.
class SiteWebDomainFixture : public ::testing::Test {
protected:
    // Resumes its coroutine once the timer fires. Not qCoro(&timer, &QTimer::timeout): Qt hands
    // the signal's private tag over as a null pointer, which the awaiter binds to a reference,
    // and the sanitizer build stops there.
    struct Released {
        // Held by reference: the timer has to outlive the wait, which it does as a member of the
        // Callables object whose call is waiting.
        QTimer& timer;
        // Always suspends, so a firing that came before the call doesn't count; the call waits for
        // the next one.
        bool await_ready() const noexcept { return false; }
        // The slot has to disconnect itself, but its connection is known only once connect has
        // returned. The shared pointer is captured empty of a real connection and filled by the
        // assignment, before the timer can fire.
        void await_suspend(std::coroutine_handle<> waiting) {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(&timer, &QTimer::timeout, [waiting, connection] {
                // Disconnected before resuming: resuming may run the coroutine to its end and free
                // its frame, and a later timeout would then resume a dead handle.
                QObject::disconnect(*connection);
                waiting.resume();
            });
        }
        void await_resume() const noexcept {}
    };
    class Callables : public CallableFunctions {
    public:
        QCoro::Task<docdb::Map> call(QString name, docdb::Map request) override {
            // Recorded before any wait or throw, so a held or refused call is counted too, and an
            // empty list proves that nothing was asked.
            calls.push_back(name);
            requests.push_back(request);
            if (holding) {
                Released released{release};
                co_await released;
            }
            // Looked up after the wait, so a test can still change the script while a call is
            // held.
            auto it = answers.find(name);
            if (it == answers.end()) throw CallableError(QStringLiteral("not-found"), QStringLiteral("no such callable"));
            // A refusal message wins over the answer stored beside it.
            if (!it->second.second.isEmpty()) throw CallableError(QStringLiteral("failed-precondition"), it->second.second);
            docdb::Map out = it->second.first;
            co_return out;
        }
        // name -> (answer, refusal message: empty to answer)
        std::map<QString, std::pair<docdb::Map, QString>> answers;
        // Grows in step with requests, so the same index names one call in both, as long as a test
        // clears both or neither.
        QStringList calls;
        std::vector<docdb::Map> requests;
        // While holding, each call waits for release to fire.
        bool holding = false;
        QTimer release;
    };
    class Dns : public DnsResolver {
    public:
        QCoro::Task<QStringList> resolve(QString name, QString type) override {
            // The key is type, space, name, such as "TXT _dorvik-verify.maboutique.test". A key
            // without an entry yields an empty list, so an unscripted name resolves to no record
            // instead of failing.
            QStringList found = answers[type + QChar(' ') + name];
            co_return found;
        }
        std::map<QString, QStringList> answers;
    };
    class KeptClipboard : public platform::Clipboard {
    public:
        void setText(const QString& t) override { text_ = t; }
        QString text() const override { return text_; }
        QString text_;
    };
    struct Toast {
        bool success;
        QString message;
        QString title;
    };

    SiteWebDomainFixture() {
        // These values come back in the expected records: the IPv4 address as the value of the A
        // record, the site text as the value of the second TXT record. Changing one here means
        // changing those expectations.
        world.settings().set(platform::Setting::storefrontCnameTarget, "sites.hosting.test");
        world.settings().set(platform::Setting::storefrontIpv4Address, "203.0.113.7");
        world.settings().set(platform::Setting::storefrontSiteTxtValue, "hosting-site=dorvik-shops");
        world.settings().set(platform::Setting::storefrontHostingSuffix, "hosting.test");
        seed("boutiques/b1", docdb::Map{{"nom", "B1"}, {"site_web", docdb::Map{{"actif", true}, {"slug", "kaloum"}}}});
        seed("boutiques/b2", docdb::Map{{"nom", "B2"}, {"site_web", docdb::Map{{"actif", true}, {"slug", "autre"}}}});
        seed("entreprises/e1", docdb::Map{{"nom", "E1"}, {"site_web", docdb::Map{{"actif", true}, {"slug", "groupe"}}}});
        // Claimed by b2, so both b1 and e1 find pris.test taken.
        seed("domaines_vitrine/pris.test", docdb::Map{{"boutique_id", "b2"}, {"slug", "autre"}, {"actif", true}});
    }
    void seed(const QString& path, const docdb::Map& data) { await(world.db().doc(path).set(data)); }
    docdb::Map site(const QString& path) { return await(world.db().doc(path).get()).data().value("site_web").toMap(); }

    static Utilisateur userOf(const QString& role) {
        return Utilisateur::fromJson("u1", docdb::Map{{"nom", "Awa"}, {"code", "1234"}, {"role", role}});
    }
    SiteWebDomainSources sources(const QString& ownerId = "b1") {
        // The owner is copied into its callback and stays fixed for the section, while slug and
        // role are read from the fixture at each call. The permission table is handed over once.
        return SiteWebDomainSources{[ownerId] { return ownerId; },
                                    [this] { return slug; },
                                    service,
                                    world.guard(),
                                    [this]() -> std::optional<Utilisateur> { return userOf(role); },
                                    builtInRolePermissions(),
                                    QStringLiteral("vitrine.dorvik.test"),
                                    clipboard};
    }
    // A shop section over the given settings, its toasts and reports kept.
    std::unique_ptr<SiteWebDomainSectionState> shopState(const SiteWebBoutique& settings, const QString& ownerId = "b1") {
        auto s = std::make_unique<SiteWebDomainSectionState>(sources(ownerId), settings,
                                                             [this](const SiteWebBoutique& b) { reported.push_back(b); });
        // Connected after construction, so signals sent from the section's constructor would not
        // be recorded.
        follow(*s);
        return s;
    }
    std::unique_ptr<SiteWebDomainSectionState> enterpriseState(const SiteWebEntreprise& settings, const QString& ownerId = "e1") {
        auto s = std::make_unique<SiteWebDomainSectionState>(sources(ownerId), settings,
                                                             [this](const SiteWebEntreprise& e) { reportedEntreprise.push_back(e); });
        follow(*s);
        return s;
    }
    void follow(SiteWebDomainSectionState& s) {
        // The section is also the context object, so the connections end with it while the
        // recording vectors stay.
        QObject::connect(&s, &SiteWebDomainSectionState::toast, &s,
                         [this](bool ok, const QString& m, const QString& t) { toasts.push_back({ok, m, t}); });
        QObject::connect(&s, &SiteWebDomainSectionState::busyChanged, &s, [this](bool busy) { busyTurns.push_back(busy); });
    }
    static SiteWebBoutique shopSettings(const docdb::Map& m) { return SiteWebBoutique::fromJson(m, std::nullopt, false); }
    // A set-up the back end answers with the given records.
    void backEndSetsUp(const QString& domain, const QString& token, const docdb::Array& records) {
        // The refusal half is left empty, which makes the call answer. The answer is fixed
        // beforehand: it names the given domain whatever the request holds.
        callables.answers["provisionStorefrontCustomDomain"] = {
            docdb::Map{{"domain", domain}, {"token", token}, {"records", records}, {"status", "pending"}}, {}};
    }

    TestWorld world;
    Callables callables;
    Dns dns;
    KeptClipboard clipboard;
    // Members are built in the order they are declared, so the service has to stay below the world
    // and the doubles it is built from.
    StorefrontDomainService service{callables, dns, world.clock, world.db(), world.settings()};
    QString slug = QStringLiteral("kaloum");
    QString role = RoleNames::administrateur;
    std::vector<SiteWebBoutique> reported;
    std::vector<SiteWebEntreprise> reportedEntreprise;
    std::vector<Toast> toasts;
    std::vector<bool> busyTurns;
};
