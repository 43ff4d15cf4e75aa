// The payroll state of the March payslips of the company's 500 employees, built with the layout
// kit and rendered to PDF bytes, against a baseline in the same run: the same cells drawn as a
// plain table with QPainter on QPdfWriter pages of the same size and row height, so the kit's
// measuring, wrapping, flow and styling show as the difference.
#include "bench_figures.h"
#include "bench_sync.h"
#include "hr_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "hr/bulletin_generator_service.h"
#include "hr/rh_etat_salaires_pdf_service.h"
#include "pdf/pdf_fonts.h"
#include "session/boutique.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

constexpr int kPdfResolution = 1200;  // the kit's
constexpr double kPdfPadding = 5;
const QSizeF kPdfPage(841.89, 595.28);
const QMarginsF kPdfMargins(32, 28, 32, 28);
constexpr std::array<double, 7> kPdfShares{0.5, 2.4, 1.8, 1.3, 1.3, 1.3, 1.2};

Boutique pdfBenchShop() {
    Boutique b;
    b.id = QStringLiteral("B0");
    b.nom = QStringLiteral("Boutique");
    b.adresse = QStringLiteral("Kaloum, Conakry");
    b.entreprise = docdb::Map{{"id", hrbench::kEntreprise}, {"nom", "Entreprise E1"}};
    return b;
}

// March generated once on the kept fixture, its 500 rows read as the print button reads them,
// then the month undone so the payroll bench still finds it unpaid.
const std::vector<EtatSalaireLigne>& marchLignes() {
    static const std::vector<EtatSalaireLigne> rows = [] {
        hrbench::Fixture& f = hrbench::Fixture::get();
        hrbench::undoMarch();  // a run cut short leaves its payslips
        const BulletinGeneratorService generator(f.sources());
        const int made = bench::sync(generator.genererPourEntreprise(hrbench::kYear, hrbench::kEntreprise, hrbench::kMarch));
        if (made != hrbench::kEmployees) throw std::runtime_error("the generator made " + std::to_string(made) + " payslips");
        const RhEtatSalairesPdfService service(f.sources());
        std::vector<EtatSalaireLigne> out =
            bench::sync(service.buildLignes(hrbench::kYear, QString(), hrbench::kEntreprise, hrbench::kMarch));
        hrbench::undoMarch();
        int generated = 0;
        for (const EtatSalaireLigne& l : out) generated += l.genere ? 1 : 0;
        if (out.size() != size_t(hrbench::kEmployees) || generated != hrbench::kEmployees)
            throw std::runtime_error("the state has " + std::to_string(out.size()) + " rows, " + std::to_string(generated) +
                                     " of them payslips");
        return out;
    }();
    return rows;
}

// The cells the kit's table shows, made once: the baseline draws, it does not format.
std::vector<QStringList> plainCells(const std::vector<EtatSalaireLigne>& lignes) {
    const auto fmt = [](double amount) { return Money::moneyFormat(docdb::Value(amount), QStringLiteral("GNF")); };
    std::vector<QStringList> cells{{QStringLiteral("#"), AppTranslations::tr(QStringLiteral("employee")),
                                    AppTranslations::tr(QStringLiteral("position")), AppTranslations::tr(QStringLiteral("gross_salary")),
                                    AppTranslations::tr(QStringLiteral("total_deductions")), AppTranslations::tr(QStringLiteral("net")),
                                    AppTranslations::tr(QStringLiteral("status"))}};
    for (size_t i = 0; i < lignes.size(); ++i) {
        const EtatSalaireLigne& l = lignes[i];
        cells.push_back({QString::number(i + 1), l.nom, l.poste.value_or(QStringLiteral("-")), fmt(l.brut), fmt(l.retenues),
                         fmt(l.net),
                         AppTranslations::tr(l.statut == QStringLiteral("valide") ? QStringLiteral("validated") : QStringLiteral("draft"))});
    }
    return cells;
}

// One text per cell in the kit's faces and sizes, rows as tall as the kit's (a line and the
// padding), a new page when the next row does not fit. Returns the pages drawn.
int plainTable(const std::vector<QStringList>& cells, QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Point));
    const double k = kPdfResolution / 72.0;
    const auto face = [](double size, bool bold) {
        QFont f(pdf::familyOf(pdf::Face::Noto, bold));
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    };
    const QFont heading = face(9, true), regular = face(8.5, false), bold = face(8.5, true);
    const auto lineOf = [&writer, k](const QFont& f) { return QFontMetricsF(f, &writer).height() / k; };
    const double headingHeight = lineOf(heading) + 2 * kPdfPadding;
    const double rowHeight = std::max(lineOf(regular), lineOf(bold)) + 2 * kPdfPadding;
    const double width = kPdfPage.width() - kPdfMargins.left() - kPdfMargins.right();
    double shares = 0;
    for (double s : kPdfShares) shares += s;
    const int right = int(Qt::AlignRight | Qt::AlignVCenter), left = int(Qt::AlignLeft | Qt::AlignVCenter);
    QPainter p(&writer);
    int pages = 1;
    double y = kPdfMargins.top();
    for (size_t r = 0; r < cells.size(); ++r) {
        const double h = r == 0 ? headingHeight : rowHeight;
        if (y + h > kPdfPage.height() - kPdfMargins.bottom()) {
            writer.newPage();
            ++pages;
            y = kPdfMargins.top();
        }
        double x = kPdfMargins.left();
        for (qsizetype c = 0; c < cells[r].size() && c < qsizetype(kPdfShares.size()); ++c) {
            const double w = width * kPdfShares[size_t(c)] / shares;
            p.setFont(r == 0 ? heading : c == 1 || c == 5 ? bold : regular);
            const QRectF box((x + kPdfPadding) * k, (y + kPdfPadding) * k, (w - 2 * kPdfPadding) * k, (h - 2 * kPdfPadding) * k);
            p.drawText(box, c >= 3 && c <= 5 ? right : left, cells[r][c]);
            x += w;
        }
        y += h;
    }
    p.end();
    return pages;
}

void BM_PayrollStatePdf500(benchmark::State& state) {
    const std::vector<EtatSalaireLigne>& lignes = marchLignes();
    const Boutique shop = pdfBenchShop();
    const RhEtatSalairesPdfService service(hrbench::Fixture::get().sources());
    const std::vector<QStringList> cells = plainCells(lignes);
    (void)pdf::PdfFontTheme::load();  // the faces registered once, as in the application after its first document
    std::vector<double> kitMs, plainMs;
    int kitPages = 0, plainPages = 0;
    qsizetype kitBytes = 0, plainBytes = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const QByteArray pdf = service.buildPdf(hrbench::kYear, shop, lignes, hrbench::kMarch).render();
        kitMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        if (!pdf.startsWith("%PDF")) throw std::runtime_error("the kit's state is not a PDF");
        kitBytes = pdf.size();
        QByteArray plain;
        t.start();
        plainPages = plainTable(cells, plain);
        plainMs.push_back(double(t.nsecsElapsed()) / 1e6);
        plainBytes = plain.size();
        state.ResumeTiming();
    }
    kitPages = service.buildPdf(hrbench::kYear, shop, lignes, hrbench::kMarch).pageCount();
    state.counters["plain_ms"] = median(plainMs);
    state.counters["ratio"] = median(kitMs) / median(plainMs);
    state.counters["kit_pages"] = kitPages;
    state.counters["plain_pages"] = plainPages;
    state.counters["kit_kB"] = double(kitBytes) / 1024;
    state.counters["plain_kB"] = double(plainBytes) / 1024;
}

}  // namespace

BENCHMARK(BM_PayrollStatePdf500)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
