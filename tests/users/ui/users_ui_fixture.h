/*
 * Gives the widget tests of the users area a themed application, a back end on loopback and
 * helpers to make users and sign them in. A test first lets SetUp run, then makes a user with
 * addUser, passes him to signIn and builds its page around shop(). Pages report through the shared
 * toasts and nav members, which the tests read back. Work that ends later is awaited with until(),
 * while settle() handles what is already posted.
 */
#pragma once

#include "backend/backend_fixture.h"
#include "ui_theme_once.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "roles/role_permission_service.h"
#include "session/boutique.h"
#include "session/session_user.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QTest>

// Keeps each navigation as a string instead of changing the page; a back shows up as "back". An
// empty list therefore proves that nothing navigated.
struct RecordingNav : Navigator {
    QStringList routes;
    void push(const QString& r, const docdb::Map&) override { routes << r; }
    void replaceAll(const QString& r, const docdb::Map&) override { routes << r; }
    void back() override { routes << QStringLiteral("back"); }
};

// A manager signed in (account, record, session user), the back end on loopback, a shop of E1.
class UsersUiTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        testui::installTheme();
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        // Undoes what outlives a single test: the embedded issuer, the locale and open overlays.
        // closeTop() is repeated until it reports that nothing was left to close.
        world.atEnd([this] {
            platform::LocalAuthService::setEmbeddedIssuer(nullptr);
            AppTranslations::setLocale(AppTranslations::fallbackLocale);
            while (ModalOverlay::closeTop()) {
            }
            await(world.roles().dispose());
        });
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }

    static docdb::Map entreprise(docdb::Map extra = {}) {
        docdb::Map m{{"id", "E1"}, {"nom", "Entreprise E1"}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    static Boutique shop(bool commission = false, const QString& type = QStringLiteral("Commerce générale"),
                         docdb::Map ent = entreprise()) {
        return Boutique::fromJson("b1", docdb::Map{{"id", "b1"}, {"nom", "Kaloum"}, {"entreprise", ent}, {"devise", "GNF"},
                                                   {"commission", commission}, {"type_activite", type}});
    }
    // A user of the shop b1 (search terms of his name), with his account.
    Utilisateur addUser(const QString& digits, const QString& nom, const QString& role, const QString& code,
                        bool root = false) {
        docdb::Map extra{{"nom", nom}, {"code", code}, {"role", role}, {"telephone", digits},
                         {"boutique", docdb::Map{{"id", "b1"}, {"nom", "Kaloum"}}}};
        // Every prefix from three letters up is stored in lower case: "Awa Camara" gives "awa",
        // "awa ", "awa c" and so on up to the full ten letters, eight terms in all. "camara" is
        // not among them.
        docdb::Array terms;
        const QString lower = nom.toLower();
        for (int n = 3; n <= lower.size(); ++n) terms.emplace_back(lower.left(n));
        extra.insert("search_terme", terms);
        if (root) extra.insert("is_root", true);
        const auto a = makeUser(digits + "@dorvik.test", "secret-1", "E1", extra);
        // Read back from the database, so the returned user carries the record as it was stored.
        const auto doc = await(docdb::Database(db).doc("utilisateurs/" + a.uid).get());
        return Utilisateur::fromJson(a.uid, doc.data());
    }
    // Signs him in on the device and holds him as the session user.
    void signIn(const Utilisateur& u) {
        // The address is rebuilt from the telephone, so this works for users made by addUser,
        // whose telephone holds the digits of their account.
        await(world.auth().signIn(u.telephone.value_or(QString()) + "@dorvik.test", "secret-1"));
        LocalSession::setSessionUser(world.kv(), u);
    }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Waits on the event loop (loopback replies, database listeners), never past the bound.
    static ::testing::AssertionResult until(const std::function<bool()>& done) { return waitUntil(done, "the screen"); }
    QString lastToast() const {
        const auto t = toasts.visible();
        return t.isEmpty() ? QString() : t.last().message;
    }
    RecordingNav nav;
    ToastCenter toasts{world.clock};
};
