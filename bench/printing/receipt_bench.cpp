// The 80 mm receipt of a 30-line order, its shop in the embedded store, against a baseline that
// reads that shop document and encodes the ticket's texts to Latin-1 into one buffer: in the
// busy shop at closing time (the order one more sale of its day, written by the sale core's
// writer), and beside it in a fresh store holding only the shop. The pictures (the order
// barcode, a logo) are measured on their own beside it.
#include "app_indexes/application_indexes.h"
#include "bench_process.h"
#include "busy_shop.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "printing/escpos_generator.h"
#include "printing/printer_devices.h"
#include "printing/tickets/receipt_ticket.h"
#include "printing/tickets/ticket_kit.h"
#include "session/boutique.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using docdb::Array;
using docdb::Map;

namespace {

constexpr int kLines = 30;

Map shopMap() {
    return {{"id", "b1"}, {"nom", "Épicerie Kaloum"}, {"telephone", "+224 620 00 00 01"},
            {"adresse", "Marché Niger, Conakry"}, {"entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SARL"}}},
            {"devise", "GNF"}, {"tva", 0.18}, {"type_activite", "Commerce générale"}};
}

QString logoBase64() {
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(Qt::black);
    p.drawEllipse(30, 30, 240, 240);
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return QString::fromLatin1(png.toBase64());
}

Commande order() {
    Array l;
    qint64 total = 0;
    for (int i = 0; i < kLines; ++i) {
        const qint64 q = 1 + i % 4, prix = 1500 + 250 * (i % 13);
        total += q * prix;
        l.push_back(Map{{"quantite", q},
                        {"produit", Map{{"id", QString::number(i)}, {"nom", QStringLiteral("Article numéro %1").arg(i)},
                                        {"prix_vente", prix}}}});
    }
    Map m{{"numero_commande", "CMD-0012"}, {"date_commande", QDateTime(QDate(2026, 3, 5), QTime(10, 15))},
          {"caissier", Map{{"id", "u1"}, {"nom", "Awa Camara"}}}, {"lignes", l}, {"boutique", shopMap()},
          {"montant_total", total}, {"montant_ht", total}, {"montant_ttc", total}, {"montant_payer", total}};
    return Commande::fromJson(QStringLiteral("c12"), m, benchProcess().clock());
}

struct Store {
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> client;
    Store() {
        client = docdb::LocalClient::open(dir.path() + QStringLiteral("/bench.db"), benchProcess().clock());
        declareApplicationIndexes(*client);
        benchProcess().useDatabase(client);
        setLogo(false);
        QCoro::waitFor(benchProcess().db().doc("entreprises/E1").set(Map{{"nom", "Kaloum SARL"}}));
    }
    void setLogo(bool on) {
        Map m = shopMap();
        if (on) m.insert("logo", logoBase64());
        QCoro::waitFor(benchProcess().db().doc("boutiques/b1").set(m));
    }
};

// Its store becomes the process's again (the other store's benches may have taken its place).
Store& store() {
    static Store s;
    benchProcess().useDatabase(s.client);
    return s;
}

// A copy of the busy shop and its 30-line sale, for the process's run.
struct BusyStore {
    BusyShop copy;
    std::shared_ptr<docdb::LocalClient> client = copy.open();
    Commande order;
    BusyStore() {
        benchProcess().useDatabase(client);
        const SaleWrite::Saved saved = BusyShop::sell(benchProcess().db(), kLines);
        order = Commande::fromJson(saved.orderId, saved.order, benchProcess().clock());
    }
    void setLogo(bool on) {
        Map m = BusyShop::shopDocument();
        if (on) m.insert("logo", logoBase64());
        QCoro::waitFor(benchProcess().db().doc("boutiques/" + BusyShop::shopId).set(m));
    }
};

BusyStore& busyStore() {
    static BusyStore s;
    benchProcess().useDatabase(s.client);
    return s;
}

// The process's pieces, as the wiring would hand them; no product address (the footer names the product).
PrintSources sources() {
    static const PrinterDevices printers;
    return PrintSources{benchProcess().db(), benchProcess().store(), benchProcess().clock(), QString(), benchProcess().guard(),
                        printers, benchProcess().http()};
}

