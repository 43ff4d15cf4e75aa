// The account page's header as a person reads it: the name, the role of a staff member, and
// for an owner (no role) the phone right under the name.
#include "profile/ui/profil_page.h"

#include "catalogue/catalogue_world.h"
#include "cash/cash_device.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "roles/permission_labels.h"
#include "session/session_user_source.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/toast_layer.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// Lets the page be built without a real navigator; requests to change screen are dropped.
struct NowhereNav : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// One signed-in account with its profile document. The role is fixed at construction, so a test
// needs a new world for each role, while several pages can be opened on the same one.
struct ProfilPageWorld {
    explicit ProfilPageWorld(const std::optional<QString>& role) {
        testui::installTheme();
        useSession(cw.world);
        uid = cw.world.signUp("224620000001@signin.test", "secret-1");
        Map doc{{"nom", "Awa Camara"}, {"telephone", "620000001"}};
        // Without a role the field is absent from the document, which is what makes the account an
        // owner. The session user below is given no role, so the role shown for a cashier has to
        // come from this document.
        if (role) doc.insert("role", *role);
        cw.put("utilisateurs/" + uid, doc);
        Utilisateur u;
        u.id = uid;
        u.nom = "Awa Camara";
        LocalSession::setSessionUser(cw.world.kv(), u);
    }
    std::unique_ptr<ProfilPage> page(QSize size) {
        ProfilPageSources sources{cw.world.db(), session, TestWorld::auth(), TestWorld::kv(), cw.guard(),
                                  [](OrderNotificationPrefs) -> QCoro::Task<void> { co_return; }, {}};
        SmsReportService sms(CashDevice::of(cw.world.db(), TestWorld::kv(), cw.world.clock, session, cw.world.guard()),
                             [](QString, QString, Boutique) -> QCoro::Task<SmsSendResult> { co_return SmsSendResult{}; });
        auto p = std::make_unique<ProfilPage>(nav, std::move(sources), std::move(sms), toasts);
        p->resize(size);
        p->show();
        // Waiting for the name label as well as the end of the load keeps the header checks from
        // running before the header is built.
        EXPECT_TRUE(waitUntil([&] { return p->state().load() != ProfilPageState::Load::loading && p->findChild<QLabel*>("profilName"); },
                              "the profile read"));
        settlePosted();
        return p;
    }

    CatalogueWorld cw;
    ToastCenter toasts{cw.world.clock};
    QString uid;
    const LocalSessionUserSource& session = cw.world.session();
    NowhereNav nav;
};

// Gives the first label whose text matches exactly, or null when there is none, so callers must
// check the result. It serves for the phone, which is looked up by its text and not by an object
// name.
const QLabel* labelWithText(const QWidget* root, const QString& text) {
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

}  // namespace

TEST(ProfilPage, TheHeaderNamesAStaffRoleAndLeavesNoGapForAnOwner) {
    struct Case {
        const char* who;
        std::optional<QString> role;
    } cases[] = {{"owner", std::nullopt}, {"cashier", QStringLiteral("Caissier")}};
    for (const Case& c : cases) {
        ProfilPageWorld w(c.role);
        for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
            AppTranslations::setLocale(locale);
            for (const QSize size : {renders::desktop, renders::phone}) {
                // Who, locale and width together give each picture its own name, and the trace
                // shows the same tag when a check fails.
                const QString tag = QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(c.who), locale).arg(size.width());
                SCOPED_TRACE(tag.toStdString());
                auto p = w.page(size);
                ASSERT_TRUE(p->findChild<QWidget*>("profilHeader"));
                EXPECT_TRUE(p->grab().save(renders::renderDir("profile") + "/profil_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), {{"Awa Camara", "620000001"}, {"profilHeader", "profilName"}}), "");
                const QLabel* role = p->findChild<QLabel*>("profilRole");
                if (c.role) {
                    ASSERT_TRUE(role);
                    // The label must carry the translated role, so it is compared after the locale
                    // has been set and not with the stored word.
                    EXPECT_EQ(role->text(), PermissionLabels::role(*c.role));
                    // The gap check below is for the owner; a cashier has the role line between
                    // name and phone.
                    continue;
                }
                EXPECT_FALSE(role) << "no empty role line";
                const QLabel* name = p->findChild<QLabel*>("profilName");
                const QLabel* phone = labelWithText(p.get(), "620000001");
                ASSERT_TRUE(name && phone);
                // Both positions are relative to the parent widget. bottom() is the last row
                // inside the label, so labels that touch differ by 1: a name at 10 with height 20
                // ends at 29 and the phone starts at 30. The limit of 4 thus allows three free
                // rows, too few to hide an empty line of text.
                EXPECT_LE(phone->y() - name->geometry().bottom(), 4) << "the phone sits right under the name";
            }
        }
        // The locale is global, so it is reset before the next account's world is built and before
        // other tests run.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
}
