// The A4 invoice built with the layout kit and rendered to bytes, against a baseline that draws
// the same texts with QPainter at fixed positions on one QPdfWriter page (no measuring, no
// wrapping, no flow), in the same faces: for a made-up order and shop, and for a sale of the
// busy shop at closing time written by the sale core's writer, its sources read from that
// store as the print button reads them.
#include "busy_shop.h"
#include "bench_process.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "documents/pdf_invoice_api.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "foundation/money.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_image_bytes.h"
#include "printing/printer_devices.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <map>

using docdb::Array;
using docdb::Map;

namespace {

// Goes both into the order and into the sources, so the two describe the same shop. invoiceTexts()
// repeats several of these values as literals, which must change with them.
Map shopCopy() {
    return {{"id", "b1"}, {"nom", "Boutique Kaloum"}, {"adresse", "Avenue de la République, Conakry"},
            {"telephone", "+224 620 00 00 01"}, {"email", "kaloum@example.test"},
            {"entreprise", Map{{"id", "e1"}, {"nom", "Kaloum SARL"}}}, {"devise", "GNF"}, {"tva", 0.18},
            {"titre_gerant", "Le Gérant"}, {"pied_facture", "Merci de votre confiance."}};
}

Commande order(int lines) {
    Array l;
    for (int i = 0; i < lines; ++i)
        l.push_back(Map{{"quantite", 1 + i % 7},
                        {"produit", Map{{"id", QString::number(i)}, {"nom", QStringLiteral("Article numéro %1").arg(i)},
                                        {"prix_vente", 1500 + 250 * (i % 13)}}}});
    Map m{{"numero_commande", "CMD-0012"}, {"date_commande", QDateTime(QDate(2026, 3, 5), QTime(10, 15))},
          {"lignes", l}, {"boutique", shopCopy()}, {"montant_total", 100000}, {"montant_payer", 60000}, {"credit", 40000},
          {"montant_tva", 18000},
          {"client", Map{{"id", "k1"}, {"nom", "Mariama Camara"}, {"telephone", "+224 621 11 22 33"}, {"adresse", "Dixinn"}}}};
    return Commande::fromJson(QStringLiteral("c12"), m, benchProcess().clock());
}

// Filled by hand with no store read, and with a fixed time, so each run builds the invoice from
// the same input.
InvoiceSources sources() {
    InvoiceSources s;
    s.shop = Boutique::fromJson(QStringLiteral("b1"), shopCopy());
    s.shopDocumentFound = true;
    s.logo = PdfImageBytes::fallbackLogo();
    s.now = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    return s;
}

// The texts of the invoice, as the page prints them.
QStringList invoiceTexts(const Commande& c) {
    QStringList t{"Boutique Kaloum", "Adresse : Avenue de la République, Conakry", "Téléphone : +224 620 00 00 01",
                  "Email : kaloum@example.test", "Facture", "Date : jeu. 5 mars 2026", "Numéro : CMD-0012", "CMD-0012",
                  "À l'attention de", "Mariama Camara", "Téléphone: +224 621 11 22 33", "Adresse: Dixinn",
                  "Désignation", "Quantité", "Prix unitaire", "Total"};
    for (const docdb::Value& v : c.lignes) {
        const Map line = v.toMap();
        const qint64 q = line.value("quantite").toInt();
        const qint64 p = line.value("produit").toMap().value("prix_vente").toInt();
        t << line.value("produit").toMap().value("nom").toString() << QString::number(q)
          << Money::moneyFormat(p, "GNF") << Money::moneyFormat(p * q, "GNF");
    }
    t << "TOTAL HT" << "100 000 FG" << "TVA (18.0 %)" << "18 000 FG" << "TOTAL TTC" << "118 000 FG" << "NET À PAYER"
      << "118 000 FG" << "PAYÉ" << "60 000 FG" << "RESTE À PAYER" << "40 000 FG"
      << "Arrêtée la présente facture à la somme de : cent dix huit mille" << "Merci de votre confiance."
      << "Pour le client" << "Mariama Camara" << "Le Gérant";
    return t;
}

// Times layout and rendering together. The order and its sources are made before the loop and
// shared by the iterations.
void BM_Invoice_Kit(benchmark::State& state) {
    const Commande c = order(int(state.range(0)));
    const InvoiceSources s = sources();
    for (auto _ : state) {
        const QByteArray bytes = PdfInvoiceApi::generateDocument(c, s).render();
        benchmark::DoNotOptimize(bytes.data());
    }
    // The flags multiply by the iterations, divide by the time and invert the result, leaving
    // seconds per invoice line: 10 ms for 20 lines gives 0.0005.
    state.counters["us_per_line"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Invoice_FixedPositions(benchmark::State& state) {
    const Commande c = order(int(state.range(0)));
    // The texts and font families are prepared outside the loop, so the baseline's time holds no
    // money formatting or font lookup, only drawing and writing the PDF.
    const QStringList texts = invoiceTexts(c);
    const QString sans = pdf::familyOf(pdf::Face::Sans, false);
    const QString serif = pdf::familyOf(pdf::Face::Serif, false);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner block ends the painter and then the writer, in reverse order of
            // declaration. That completes the PDF in the buffer before its bytes are read below.
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter p(&writer);
            // Turns points into the writer's units. At 1200 dpi the factor is about 16.7, and 57
            // points become 950 units.
            const double k = writer.resolution() / 72.0;
            QFont small(sans);
            small.setPointSizeF(8);
            QFont body(serif);
            body.setPointSizeF(10);
            double y = 57;
            int i = 0;
            for (const QString& t : texts) {
                // Every third text, starting with the first, uses the serif body font. The
                // increment happens here, so the position below already sees the next index: the
                // first text lands in the second column, at 177 points, and the fourth in the
                // first, at 57.
                p.setFont(i++ % 3 ? small : body);
                p.drawText(QPointF((57 + (i % 4) * 120) * k, y * k), t);
                if (i % 4 == 0) y += 12;
                // Rows run from 57 to 777 in steps of 12, which is 61 rows of four, or 244 texts,
                // before a new page starts.
                if (y > 780) {
                    writer.newPage();
                    y = 57;
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data().data());
    }
    state.counters["us_per_line"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A copy of the busy shop with its sales of 20 and 300 lines, for the process's run.
struct BusyStore {
    // Declared before the client because members are initialized in this order and copy.open()
    // needs the copy to exist. It also outlives the client's pointer at destruction.
    BusyShop copy;
    std::shared_ptr<docdb::LocalClient> client = copy.open();
    std::map<int, Commande> orders;
    BusyStore() {
        // Comes before the sales, which are written through benchProcess().db().
        benchProcess().useDatabase(client);
        // These counts are the keys the benchmarks look up with at(). A size passed to Arg()
        // without a sale here would throw std::out_of_range.
        for (int lines : {20, 300}) {
            const SaleWrite::Saved saved = BusyShop::sell(benchProcess().db(), lines);
            orders.emplace(lines, Commande::fromJson(saved.orderId, saved.order, benchProcess().clock()));
        }
    }
    PrintSources sources() const {
        return PrintSources{benchProcess().db(), benchProcess().store(), benchProcess().clock(), QString(), benchProcess().guard(),
                            printers, benchProcess().http()};
    }
    const PrinterDevices printers;
};

// Built on the first call, then shared by both busy-shop benchmarks. They call it ahead of their
// loops, so opening the copy and writing the sales is not timed.
BusyStore& busyStore() {
    static BusyStore s;
    return s;
}

// The same work as BM_Invoice_Kit, the sources read beforehand from the busy store.
void BM_Invoice_Kit_BusyShop(benchmark::State& state) {
    BusyStore& busy = busyStore();
    const Commande& c = busy.orders.at(int(state.range(0)));
    // Waits for the asynchronous load once, before the loop, so the figure stays comparable with
    // BM_Invoice_Kit; the load has its own benchmark below.
    const InvoiceSources s = QCoro::waitFor(PdfInvoiceApi::loadSources(busy.sources(), c));
    for (auto _ : state) {
        const QByteArray bytes = PdfInvoiceApi::generateDocument(c, s).render();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["us_per_line"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the print button reads before it builds: the shop's document, its logo and signature,
// the enterprise's delivery-status setting.
void BM_Invoice_LoadSources_BusyShop(benchmark::State& state) {
    BusyStore& busy = busyStore();
    // Uses only the 20-line sale, since this measures reading the sources and builds no invoice.
    const Commande& c = busy.orders.at(20);
    for (auto _ : state) {
        const InvoiceSources s = QCoro::waitFor(PdfInvoiceApi::loadSources(busy.sources(), c));
        benchmark::DoNotOptimize(s.logo.data());
    }
}

}  // namespace

// The baseline and both kit benchmarks take the same line counts, so their times can be compared
// size by size.
BENCHMARK(BM_Invoice_FixedPositions)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invoice_Kit)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invoice_Kit_BusyShop)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invoice_LoadSources_BusyShop)->Unit(benchmark::kMicrosecond);
