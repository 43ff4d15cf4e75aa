/*
 * Draws a payslip as a PDF from the stored record and a layout definition. buildContext settles
 * the currency, the shop's identity and the totals once, so that the blocks print the same
 * figures. document sets the page and takes its content from buildBody, which stacks the blocks in
 * reading order and decides which optional ones appear. Money goes through num and txt on its way
 * to the page, so a non-finite amount prints as 0. The layout's variants change spacing, framing
 * and table rules, not the figures.
 */
#include "hr/bulletin_pdf_shared.h"

#include "hr/temps_travail.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "session/boutique_keys.h"

#include <algorithm>
#include <cmath>

// ---- Context

QString BulletinPdfContext::fmt(double amount) const {
    return BulletinPdfShared::txt(Money::moneyFormat(docdb::Value(BulletinPdfShared::num(amount)), devise));
}

// Only a non-finite product falls back to the nominal size: a scale of 1.1 turns 10 into 11, while
// a finite scale of 0 is applied as it is.
double BulletinPdfContext::fs(double size) const {
    const double scaled = size * layout.fontScale;
    return std::isfinite(scaled) ? scaled : size;
}

pdf::TextStyle BulletinPdfContext::style(double size, std::optional<QColor> color, bool bold, double letterSpacing) const {
    pdf::TextStyle s{pdf::Face::Noto, fs(size), bold, color.value_or(ink())};
    s.letterSpacing = letterSpacing;
    return s;
}

