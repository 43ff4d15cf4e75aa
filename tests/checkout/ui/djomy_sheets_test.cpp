#include "checkout/ui/djomy_phone_sheet.h"
#include "foundation/write_guard_service.h"
#include "checkout/ui/djomy_sheets.h"
#include "checkout/ui/djomy_wait_sheet.h"
#include "checkout/ui/payment_method_sheet.h"
#include "checkout/ui/cheque_number_dialog.h"
#include "checkout_ui_fixture.h"

#include "backend/backend_server.h"
#include "backend/djomy_stand_in/djomy_stand_in.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "platform/local_auth_admin.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "platform/local_auth_service.h"
#include "session/api_service.h"
#include "support/session_world.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

const QString kId = QStringLiteral("client-42");
const QString kSecret = QStringLiteral("s3cr3t-value");
const QString kDomain = QStringLiteral("partner.dorvik.test");

// Loopback traffic needs the event loop to turn for real; the wait itself runs on the fake clock.
template <typename F>
::testing::AssertionResult pump(F done) {
    return waitUntil(done, "the sheets' next step");
}

// The till, its embedded back end and the provider stand-in, all on loopback; the cashier is
// signed in with a real id token of that back end.
class DjomyCheckoutTest : public ::testing::Test, public CheckoutUiWorld {
protected:
    // The member initialisers have already run when this body starts, so the provider is listening
    // and its host can go into the settings. The settings must be filled before the back end is
    // built from them.
    DjomyCheckoutTest() {
        useSession(world);
        world.useEmbeddedSettings("dorvik.test");
        world.setSetting(platform::Setting::mobileMoneyApiHost, provider.host());
        world.setSetting(platform::Setting::mobileMoneyPartnerDomain, kDomain);
        // The base URL, the token issuer and the locale are static state that outlives the
        // fixture. They are reset so that later tests do not reach for a server that is gone.
        world.atEnd([] {
            ApiService::setBaseUrl({});
            platform::LocalAuthService::setEmbeddedIssuer(nullptr);
            AppTranslations::setLocale(AppTranslations::fallbackLocale);
        });
        backend::BackendDeps deps;
        deps.clock = &world.clock;
        deps.dataFolder = world.folder();
        deps.settings = &world.settings();
        deps.db = world.local;
        deps.auth = world.makeAdmin();
        deps.writeNotifications = false;
        deps.console = [](const QString&) {};
        server = std::make_unique<backend::BackendServer>(deps);
        EXPECT_NE(server->listen(), 0);
        // The URL is read after listen, once the server has its port.
        ApiService::setBaseUrl(server->apiBaseUrl());
        platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
        const platform::AuthUser account = deps.auth->createAccount("224620000001@dorvik.test", "pw-123456");
        // The profile is stored under the new account's uid and names company E1, the same company
        // as the shop that openPage stores.
        await(world.db().doc("utilisateurs/" + account.uid).set(Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}}));
        await(world.auth().signIn(account.email, "pw-123456"));
        await(world.db().doc("app_config/djomy").set(Map{{"djomy_client_id", kId}, {"djomy_client_secret", kSecret}}));
        // The API gets a function rather than a token, so each request can ask for the token of
        // whoever is signed in at that moment.
        mobileMoney = std::make_shared<BackendMobileMoney>(
            std::make_shared<MobileMoneyApi>(world.http(), [this] { return world.auth().idToken(); }),
            std::make_shared<DjomySheets>(host.get()), world.clock);
    }
    // Open sheets are closed while the servers and the payment service still exist. The base
    // destructor closes sheets too, but by then this class's members are destroyed.
    ~DjomyCheckoutTest() override {
        while (ModalOverlay::closeTop(QVariant(), host.get())) QCoreApplication::processEvents();
    }

    std::unique_ptr<PaiementPageState> openPage() {
        Map m{{"nom", "Chez Awa"}, {"caisse", true}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}, {"djomy_actif", true}};
        await(world.db().collection("boutiques").doc("B1").set(m));
        Map p{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 45000}};
        // The cart must be in local storage before loadData runs, since the page is given no lines
        // directly. It holds one article at 45,000, so the 15,000 paid in these tests is a part
        // payment.
        world.kv().write(LocalKeys::panier(user.id),
                         Value(Array{Map{{"id", "l1"}, {"produit", p}, {"quantite", 1}, {"conditionnement", Map{{"prix_vente", 45000}}}}}));
        CheckoutArgs a;
        a.boutique = shop();
        a.boutique.nom = "Chez Awa";
        auto page = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), a, std::make_shared<CheckoutPrompts>(host.get()), mobileMoney);
        await(page->loadData());
        return page;
    }
    // Orange Money picked on the method sheet, the number typed and confirmed.
    void payWithOrangeMoney(PaiementPageState& page, const QString& number) {
        page.setAmountText("15000");
        PaymentMethodSheetUi::showPaymentMethodBottomSheet(page, host.get());
        auto* methods = top<PaymentMethodSheet>();
        // A failed ASSERT leaves only this helper, not the test that called it. The caller would
        // carry on and fail at its next wait.
        ASSERT_NE(methods, nullptr);
        methods->tile("Orange Money")->click();
        ASSERT_TRUE(pump([&] { return top<DjomyPhoneSheet>() != nullptr; }));
        auto* phone = top<DjomyPhoneSheet>();
        phone->field()->setText(number);
        phone->submit();
    }
    Map ledger(const QString& ref) { return await(world.db().doc("paiements_djomy/" + ref).get()).data(); }

    // Declared first, so it is destroyed last: the back end and the payment service that talk to
    // it go before it does.
    DjomyStandIn provider{kId, kSecret, kDomain};
    // The port is opened here and the outcome kept, because ASSERT cannot be used in a
    // constructor. The tests that need the provider check this flag first.
    bool listening = provider.listen() != 0;
    std::unique_ptr<backend::BackendServer> server;
    std::shared_ptr<MobileMoneyPayments> mobileMoney;
};