// What the receipt prints, as texts.
QStringList receiptTexts(const Commande& c) {
    QStringList t{"Epicerie Kaloum", "+224 620 00 00 01", "Marche Niger, Conakry", "Code marchand: ", "Date: 05/03/2026 10:15",
                  "Caissier(e): Awa Camara", "Article", "Prix"};
    for (const docdb::Value& v : c.lignes) {
        const Map line = v.toMap();
        const Map produit = line.value("produit").toMap();
        const qint64 q = line.value("quantite").toInt();
        t << produit.value("nom").toString() + " x " + QString::number(q)
          << Money::moneyFormat(produit.value("prix_vente").toInt() * q, "GNF", false);
    }
    t << "TOTAL HT" << Money::moneyFormat(c.montantHt, "GNF") << "NET A PAYER" << Money::moneyFormat(c.montantTtc, "GNF")
      << "PAYER" << Money::moneyFormat(c.montantPayer, "GNF") << "Merci" << "Powered by Dorvik";
    return t;
}

QCoro::Task<QByteArray> baseline(QStringList texts, QString shopId) {
    auto reading = getDocOfflineSafe(benchProcess().guard(), Boutique::find(benchProcess().db(), shopId));
    const docdb::DocumentSnapshot snap = co_await reading;
    benchmark::DoNotOptimize(snap.exists());
    QByteArray out;
    for (const QString& t : texts) out += EscPos::encode(t) + '\n';
    co_return out;
}

void readShopAndEncodeTexts(benchmark::State& state, const Commande& c) {
    const QStringList texts = receiptTexts(c);
    const QString shopId = c.boutique.id;
    for (auto _ : state) {
        const QByteArray bytes = QCoro::waitFor(baseline(texts, shopId));
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_Baseline_ReadShopAndEncodeTexts_BusyShop(benchmark::State& state) {
    busyStore().setLogo(false);
    readShopAndEncodeTexts(state, busyStore().order);
}
BENCHMARK(BM_Baseline_ReadShopAndEncodeTexts_BusyShop)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Baseline_ReadShopAndEncodeTexts_Fresh(benchmark::State& state) {
    store().setLogo(false);
    readShopAndEncodeTexts(state, order());
}
BENCHMARK(BM_Baseline_ReadShopAndEncodeTexts_Fresh)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The target's figure: the same receipt, its shop without a logo, printed without pictures
// (no order barcode either).
void receiptWithoutPictures(benchmark::State& state, const Commande& c) {
    ReceiptTicket::Options texts;
    texts.pictures = false;
    for (auto _ : state) {
        const QByteArray bytes = QCoro::waitFor(ReceiptTicket::createReceip(sources(), c, PaperSize::mm80, texts));
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_Receipt80_Lines30_NoPictures_BusyShop(benchmark::State& state) {
    busyStore().setLogo(false);
    receiptWithoutPictures(state, busyStore().order);
}
BENCHMARK(BM_Receipt80_Lines30_NoPictures_BusyShop)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Receipt80_Lines30_NoPictures_Fresh(benchmark::State& state) {
    store().setLogo(false);
    receiptWithoutPictures(state, order());
}
BENCHMARK(BM_Receipt80_Lines30_NoPictures_Fresh)->Unit(benchmark::kMicrosecond)->UseRealTime();

void receiptWithPictures(benchmark::State& state, const Commande& c) {
    for (auto _ : state) {
        const QByteArray bytes = QCoro::waitFor(ReceiptTicket::createReceip(sources(), c, PaperSize::mm80));
        benchmark::DoNotOptimize(bytes.data());
    }
}

// With its pictures. 0: the shop without a logo (the order barcode is the only picture); 1: with
// a base64 logo.
void BM_Receipt80_Lines30_BusyShop(benchmark::State& state) {
    busyStore().setLogo(state.range(0) == 1);
    receiptWithPictures(state, busyStore().order);
}
BENCHMARK(BM_Receipt80_Lines30_BusyShop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Receipt80_Lines30_Fresh(benchmark::State& state) {
    store().setLogo(state.range(0) == 1);
    receiptWithPictures(state, order());
}
BENCHMARK(BM_Receipt80_Lines30_Fresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The order barcode drawn and rastered, as the receipt does.
void BM_Image_OrderBarcode(benchmark::State& state) {
    EscPos::Generator g(PaperSize::mm80);
    for (auto _ : state) {
        const QByteArray bytes = TicketKit::appendEscPosImage(g, TicketKit::orderBarcode(QStringLiteral("CMD-0012")));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_Image_OrderBarcode)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The logo decoded from base64, scaled to 150 x 150 and rastered.
void BM_Image_Logo(benchmark::State& state) {
    EscPos::Generator g(PaperSize::mm80);
    const docdb::Value logo(logoBase64());
    for (auto _ : state) {
        const QByteArray bytes = TicketKit::appendEscPosImage(g, TicketKit::decodeLogoForPrint(logo));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_Image_Logo)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
