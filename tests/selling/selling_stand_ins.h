#pragma once

#include "cash/caisse.h"
#include "catalogue/produit_image_loader.h"
#include "sale/payment_helpers.h"
#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "platform/key_value_store.h"
#include "foundation/write_guard_service.h"
#include "selling/selling_context.h"
#include "selling/selling_neighbours.h"
#include "roles/role_permission_service.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "shell/selling_entry.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the selling tests give the selling screen of other areas: a checkout that opens no sheet
// (a shop that manages cash is refused, one without cash opens today at 0), displays that
// record what they are told, printing that records what it is asked, and a navigator that
// records its pages and answers the screens it is asked to open.
namespace selling_fixture {

inline std::function<QCoro::Task<bool>(Boutique)> standInEnsureOpen(CashDevice till) {
    return [till](Boutique shop) -> QCoro::Task<bool> {
        if (shop.caisse) co_return false;  // the opening sheet belongs to the checkout
        if (!Caisse::haveOpenCashRegister(shop.id, till)) co_await Caisse::openDailyCashRegister(shop, 0, till);
        co_return true;
    };
}

// ensureOpen: asked when a cash shop has no open session; till: the screen's till.
inline CheckoutPorts standInCheckoutPorts(platform::Clock& clock, std::function<QCoro::Task<bool>(Boutique)> ensureOpen,
                                          CashDevice till) {
    CheckoutPorts p;
    p.ensureOpen = standInEnsureOpen(till);
    p.guardSale = [ensureOpen, till](Boutique shop, bool proformat) -> QCoro::Task<bool> {
        if (!shop.caisse || proformat || Caisse::haveOpenCashRegister(shop.id, till)) co_return true;
        co_return co_await ensureOpen(shop);
    };
    p.askSellingPriorCashTarget = [](QDateTime) -> QCoro::Task<std::optional<SellingPriorCashTarget>> { co_return std::nullopt; };
    p.keyPad = [](QString, bool, QString) -> QCoro::Task<qint64> { co_return 0; };
    p.showPaymentModal = [](PaymentModalRequest, PaymentAction) -> QCoro::Task<void> { co_return; };
    p.buildPaiementEntry = [&clock](qint64 amount, QString methode, std::optional<QString> cheque) {
        return PaymentHelpers::buildPaiementEntry(methode, amount, clock.now(), cheque);
    };
    return p;
}

// The pictures of the process's screens (the benches warm them), kept in memory only; fetched
// on the process's client, which the first call names.
inline ProduitImageLoader& processImages(platform::HttpClient& http) {
    static ProduitImageLoader images{http, QString()};
    return images;
}

// The selling context over the process's database, local store, clock, write guard and country
// detection (the benches' own, which outlive it), for whoever is signed in on them.
inline SellingContext processSellingContext(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                                            WriteGuardService& guard, CountryDetector& country, platform::HttpClient& http) {
    // One source at one address, over the store, with the built-in roles a bench's session has.
    static std::optional<LocalSessionUserSource> source;
    source.emplace(store);
    const LocalSessionUserSource& signedIn = *source;
    return SellingContext{db, store, clock, signedIn, CashDevice::of(db, store, clock, signedIn, guard),
                          [db, &store, &clock, &guard](SaleWrite::Committer commit) {
                              return SaleWrite(db, store, clock, *source, guard, std::move(commit));
                          },
                          processImages(http), country, http};
}

struct RecordingDisplays : DisplayServices {
    void publishCart(const Boutique&, bool venteEnGros, const QList<Panier>& lines, qint64 reduction, qint64 total) override {
        published.push_back({venteEnGros, int(lines.size()), reduction, total});
    }
    void showThankYou(const Boutique&, qint64 amount, const QString& numero) override { thankYous.emplace_back(amount, numero); }
    std::vector<docdb::Map> readyTicketsSince(qint64 ms) override {
        std::vector<docdb::Map> out;
        for (const docdb::Map& t : readyTickets)
            if (t.value(QStringLiteral("status_updated_at")).toInt() > ms) out.push_back(t);
        return out;
    }
    void syncFromCommande(const Boutique&, const Commande& commande) override {
        kitchenSyncs.push_back(commande.id.isEmpty() ? commande.numeroCommande : commande.id);
    }