namespace BulletinPdfShared {

namespace {
using pdf::Align;
using pdf::BlockPtr;

// A missing or non-text entry gives an empty string, whereas buildContext prints a non-text
// currency in its debug form.
QString bpsShopText(const docdb::Map& shop, const QString& key) {
    const docdb::Value v = shop.value(key);
    return v.isString() ? v.toString() : QString();
}

// The translation through the document's text rule.
QString bpsT(const QString& key) { return txt(tr(key)); }
}  // namespace

// ---- Text and numbers

double num(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// An empty text becomes "-", so a field without a value still shows something; a text of spaces
// alone is not caught. The middle dot brings its own spaces, so "A · B" becomes "A  |  B" with two
// spaces on each side, the same separator absencesBlock writes.
QString txt(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("-");
    QString out = text;
    out.replace(QChar(0x2014), QLatin1Char('-')).replace(QChar(0x2013), QLatin1Char('-'));
    out.replace(QChar(0x00B7), QStringLiteral(" | "));
    out.replace(QChar(0x2022), QLatin1Char('-'));
    out.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return out;
}

// The conversion to local time comes before the day is taken: 23:30 UTC on the 31st prints as the
// 1st where the clock is an hour ahead.
QString fmtDate(const QDateTime& date) { return date.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")); }

QString decimalLabel(double value) {
    // French form, as the money beside it: "7,5", "1 250", "0,05"; no trailing zeros.
    if (std::fabs(num(value)) >= 1e15) return QString::number(num(value), 'f', 0);
    // The trimming below relies on the two decimals being there: "1 250,00" loses its zeros, then
    // its comma, and ends as "1 250". Asked for no decimals, the same loop would cut "1 250" down
    // to "1 25".
    QString text = Money::formatFrenchNumber(num(value), 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    // A tiny negative such as -0.001 rounds to "-0,00" and is trimmed to "-0"; the sign is dropped
    // here.
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString hoursLabel(double hours) { return decimalLabel(hours) + QStringLiteral(" h"); }

namespace {
// This stored type decides three things: whether the base reads as hours or money, whether the
// rate shows a premium, and whether the rate column widens.
bool bpsOvertime(const LigneBulletin& line) { return line.type == QStringLiteral("heures_sup"); }
}  // namespace

QString baseLabel(const BulletinPdfContext& ctx, const LigneBulletin& line) {
    return bpsOvertime(line) ? hoursLabel(line.base) : ctx.fmt(line.base);
}

QString rateLabel(const BulletinPdfContext& ctx, const LigneBulletin& line) {
    if (bpsOvertime(line)) {
        // The hourly rate and the premium the pay holds, so that hours × rate × premium reads
        // as the line's amount: "17 045 FG × 125 %".
        const double plain = num(line.base) * num(line.taux);
        // Without hours or a rate there is nothing to divide the gain by, so the rate stands
        // alone. Non-finite values end here too, since num makes them 0.
        if (plain <= 0) return ctx.fmt(line.taux);
        // The premium is worked back from the amount paid, not read from settings: 10 hours at 17
        // 045 make 170 450, and a gain of 213 063 is 125.0003 % of that, shown as 125 %.
        const qint64 premium = Money::roundHalfAwayFromZero(100 * num(line.gain) / plain);
        return ctx.fmt(line.taux) + QStringLiteral(" × ") + QString::number(premium) + QStringLiteral(" %");
    }
    // A rate is a multiplier or a count, never a percentage.
    return decimalLabel(line.taux);
}

// ---- The document

BulletinPdfContext buildContext(const Bulletin& bulletin, std::optional<QByteArray> logo,
                                const BulletinTemplateDefinition& layout) {
    BulletinPdfContext ctx;
    ctx.bulletin = bulletin;
    ctx.layout = layout;
    ctx.logoBytes = std::move(logo);
    const docdb::Map& shop = bulletin.employe.boutique;
    const docdb::Value devise = shop.value(BoutiqueKeys::devise);
    // The context's default currency stays when the entry is null or an empty text.
    if (!devise.isNull()) {
        const QString code = devise.isString() ? devise.toString() : devise.debugString();
        if (!code.isEmpty()) ctx.devise = code;
    }
    ctx.totalGains = num(bulletin.totalBrut);
    ctx.totalDeductions = num(bulletin.totalRetenues);
    // A gross of 0 beside existing lines is taken as totals not filled in. Both totals are then
    // summed again from the lines, so a stored deduction total is replaced as well.
    if (ctx.totalGains == 0 && !bulletin.lignes.empty()) {
        ctx.totalGains = 0;
        ctx.totalDeductions = 0;
        for (const LigneBulletin& l : bulletin.lignes) {
            ctx.totalGains += num(l.gain);
            ctx.totalDeductions += num(l.retenue);
        }
    }
    // The stored net counts only when above 0. With a stored 0, gains of 500 000 and deductions of
    // 120 000, the net printed is 380 000; a negative or NaN net is replaced the same way.
    ctx.net = num(bulletin.totalNet > 0 ? bulletin.totalNet : ctx.totalGains - ctx.totalDeductions);
    ctx.nom = bpsShopText(shop, BoutiqueKeys::nom);
    ctx.adresse = bpsShopText(shop, BoutiqueKeys::adresse);
    ctx.telephone = bpsShopText(shop, BoutiqueKeys::telephone);
    return ctx;
}

double blockGap(const BulletinPdfContext& ctx) { return ctx.layout.header == BulletinHeaderVariant::compact ? 14 : 20; }

std::vector<pdf::BlockPtr> buildBody(const BulletinPdfContext& ctx) {
    using pdf::space;
    using pdf::together;
    // The gaps around the blocks are offsets from this one: with 14, the header is followed by 22
    // and the year-to-date line is preceded by 10.
    const double g = blockGap(ctx);
    const Bulletin& b = ctx.bulletin;
    // Each block stays on one page; only the lines table breaks, between its rows.
    std::vector<BlockPtr> body{together(header(ctx)), space(g + 8)};
    // The inline variant draws one block in place of both the employee block and the metrics
    // block.
    if (ctx.layout.metrics == BulletinMetricsVariant::inline_) {
        body.push_back(together(metricsInline(ctx)));
    } else {
        body.push_back(together(employeeBlock(ctx)));
        body.push_back(space(g));
        body.push_back(together(metricsBlock(ctx)));
    }
    body.push_back(space(g + 4));
    body.push_back(linesTable(ctx));
    body.push_back(space(g));
    body.push_back(together(totalsBlock(ctx)));
    // An absent or zero year-to-date net leaves out the line and its gap. The gap is smaller than
    // the others, which keeps the line close to the totals.
    if (b.ytdNet && *b.ytdNet > 0) {
        body.push_back(space(g - 4));
        body.push_back(ytdBlock(ctx));
    }
    if (!b.absences.empty()) {
        body.push_back(space(g));
        body.push_back(together(absencesBlock(ctx)));
    }
    if (b.commentaire && !b.commentaire->trimmed().isEmpty()) {
        body.push_back(space(g));
        body.push_back(together(noteBlock(ctx)));
    }
    body.push_back(space(16));
    // The notice and the signatures form one block, so a page break cannot leave the signatures
    // alone on the next page.
    body.push_back(together(pdf::column({pdf::text(tr(QStringLiteral("payslip_confidentiality")), ctx.style(7, ctx.muted())),
                                         space(16), signatures(ctx)})));
    return body;
}

pdf::Document document(const BulletinPdfContext& ctx) {
    const double h = ctx.layout.marginHorizontal, v = ctx.layout.marginVertical;
    pdf::Document doc(pdf::PageFormat{QSizeF(595.28, 841.89), QMarginsF(h, v, h, v), false});
    doc.setTitle(tr(QStringLiteral("payslip")) + QLatin1Char(' ') + ctx.bulletin.periode + QLatin1Char('/') +
                 QString::number(ctx.bulletin.annee));
    // The vector returned by buildBody lives until the loop ends, so its blocks can be moved out
    // one by one.
    for (BlockPtr& b : buildBody(ctx)) doc.add(std::move(b));
    return doc;
}

// ---- Blocks every layout shares

pdf::BlockPtr sectionLabel(const BulletinPdfContext& ctx, const QString& key) {
    return pdf::text(bpsT(key).toUpper(), ctx.style(8, ctx.muted(), true, 1.0));
}

pdf::BlockPtr sectionBox(const BulletinPdfContext& ctx, const QString& key, pdf::BlockPtr content) {
    // The band's side padding of 12 equals the content's, so that the title and the fields start
    // on the same left edge.
    const BlockPtr band = pdf::box(pdf::padded(pdf::text(bpsT(key).toUpper(), ctx.style(8, ctx.muted(), true)),
                                               QMarginsF(12, 7, 12, 7)),
                                   pdf::BoxStyle{Qt::transparent, 0, ctx.surface(), 0, 0});
    return pdf::box(pdf::column({band, pdf::padded(std::move(content), QMarginsF(12, 12, 12, 12))}),
                    pdf::BoxStyle{ctx.line(), 1, Qt::transparent, 0, 0});
}

// The label has a fixed width of 110 and the value takes the rest, which lines up the values of
// fields stacked in one column.
pdf::BlockPtr field(const BulletinPdfContext& ctx, const QString& labelKey, const QString& value, bool prominent) {
    const pdf::TextStyle valueStyle = prominent ? ctx.style(11, std::nullopt, true) : ctx.style(9);
    return pdf::padded(pdf::row({{pdf::text(bpsT(labelKey), ctx.style(9, ctx.muted())), 0, 110},
                                 {pdf::text(txt(value), valueStyle), 1}}),
                       QMarginsF(0, 0, 0, 6));
}

// Absent position, department, matricule and contract type still print as "-". The engagement date
// and the bank are left out altogether when there is none, so the right column varies in height.
pdf::BlockPtr employeeBlock(const BulletinPdfContext& ctx) {
    const Employer& e = ctx.bulletin.employe;
    const BlockPtr left = pdf::column({field(ctx, trKey("name"), e.nom, true),
                                       field(ctx, trKey("position"), e.poste.value_or(QString())),
                                       field(ctx, trKey("department"), e.departement.value_or(QString())),
                                       field(ctx, trKey("matricule"), e.matricule.value_or(QString()))});
    std::vector<BlockPtr> right{field(ctx, trKey("contract_type"), e.typeContrat.value_or(QString()))};
    if (e.dateEngagement) right.push_back(field(ctx, trKey("engagement_date"), fmtDate(*e.dateEngagement)));
    right.push_back(field(ctx, trKey("work_time"), TempsTravail::label(e.tempsTravail.value_or(QString()))));
    if (e.nomBanque && !e.nomBanque->isEmpty()) right.push_back(field(ctx, trKey("bank"), *e.nomBanque));
    const BlockPtr columns = pdf::row({{left, 1}, {pdf::column(std::move(right)), 1}}, pdf::VAlign::Top, 24);
    if (ctx.layout.framedEmployee()) return sectionBox(ctx, trKey("employee_info"), columns);
    return pdf::column({sectionLabel(ctx, trKey("employee_info")), pdf::space(8), columns});
}

std::vector<std::pair<QString, QString>> metricItems(const BulletinPdfContext& ctx) {
    const Bulletin& b = ctx.bulletin;
    return {{bpsT(trKey("hours_worked_short")), hoursLabel(b.heuresTravaillees)},
            {bpsT(trKey("hours_sup_short")), hoursLabel(b.heuresSupplementaires)},
            {bpsT(trKey("paid_leave")), QString::number(b.congesPayes) + QLatin1Char(' ') + bpsT(trKey("days_short"))},
            {bpsT(trKey("status")), bpsT(b.isValide() ? trKey("validated") : trKey("draft"))}};
}

pdf::BlockPtr linesTable(const BulletinPdfContext& ctx) {
    const QStringList header{bpsT(trKey("label")).toUpper(), bpsT(trKey("base")).toUpper(),
                             bpsT(trKey("rate")).toUpper(), bpsT(trKey("gain")).toUpper(),
                             bpsT(trKey("deduction")).toUpper()};
    std::vector<QStringList> rows;
    // Cells must follow the order of the header and of the column list below. A gain or deduction
    // of 0 or less prints as "-".
    for (const LigneBulletin& l : ctx.bulletin.lignes)
        rows.push_back({txt(LigneBulletin::libelleShown(l.libelle)), baseLabel(ctx, l), rateLabel(ctx, l), l.gain > 0 ? ctx.fmt(l.gain) : QStringLiteral("-"),
                        l.retenue > 0 ? ctx.fmt(l.retenue) : QStringLiteral("-")});
    pdf::TableStyle st;
    st.header = ctx.style(8, ctx.muted(), true, 0.6);
    st.cell = ctx.style(9);
    st.headerFill = ctx.surface();
    st.headerPadding = QMarginsF(10, 9, 10, 9);
    st.cellPadding = QMarginsF(10, 8, 10, 8);
    const pdf::RuleLine thin{0.5, ctx.line()};
    // Only the bordered variant sets the third rule; only the striped one fills rows. A new
    // variant needs its own case, since without one the table keeps the default rules.
    switch (ctx.layout.table) {
    case BulletinTableVariant::light: st.rules = pdf::TableRules{thin, thin, {}}; break;
    case BulletinTableVariant::bordered: st.rules = pdf::TableRules{thin, thin, thin}; break;
    case BulletinTableVariant::striped:
        st.rules = pdf::TableRules{thin, thin, {}};
        st.stripeFill = QColor::fromRgba(0xFFFAFAFA);
        break;
    case BulletinTableVariant::ledger: st.rules = pdf::TableRules{{1, ctx.ink()}, thin, {}}; break;
    }
    // An overtime rate is money, wider than the column's share: the column then fits it whole.
    pdf::TableColumn rate{0.7, Align::Center};
    // One overtime line is enough to widen the column for the whole table; with none, the rates
    // are short plain numbers.
    rate.fitContent = std::any_of(ctx.bulletin.lignes.begin(), ctx.bulletin.lignes.end(), bpsOvertime);
    // Amounts are never broken before their currency: their columns fit the widest, the label
    // takes what is left.
    pdf::TableColumn money{1.2, Align::Right};
    money.fitContent = true;
    const BlockPtr table = pdf::table({{3.4, Align::Left}, money, rate, money, money}, header, std::move(rows), st);
    // The heading and its gap are held together, but the table stays outside that group so that it
    // can still break between rows.
    return pdf::column({pdf::together(pdf::column({sectionLabel(ctx, trKey("payroll_details")), pdf::space(10)})), table});
}

// Prints the net alone of the three stored sums. The fallback of 0 is not reached from buildBody,
// which asks for a value above 0 first.
pdf::BlockPtr ytdBlock(const BulletinPdfContext& ctx) {
    return pdf::text(bpsT(trKey("payslip_ytd")) + QStringLiteral(": ") + ctx.fmt(ctx.bulletin.ytdNet.value_or(0)),
                     ctx.style(9, std::nullopt, true), Align::Right);
}

pdf::BlockPtr absencesBlock(const BulletinPdfContext& ctx) {
    std::vector<BlockPtr> lines{sectionLabel(ctx, trKey("absences_and_leave")), pdf::space(8)};
    for (const Absence& a : ctx.bulletin.absences) {
        const QString text = txt(tr(TypeAbsences::labelKey(a.type))) + QStringLiteral("  |  ") + fmtDate(a.dateDebut) +
                             QStringLiteral(" - ") + fmtDate(a.dateFin) + QStringLiteral("  |  ") +
                             QString::number(a.nombreJours()) + QLatin1Char(' ') + bpsT(trKey("days_short"));
        lines.push_back(pdf::padded(pdf::text(text, ctx.style(9, ctx.muted())), QMarginsF(0, 0, 0, 4)));
    }
    return pdf::column(std::move(lines));
}

// buildBody tests a trimmed copy to decide whether to draw this; the text itself is printed with
// its surrounding spaces.
pdf::BlockPtr noteBlock(const BulletinPdfContext& ctx) {
    return pdf::column({sectionLabel(ctx, trKey("comment")), pdf::space(6),
                        pdf::text(txt(ctx.bulletin.commentaire.value_or(QString())), ctx.style(9, ctx.muted()))});
}

// The flexible space pushes two blocks of 180 to the outer edges, and the 40 above each rule is
// the room to sign. Together they need 360 of the page's 595.28, so a horizontal margin above
// about 117 would leave too little width.
pdf::BlockPtr signatures(const BulletinPdfContext& ctx) {
    const auto block = [&ctx](const QString& caption, const QString& name) {
        return pdf::column({pdf::text(txt(caption), ctx.style(9, ctx.muted())), pdf::space(40), pdf::rule(0.5, ctx.line()),
                            pdf::space(5), pdf::text(txt(name), ctx.style(9))});
    };
    return pdf::row({{block(tr(QStringLiteral("employee")), ctx.bulletin.employe.nom), 0, 180},
                     {pdf::flexSpace()},
                     {block(tr(QStringLiteral("employer")), tr(QStringLiteral("signature_and_stamp"))), 0, 180}});
}

}  // namespace BulletinPdfShared
