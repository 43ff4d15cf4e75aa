#pragma once

#include "cash/cash_world.h"
#include "checkout/cash_register_flow.h"
#include "checkout/checkout_page_context.h"
#include "checkout/paiement_page_state.h"
#include "support/test_sale_write.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/navigator.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <vector>

// What the flow asked of the window. An open answer opens the session with the amount the
// test chose, as the real sheet does.
struct FakePresenter : CashRegisterFlow::Presenter {
    struct Sheet {
        CashRegisterFlow::Mode mode;
        bool dismissible;
    };
    std::vector<Sheet> sheets;
    std::optional<qint64> openWith;  // none: the cashier closes the sheet
    std::optional<CashDevice> till;  // the till its sheet opens sessions on
    std::optional<CashRegisterFlow::PriorOrderCashTarget> answer;
    QStringList asked;

    QCoro::Task<bool> showSheet(Boutique shop, CashRegisterFlow::Mode mode, bool dismissible) override {
        sheets.push_back({mode, dismissible});
        if (mode != CashRegisterFlow::Mode::Open || !openWith) co_return false;
        co_return (co_await Caisse::openDailyCashRegister(shop, *openWith, *till)).has_value();
    }
    QCoro::Task<std::optional<CashRegisterFlow::PriorOrderCashTarget>> askPriorOrderCashTarget(QString date) override {
        asked << date;
        co_return answer;
    }
};

// Records the pages opened; each is an object the test may delete to close it.
struct PageNavigator : Navigator {
    struct Step {
        QString kind;
        QString route;
        docdb::Map args;
    };
    std::vector<Step> steps;
    QPointer<QObject> top;
    bool keepsPages = true;
    void open(const QString& kind, const QString& r, const docdb::Map& a) {
        steps.push_back({kind, r, a});
        if (keepsPages) top = new QObject;
    }
    void push(const QString& r, const docdb::Map& a) override { open("push", r, a); }
    void replaceAll(const QString& r, const docdb::Map& a) override { open("replaceAll", r, a); }
    void back() override { delete top.data(); }
    QObject* topPage() const override { return top.data(); }
};

// Payment prompts that answer nothing: no cheque number.
struct NoPrompts : PaiementPageState::Prompts {
    QCoro::Task<QString> promptOptionalChequeNumber() override { co_return QString(); }
};

// One till signed in with the checkout flow over it and a fake presenter.
class CheckoutWorld {
public:
    TestWorld world;
    Utilisateur user = makeUser("U1", "Awa");
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
    FixedSessionUserSource signedIn{user};
    std::shared_ptr<CashRegisterFlow> flow;

    CheckoutWorld() {
        declareApplicationIndexes(*world.local);
        signIn(user);
        presenter->till = till();
        flow = std::make_shared<CashRegisterFlow>(till(), presenter);
    }
    static Boutique shop(const QString& id = "B1", bool caisse = true, const QString& devise = "GNF") {
        Boutique b = makeShop(id, caisse);
        b.devise = devise;
        return b;
    }
    // The world's till as the application hands it to the checkout's states and sheets.
    CashDevice till() { return worldTill(world, signedIn); }
    // What the checkout route hands its page.
    CheckoutPageContext pageContext() { return CheckoutPageContext{till(), worldSaleWrite(world), signedIn, world.clock, TestWorld::kv(), world.country()}; }
    docdb::Map session(const QString& id) { return await(Caisse::find(id, till()).get()).data(); }
    QString todaysId(const QString& shopId = "B1") const {
        return Caisse::dailySessionDocId(shopId, Caisse::todayDateInt(world.clock), user.id);
    }
    // Lets background commits finish.
    void settle() {
        world.clock.advance(2000);
        QCoreApplication::processEvents();
    }
};