    struct Published {
        bool venteEnGros = false;
        int lines = 0;
        qint64 reduction = 0;
        qint64 total = 0;
    };
    std::vector<Published> published;
    std::vector<std::pair<qint64, QString>> thankYous;
    std::vector<QString> kitchenSyncs;  // order ids
    std::vector<docdb::Map> readyTickets;  // {"id", "table", "numero", "status_updated_at"}
};

struct RecordingPrinting : PrintingServices {
    QCoro::Task<void> printAfterSale(Boutique, Commande c, PrinterAutoPrintSettings) override {
        afterSale.push_back(c.id);
        co_return;
    }
    QCoro::Task<void> printKitchenOnDraft(Boutique, Commande c) override {
        kitchenDrafts.push_back(c.id);
        co_return;
    }
    QCoro::Task<void> printPOSReceipt(Commande c, bool) override {
        receipts.push_back(c.id);
        co_return;
    }
    // A receipt printer counts as configured when the legacy "printer" key is stored.
    bool hasCaisse() override { return store.hasData(LocalKeys::printer); }
    PrinterAutoPrintSettings autoPrintSettings() override { return PrinterAutoPrintSettings::load(store); }
    QCoro::Task<void> generateInvoicePdf(Commande c, bool download) override {
        pdfs.push_back({c.id, download});
        co_return;
    }
    explicit RecordingPrinting(platform::KeyValueStore& s) : store(s) {}
    platform::KeyValueStore& store;
    std::vector<QString> afterSale, kitchenDrafts, receipts;
    std::vector<std::pair<QString, bool>> pdfs;
};

// The other areas as the selling tests stand them in over a context's services (the benches'
// set-up): nothing printed, nothing displayed.
inline SellingNeighbours processStandInNeighbours(const SellingContext& context) {
    const CashDevice till = context.cash;
    return SellingNeighbours{standInCheckoutPorts(context.clock, standInEnsureOpen(till), till),
                             std::make_shared<RecordingPrinting>(context.store), std::make_shared<RecordingDisplays>(), {}};
}

struct RecordingNavigator : Navigator {
    void push(const QString& route, const docdb::Map& args = {}) override { pushed.push_back({route, args}); }
    void replaceAll(const QString& route, const docdb::Map& args = {}) override { replaced.push_back({route, args}); }
    void back() override { ++backs; }
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened.push_back(opening);
        if (onOpen) co_await onOpen(opening);
    }
    std::vector<std::pair<QString, docdb::Map>> pushed, replaced;
    std::vector<ScreenOpening> opened;
    int backs = 0;
    // Answers an opened screen (opening.answer) before it completes; none answers nothing.
    std::function<QCoro::Task<void>(const ScreenOpening&)> onOpen;
};

// The way into selling without the cash checkpoint: the selling route opens at once, or the
// test's onNavigate runs instead; no session is ever opened.
struct DirectSellingEntry : SellingEntry {
    std::vector<Options> asked;
    std::function<QCoro::Task<void>(Navigator&, Boutique, Options)> onNavigate;
    bool haveOpenCashRegister(const QString&) override { return false; }
    void openDailyCashRegister(const Boutique&, qint64) override {}
    QCoro::Task<void> navigateToHome(Navigator& nav, Boutique shop, Options o) override {
        asked.push_back(o);
        if (onNavigate) return onNavigate(nav, std::move(shop), std::move(o));
        const docdb::Map args = ModuleArgs::forSellingEntry(shop, o.fromBottom, o.commande, o.remboursement, o.commandeBrouillon);
        if (o.replaceAll) nav.replaceAll(ModuleRoutes::boutiqueSale, args);
        else nav.push(ModuleRoutes::boutiqueSale, args);
        return []() -> QCoro::Task<void> { co_return; }();
    }
};

// Answers the checkout's openings through answer, which gets its arguments.
inline void answerCheckout(RecordingNavigator& nav,
                           std::function<QCoro::Task<std::optional<CheckoutResult>>(CheckoutArgs)> answer) {
    nav.onOpen = [answer](const ScreenOpening& o) -> QCoro::Task<void> {
        const CheckoutArgs* args = o.argsOf<CheckoutScreen>();
        if (!args) co_return;
        const std::optional<CheckoutResult> r = co_await answer(*args);
        if (r) o.answer(*r);
    };
}

}  // namespace selling_fixture
