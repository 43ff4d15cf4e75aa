// One manual discount on a 200-line cart in the checkout page's wide layout (1280 x 800): the
// recomputation, the one redraw it causes and the page painted offscreen into an image, against
// a repaint of the unchanged page in the same run; in the busy shop, and beside it on a fresh
// till with a made-up cart.
#include "checkout/paiement_page_state.h"
#include "bench_process.h"
#include "checkout/ui/paiement_page.h"
#include "checkout_fixture.h"
#include "clock/clock.h"
#include "foundation/navigator.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct NoNavigator : Navigator {
    void push(const QString&, const docdb::Map& = {}) override {}
    void replaceAll(const QString&, const docdb::Map& = {}) override {}
    void back() override {}
};

std::unique_ptr<checkout_bench::Till> tillOf(bool busy) {
    return busy ? std::make_unique<checkout_bench::Till>(checkout_bench::inTheBusyShop, 200)
                : std::make_unique<checkout_bench::Till>(checkout_bench::cart(200));
}

// The page over a till's 200-line cart, laid out but never shown on a screen: each paint goes
// into one image of the page's size.
struct Page {
    std::unique_ptr<checkout_bench::Till> till;
    NoNavigator nav;
    LocalSessionUserSource session{benchProcess().store()};
    ToastCenter toasts{benchProcess().clock()};
    std::unique_ptr<PaiementPage> page;
    QImage frame{1280, 800, QImage::Format_ARGB32_Premultiplied};
    int rebuilds = 0;
    QString failure;

    explicit Page(bool busy) : till(tillOf(busy)) {
        Theme::install(*qApp);
        till->storeCart();
        CheckoutArgs a;
        a.boutique = till->shop;
        page = std::make_unique<PaiementPage>(
            CheckoutPageContext{checkout_bench::processTill(), checkout_bench::processSaleWrite(), session, benchProcess().clock(),
                                benchProcess().store(), benchProcess().country()}, toasts, a, nav);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(frame.size());
        page->show();
        QObject::connect(page.get(), &PaiementPage::rebuilt, [this] { ++rebuilds; });
        QElapsedTimer t;
        t.start();
        while (!page->state().loaded() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        if (!page->state().loaded()) failure = QStringLiteral("the page never loaded");
        else if (!page->wide()) failure = QStringLiteral("not the wide layout");
        else if (page->state().panier().size() != 200) failure = QStringLiteral("not 200 lines");
        paint();
    }
    // What the event loop does before the next frame (layouts, the replaced widgets deleted),
    // then the frame.
    void paint() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        page->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
};

void discount(benchmark::State& state, bool busy) {
    Page p(busy);
    if (!p.failure.isEmpty()) {
        state.SkipWithError(p.failure.toStdString().c_str());
        return;
    }
    // Two amounts in turn, so that every press changes the discount.
    qint64 amount = 1000;
    const int before = p.rebuilds;
    for (auto _ : state) {
        amount = amount == 1000 ? 2000 : 1000;
        if (!p.page->state().applyManualDiscount(amount)) {
            state.SkipWithError("discount refused");
            return;
        }
        p.paint();
    }
    state.counters["rebuilds_per_change"] = double(p.rebuilds - before) / double(state.iterations());
}

void repaint(benchmark::State& state, bool busy) {
    Page p(busy);
    if (!p.failure.isEmpty()) {
        state.SkipWithError(p.failure.toStdString().c_str());
        return;
    }
    for (auto _ : state) p.paint();
}

void BM_Baseline_Repaint_200Lines_Wide_BusyShop(benchmark::State& state) { repaint(state, true); }
void BM_Discount_200Lines_Wide_BusyShop(benchmark::State& state) { discount(state, true); }
void BM_Baseline_Repaint_200Lines_Wide_Fresh(benchmark::State& state) { repaint(state, false); }
void BM_Discount_200Lines_Wide_Fresh(benchmark::State& state) { discount(state, false); }

BENCHMARK(BM_Baseline_Repaint_200Lines_Wide_BusyShop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Discount_200Lines_Wide_BusyShop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Baseline_Repaint_200Lines_Wide_Fresh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Discount_200Lines_Wide_Fresh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
