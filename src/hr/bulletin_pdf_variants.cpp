/*
 * Composes the page head, the key figures and the totals of a payslip as trees of pdf blocks. The
 * entry points header, metricsBlock and totalsBlock switch on the variant in ctx.layout and pass
 * ctx on to the builder for it. The builders share smaller blocks such as companyInfo, payslipMeta
 * and totalLine, so a font or wording changed in one of those shows in several layouts. No state
 * is kept between calls: texts, amounts and colours come from the context.
 */
#include "foundation/app_translations.h"
#include "hr/bulletin_pdf_shared.h"

// The blocks of the payslip that change with the layout: the page heads, the key figures and
// the totals.
namespace BulletinPdfShared {

namespace {
// A translated label goes through txt as well, so its dashes and no-break spaces are made plain
// and an empty translation prints "-".
QString bpvT(const QString& key) { return txt(tr(key)); }

// The month is printed as its stored text, not parsed: "03" and 2025 with the joint "/" end the
// line in "03/2025", with " / " in "03 / 2025".
QString bpvPeriodLine(const BulletinPdfContext& ctx, const QString& joint) {
    return bpvT(trKey("period")) + QStringLiteral("  ") + ctx.bulletin.periode + joint +
           QString::number(ctx.bulletin.annee);
}
QString bpvEditionLine(const BulletinPdfContext& ctx) {
    return bpvT(trKey("edition_date")) + QStringLiteral("  ") + fmtDate(ctx.bulletin.dateBulletin);
}

// The logo and the gap after it, only when there is a logo.
void bpvAddLogo(const BulletinPdfContext& ctx, std::vector<pdf::RowItem>& items, double size, double gap) {
    // The gap is skipped along with the logo, so the text then starts at the left edge.
    if (!ctx.logoBytes) return;
    // A row item holds the block, its share of the free width and a fixed width: share 0 with size
    // keeps the logo's column from growing.
    items.push_back({logo(ctx, size), 0, size});
    items.push_back({pdf::space(0), 0, gap});
}

// The company has share 1 and takes the free width, which pushes the payslip's title and dates to
// the right edge.
pdf::BlockPtr bpvHeaderStandard(const BulletinPdfContext& ctx) {
    std::vector<pdf::RowItem> identity;
    bpvAddLogo(ctx, identity, 56, 14);
    identity.push_back({companyInfo(ctx), 1});
    return pdf::column({pdf::row({{pdf::row(std::move(identity)), 1}, {pdf::space(0), 0, 24}, {payslipMeta(ctx)}}), pdf::space(16),
                        pdf::rule(1, ctx.ink())});
}

pdf::BlockPtr bpvHeaderCentered(const BulletinPdfContext& ctx) {
    std::vector<pdf::BlockPtr> parts;
    // Tested here although logo() copes without bytes: its empty space would still be followed by
    // the gap of 10.
    if (ctx.logoBytes) {
        parts.push_back(logo(ctx, 64));
        parts.push_back(pdf::space(10));
    }
    parts.push_back(companyInfo(ctx, pdf::Align::Center));
    parts.push_back(pdf::space(14));
    parts.push_back(pdf::rule(1, ctx.line()));
    parts.push_back(pdf::space(12));
    // The alignment is passed to the inner blocks too, since each aligns its own lines inside its
    // own column.
    parts.push_back(payslipMeta(ctx, pdf::Align::Center));
    parts.push_back(pdf::space(12));
    parts.push_back(pdf::rule(1, ctx.ink()));
    return pdf::column(std::move(parts), pdf::Align::Center);
}

// This head writes its own texts instead of using companyInfo and payslipMeta: it shows the
// company's name but neither address nor phone.
pdf::BlockPtr bpvHeaderTopBand(const BulletinPdfContext& ctx) {
    std::vector<pdf::RowItem> band;
    bpvAddLogo(ctx, band, 44, 12);
    // An empty name prints "-" through txt, where companyInfo leaves the line out.
    band.push_back({pdf::text(txt(ctx.nom), ctx.style(12, Qt::white, true)), 1});
    band.push_back({pdf::text(bpvT(trKey("payslip")), ctx.style(11, Qt::white, true))});
    // The padding comes from pdf::padded because it differs by side (16 across, 10 up and down),
    // while the last number of BoxStyle is a single inset. The texts are white, so they need the
    // accent fill behind them.
    const pdf::BlockPtr bandBox = pdf::box(pdf::padded(pdf::row(std::move(band), pdf::VAlign::Center), QMarginsF(16, 10, 16, 10)),
                                           pdf::BoxStyle{Qt::transparent, 0, ctx.accent(), 0, 0});
    const pdf::BlockPtr meta = pdf::row({{pdf::text(bpvPeriodLine(ctx, QStringLiteral("/")), ctx.style(9, ctx.muted())), 1},
                                         {pdf::text(bpvEditionLine(ctx), ctx.style(9, ctx.muted()), pdf::Align::Right)}},
                                        pdf::VAlign::Top, 12);
    return pdf::column({bandBox, pdf::space(10), meta, pdf::space(8), pdf::rule(0.5, ctx.line())});
}

pdf::BlockPtr bpvHeaderSplit(const BulletinPdfContext& ctx) {
    const pdf::BlockPtr left =
        pdf::column({pdf::text(bpvT(trKey("payslip")), ctx.style(24, std::nullopt, true)), pdf::space(8), companyInfo(ctx)});
    const pdf::BlockPtr right = pdf::box(payslipMeta(ctx, pdf::Align::Left), pdf::BoxStyle{ctx.line(), 1, Qt::transparent, 0, 12});
    // The fixed gap comes off first, then the shares 3 and 2 divide the rest: a row 500 wide
    // leaves 480, that is 288 and 192.
    return pdf::row({{left, 3}, {pdf::space(0), 0, 20}, {right, 2}});
}

pdf::BlockPtr bpvHeaderCompact(const BulletinPdfContext& ctx) {
    std::vector<pdf::RowItem> identity;
    bpvAddLogo(ctx, identity, 40, 10);
    identity.push_back({companyInfo(ctx), 1});
    return pdf::row({{pdf::row(std::move(identity), pdf::VAlign::Center), 1}, {payslipMeta(ctx)}}, pdf::VAlign::Center, 16);
}

pdf::BlockPtr bpvMetricsRow(const BulletinPdfContext& ctx) {
    std::vector<pdf::RowItem> cells;
    bool first = true;
    for (const auto& [label, value] : metricItems(ctx)) {
        // A rule goes before every cell but the first, so four figures get three rules and the
        // box's border closes the outer sides. The height of 44 is fixed, not measured from the
        // cells: check it again when the text sizes or the padding change.
        if (!first) cells.push_back({pdf::vrule(44, 0.5, ctx.line()), 0, 0.5});
        first = false;
        const pdf::BlockPtr cell = pdf::column({pdf::text(value, ctx.style(11, std::nullopt, true), pdf::Align::Center), pdf::space(2),
                                                pdf::text(label, ctx.style(8, ctx.muted()), pdf::Align::Center)},
                                               pdf::Align::Center);
        cells.push_back({pdf::padded(cell, QMarginsF(8, 10, 8, 10)), 1});
    }
    return pdf::box(pdf::row(std::move(cells), pdf::VAlign::Center), pdf::BoxStyle{ctx.line(), 0.5, Qt::transparent, 0, 0});
}

// Reads the figures by position, 0 to 3, so metricItems must return at least four, and a fifth
// would not be printed. The other variants loop over whatever it returns.
pdf::BlockPtr bpvMetricsGrid(const BulletinPdfContext& ctx) {
    const auto items = metricItems(ctx);
    const auto cell = [&ctx](const std::pair<QString, QString>& item) {
        return pdf::box(pdf::column({pdf::text(item.first, ctx.style(8, ctx.muted())), pdf::space(4),
                                     pdf::text(item.second, ctx.style(11, std::nullopt, true))}),
                        pdf::BoxStyle{ctx.line(), 0.5, Qt::transparent, 0, 10});
    };
    return pdf::column({pdf::row({{cell(items[0]), 1}, {cell(items[1]), 1}}, pdf::VAlign::Top, 8),
                        pdf::row({{cell(items[2]), 1}, {cell(items[3]), 1}}, pdf::VAlign::Top, 8)},
                       pdf::Align::Left, 8);
}

pdf::BlockPtr bpvMetricsPills(const BulletinPdfContext& ctx) {
    std::vector<pdf::BlockPtr> pills;
    // Label and value share one text, so a pill keeps the two together when wrap arranges the
    // pills.
    for (const auto& [label, value] : metricItems(ctx))
        pills.push_back(pdf::box(pdf::padded(pdf::text(label + QStringLiteral(": ") + value, ctx.style(9)), QMarginsF(12, 8, 12, 8)),
                                 pdf::BoxStyle{ctx.line(), 1, Qt::transparent, 20, 0}));
    return pdf::wrap(std::move(pills));
}

pdf::BlockPtr bpvTotalsRight(const BulletinPdfContext& ctx) {
    const pdf::BlockPtr net =
        pdf::padded(pdf::row({{pdf::text(bpvT(trKey("net_payable")), ctx.style(12, std::nullopt, true)), 1},
                              {pdf::text(ctx.fmt(ctx.net), ctx.style(14, std::nullopt, true), pdf::Align::Right)}},
                             pdf::VAlign::Center, 8),
                    QMarginsF(0, 10, 0, 4));
    const pdf::BlockPtr column = pdf::column({totalLine(ctx, bpvT(trKey("total_gains")), ctx.fmt(ctx.totalGains)),
                                              totalLine(ctx, bpvT(trKey("total_deductions")), ctx.fmt(ctx.totalDeductions)),
                                              pdf::rule(0.5, ctx.ink()), net});
    // The flexible space takes what the fixed 260 leaves and so holds the totals against the right
    // edge.
    return pdf::row({{pdf::flexSpace()}, {column, 0, 260}});
}

pdf::BlockPtr bpvTotalsFullBar(const BulletinPdfContext& ctx) {
    const pdf::TextStyle white = ctx.style(9, Qt::white);
    const pdf::BlockPtr left =
        pdf::column({pdf::text(bpvT(trKey("total_gains")) + QStringLiteral(": ") + ctx.fmt(ctx.totalGains), white),
                     pdf::text(bpvT(trKey("total_deductions")) + QStringLiteral(": ") + ctx.fmt(ctx.totalDeductions), white)});
    const pdf::BlockPtr net = pdf::text(bpvT(trKey("net_payable")) + QStringLiteral(": ") + ctx.fmt(ctx.net),
                                        ctx.style(14, Qt::white, true), pdf::Align::Right);
    // Only the gains and deductions have a share of the free width; the net keeps its own width at
    // the right end of the bar.
    return pdf::box(pdf::padded(pdf::row({{left, 1}, {net}}, pdf::VAlign::Center, 12), QMarginsF(16, 12, 16, 12)),
                    pdf::BoxStyle{Qt::transparent, 0, ctx.accent(), 0, 0});
}

pdf::BlockPtr bpvTotalsBoxed(const BulletinPdfContext& ctx) {
    const pdf::BlockPtr netBand = pdf::box(
        pdf::padded(pdf::row({{pdf::text(bpvT(trKey("net_payable")), ctx.style(12, std::nullopt, true)), 1},
                              {pdf::text(ctx.fmt(ctx.net), ctx.style(14, std::nullopt, true), pdf::Align::Right)}},
                             pdf::VAlign::Center, 8),
                    QMarginsF(4, 8, 4, 8)),
        pdf::BoxStyle{Qt::transparent, 0, ctx.surface(), 0, 0});
    const pdf::BlockPtr inner = pdf::column({totalLine(ctx, bpvT(trKey("total_gains")), ctx.fmt(ctx.totalGains)),
                                             totalLine(ctx, bpvT(trKey("total_deductions")), ctx.fmt(ctx.totalDeductions)),
                                             pdf::space(8), netBand});
    // The inset of 14 on both sides comes out of the 280, which leaves about 252 for the lines and
    // the net band.
    return pdf::row({{pdf::flexSpace()}, {pdf::box(inner, pdf::BoxStyle{ctx.accent(), 1, Qt::transparent, 0, 14}), 0, 280}});
}

pdf::BlockPtr bpvTotalsTable(const BulletinPdfContext& ctx) {
    pdf::TableStyle st;
    st.cell = ctx.style(9);
    st.cellPadding = QMarginsF(10, 8, 10, 8);
    st.gridColor = ctx.line();
    st.gridWidth = 0.5;
    // Rows count from 0, so row 2 is the net payable. The fill and the bold below both test that
    // number: a row added above the net means changing both. The colour is captured by value, so
    // the stored function keeps no reference to ctx.
    st.rowFill = [fill = ctx.surface()](int row) { return row == 2 ? fill : QColor(); };
    st.cellBold = [](int row, int) { return row == 2; };
    return pdf::table({{2, pdf::Align::Left}, {1, pdf::Align::Right}}, {},
                      {{bpvT(trKey("total_gains")), ctx.fmt(ctx.totalGains)},
                       {bpvT(trKey("total_deductions")), ctx.fmt(ctx.totalDeductions)},
                       {bpvT(trKey("net_payable")), ctx.fmt(ctx.net)}},
                      st);
}
}  // namespace

pdf::BlockPtr logo(const BulletinPdfContext& ctx, double size) {
    // An empty block instead of a null one lets a caller place the result untested.
    if (!ctx.logoBytes) return pdf::space(0);
    return pdf::image(*ctx.logoBytes, size, size);
}

// Each line is added only when its field has text, and the gap of 3 belongs to the address, so a
// missing address leaves no hole above the phone.
pdf::BlockPtr companyInfo(const BulletinPdfContext& ctx, pdf::Align align) {
    std::vector<pdf::BlockPtr> lines;
    if (!ctx.nom.isEmpty()) lines.push_back(pdf::text(txt(ctx.nom), ctx.style(13, std::nullopt, true), align));
    if (!ctx.adresse.isEmpty()) {
        lines.push_back(pdf::space(3));
        lines.push_back(pdf::text(txt(ctx.adresse), ctx.style(9, ctx.muted()), align));
    }
    if (!ctx.telephone.isEmpty())
        lines.push_back(pdf::text(bpvT(trKey("phone")) + QStringLiteral("  ") + ctx.telephone, ctx.style(9, ctx.muted()), align));
    return pdf::column(std::move(lines), align);
}

// The alignment serves the heads: right by default, centred in the centred head, left inside the
// split head's box.
pdf::BlockPtr payslipMeta(const BulletinPdfContext& ctx, pdf::Align align) {
    return pdf::column({pdf::text(bpvT(trKey("payslip")), ctx.style(20, std::nullopt, true, 0.5), align), pdf::space(6),
                        pdf::text(bpvPeriodLine(ctx, QStringLiteral(" / ")), ctx.style(10, ctx.muted()), align),
                        pdf::text(bpvEditionLine(ctx), ctx.style(9, ctx.muted()), align)},
                       align);
}

// Label and amount arrive translated and formatted; only the layout is set here, so the right-hand
// and boxed totals keep identical lines.
pdf::BlockPtr totalLine(const BulletinPdfContext& ctx, const QString& label, const QString& amount) {
    return pdf::padded(pdf::row({{pdf::text(label, ctx.style(10, ctx.muted())), 1},
                                 {pdf::text(amount, ctx.style(10), pdf::Align::Right)}},
                                pdf::VAlign::Top, 8),
                       QMarginsF(0, 5, 0, 5));
}

pdf::BlockPtr header(const BulletinPdfContext& ctx) {
    // No default case, so a compiler can warn when a new variant has no branch; a value outside
    // the enum falls through to the standard head below.
    switch (ctx.layout.header) {
    case BulletinHeaderVariant::standard: return bpvHeaderStandard(ctx);
    case BulletinHeaderVariant::centered: return bpvHeaderCentered(ctx);
    case BulletinHeaderVariant::topBand: return bpvHeaderTopBand(ctx);
    case BulletinHeaderVariant::split: return bpvHeaderSplit(ctx);
    case BulletinHeaderVariant::compact: return bpvHeaderCompact(ctx);
    }
    return bpvHeaderStandard(ctx);
}

pdf::BlockPtr metricsBlock(const BulletinPdfContext& ctx) {
    switch (ctx.layout.metrics) {
    case BulletinMetricsVariant::row: return bpvMetricsRow(ctx);
    case BulletinMetricsVariant::grid: return bpvMetricsGrid(ctx);
    case BulletinMetricsVariant::pills: return bpvMetricsPills(ctx);
    // This variant brings the employee block along with the figures, which the other three do not.
    case BulletinMetricsVariant::inline_: return metricsInline(ctx);
    }
    return bpvMetricsRow(ctx);
}

pdf::BlockPtr metricsInline(const BulletinPdfContext& ctx) {
    QStringList pairs;
    // Each pair becomes "label value" and the pairs are joined into a single text, so the line
    // breaks as ordinary text when it is too long.
    for (const auto& [label, value] : metricItems(ctx)) pairs << label + QLatin1Char(' ') + value;
    return pdf::column({employeeBlock(ctx), pdf::space(10),
                        pdf::text(pairs.join(QStringLiteral("   |   ")), ctx.style(9, ctx.muted()))});
}

pdf::BlockPtr totalsBlock(const BulletinPdfContext& ctx) {
    switch (ctx.layout.totals) {
    case BulletinTotalsVariant::right: return bpvTotalsRight(ctx);
    case BulletinTotalsVariant::fullBar: return bpvTotalsFullBar(ctx);
    case BulletinTotalsVariant::boxed: return bpvTotalsBoxed(ctx);
    case BulletinTotalsVariant::table: return bpvTotalsTable(ctx);
    }
    // Reached only by a value that matches no case; the right-hand totals then stand in, so the
    // amounts are still printed.
    return bpvTotalsRight(ctx);
}

}  // namespace BulletinPdfShared