TEST_F(DjomyCheckoutTest, PendingThenSuccessAddsTheLineAndTheLedgerFollows) {
    ASSERT_TRUE(listening);
    auto page = openPage();
    QSignalSpy notices(page.get(), &PaiementPageState::notice);
    page->setAmountText("15000");
    PaymentMethodSheetUi::showPaymentMethodBottomSheet(*page, host.get());
    top<PaymentMethodSheet>()->tile("Orange Money")->click();
    ASSERT_TRUE(pump([&] { return top<DjomyPhoneSheet>() != nullptr; }));
    auto* phone = top<DjomyPhoneSheet>();
    // Submitting the empty field must leave the sheet open with an error, as the same sheet is
    // used again below.
    phone->submit();
    EXPECT_EQ(phone->errorLabel()->text(), ::tr("phone_number_required"));
    // These are the same nine digits as the number accepted below. The spaces alone make the
    // format check refuse it.
    phone->field()->setText("62 12 34 56 7");
    QTest::keyClick(phone->field(), Qt::Key_Return);  // the keyboard's done action submits too
    EXPECT_EQ(phone->errorLabel()->text(), ::tr("phone_format_error"));
    phone->field()->setText("621234567");
    // The script is set before the only submit that gets through: the first status question
    // answers PENDING, the second SUCCESS.
    provider.steps = {DjomyStandIn::Step::word("PENDING"), DjomyStandIn::Step::word("SUCCESS")};
    phone->submit();

    // The sheet alone is not enough to wait for, because the badge read next comes with the first
    // status.
    ASSERT_TRUE(pump([&] { return top<DjomyWaitSheet>() && top<DjomyWaitSheet>()->wait().statusLabel(); }));
    auto* wait = top<DjomyWaitSheet>();
    EXPECT_EQ(wait->statusBadge()->text(), ::tr("djomy_status_pending"));
    EXPECT_EQ(ledger("TX-1").value("status"), Value("PENDING"));
    EXPECT_EQ(top<PaymentMethodSheet>(), nullptr);  // the method sheet closed for the wait
    // Three seconds of fake time make the second status question due, and its SUCCESS adds the
    // payment line to the page.
    world.clock.advance(3000);
    ASSERT_TRUE(pump([&] { return !page->paiements().empty(); }));
    EXPECT_EQ(page->paiements()[0].toMap().value("methode"), Value("Orange Money"));
    EXPECT_EQ(page->paiements()[0].toMap().value("montant"), Value(qint64(15000)));
    EXPECT_EQ(notices.last()[1].toString(), "djomy_payment_confirmed");
    const Map entry = ledger("TX-1");
    EXPECT_EQ(entry.value("status"), Value("SUCCESS"));
    // The credentials were stored in app_config/djomy and the shop record carries none, hence the
    // global source.
    EXPECT_EQ(entry.value("credentials_source"), Value("global"));
    EXPECT_EQ(entry.value("phone"), Value("621234567"));
    // One question got PENDING and one got SUCCESS, and none followed the final word.
    EXPECT_EQ(provider.statusCalls, 2);
}

TEST_F(DjomyCheckoutTest, FailedShowsTheProvidersWordAndACancelledWaitIsRecoveredLater) {
    ASSERT_TRUE(listening);
    auto page = openPage();
    QSignalSpy notices(page.get(), &PaiementPageState::notice);
    provider.steps = {DjomyStandIn::Step::word("FAILED")};
    payWithOrangeMoney(*page, "661234567");
    ASSERT_TRUE(pump([&] { return notices.size() > 0; }));
    // The notice carries the provider's own message here, where the other outcomes carry a
    // translation key.
    EXPECT_EQ(notices.last()[1].toString(), "Solde insuffisant");
    EXPECT_TRUE(page->paiements().empty());
    EXPECT_EQ(ledger("TX-1").value("status"), Value("FAILED"));

    provider.steps = {DjomyStandIn::Step::word("PENDING")};
    payWithOrangeMoney(*page, "691234567");
    ASSERT_TRUE(pump([&] { return top<DjomyWaitSheet>() && top<DjomyWaitSheet>()->wait().statusLabel(); }));
    auto* wait = top<DjomyWaitSheet>();
    wait->cancelButton()->click();
    // The second tap checks that a repeated cancel does no harm: the button is already disabled
    // and shows that it is cancelling.
    wait->cancelButton()->click();
    EXPECT_EQ(wait->cancelButton()->text(), ::tr("djomy_cancelling"));
    EXPECT_FALSE(wait->cancelButton()->isEnabled());
    // Counted after the cancellation and before the clock moves, so a status question sent in
    // those three seconds would show as a difference.
    const int asked = provider.statusCalls;
    world.clock.advance(3000);
    ASSERT_TRUE(pump([&] { return notices.size() > 1; }));
    EXPECT_EQ(notices.last()[1].toString(), "djomy_payment_cancelled");
    EXPECT_EQ(provider.statusCalls, asked);  // no question after the cancellation
    // Cancelling ends the wait but does not prove that the payer did not pay, so the payment stays
    // on the pending list to be checked again.
    ASSERT_EQ(page->pendingMobileMoney().size(), 1u);

    // The payer validated after all: the check before the save finds it.
    provider.steps = {DjomyStandIn::Step::word("SUCCESS")};
    EXPECT_EQ(await(page->recheckPendingMobileMoney()), 0);
    ASSERT_EQ(page->paiements().size(), 1u);
    // This is the second payment of the test, so its reference is TX-2. TX-1 is the one that
    // failed.
    EXPECT_EQ(ledger("TX-2").value("status"), Value("SUCCESS"));
}

// The sheets on a scripted wait, in both languages and widths, looked at by hand.
TEST_F(DjomyCheckoutTest, Renders) {
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            resize(size);
            const QString tag = locale + "_" + QString::number(size.width());
            auto* phone = new DjomyPhoneSheet(150000, "GNF", "assets/images/payment/om.png", "Orange Money", host.get());
            phone->open();
            // The number is incomplete, so submit keeps the sheet open and the picture shows its
            // error.
            phone->field()->setText("62 12");
            phone->submit();
            QCoreApplication::processEvents();
            EXPECT_TRUE(host->grab().save(renders::renderDir("checkout") + "/djomy_phone_" + tag + ".png"));
            phone->close();
            QCoreApplication::processEvents();

            for (const QString& word : {QString("PENDING"), QString("SUCCESS"), QString("FAILED")}) {
                int turn = 0;
                DjomyShared::StatusCheck check = [word, &turn](QString) -> QCoro::Task<std::optional<DjomyPaymentResponse>> {
                    DjomyPaymentResponse r;
                    r.success = true;
                    // The first question answers PENDING and every later one the scripted word, so
                    // the sheet shows a wait before its outcome.
                    r.status = ++turn > 1 ? word : QStringLiteral("PENDING");
                    co_return r;
                };
                auto state = std::make_shared<DjomyWaitState>(check, "TX-1", world.clock);
                auto* sheet = new DjomyWaitSheet(state, 150000, "GNF", "assets/images/payment/mtn.png", "MTN Mobile Money",
                                                 "661234567", host.get());
                sheet->open();
                const QString file = renders::renderDir("checkout") + "/djomy_wait_" + word.toLower() + "_" + tag + ".png";
                // A final word is on screen only between the status change and the result, so the
                // picture is taken inside the signal. The connection has to come before start, or
                // early changes would be missed.
                QObject::connect(state.get(), &DjomyWaitState::changed, host.get(), [&, file] {
                    if (state->status() == word && !state->result()) EXPECT_TRUE(host->grab().save(file));
                });
                state->start();
                world.clock.advance(45000);  // several turns: the countdown and the ring have moved
                QCoreApplication::processEvents();
                // A pending wait does not end by itself. It is pictured again after the 45
                // seconds, over the earlier file, and then closed by hand.
                if (word == "PENDING") {
                    EXPECT_TRUE(host->grab().save(file));
                    sheet->close();
                }
                QCoreApplication::processEvents();
            }
        }
    }
}

}  // namespace
