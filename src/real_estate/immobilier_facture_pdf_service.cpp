/*
 * Draws a rent invoice in two stages: ifpVariables settles the texts and figures in one IfpVars,
 * then ifpDocument lays out blocks from it and from the loaded images, with no further choice of
 * source. generatePdf leads the way: it reloads the shop, loads the images of that reloaded shop,
 * fills the IfpVars and renders. Amounts stay in the stored unit until ifpAmount writes them, so
 * sums and comparisons are made on whole numbers.
 */
#include "real_estate/immobilier_facture_pdf_service.h"

#include <algorithm>

#include "clock/clock.h"
#include "documents/contrat_pdf_header.h"
#include "documents/invoice_figures.h"
#include "documents/pdf_invoice_api.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_printing.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "session/boutique_signataire.h"
#include "session/entreprise_keys.h"

namespace {

const QColor kIfpText(0x11, 0x11, 0x11);
const QColor kIfpSecondary(0x55, 0x55, 0x55);
const QColor kIfpBand(0xD9, 0xD9, 0xD9);
const QColor kIfpMetaFill(0xE8, 0xE8, 0xE8);
const QColor kIfpRule(0xBD, 0xBD, 0xBD);
const QString kIfpDateFormat = QStringLiteral("dd/MM/yyyy");
// The tenant copy's town, when the form gave one.
const QString kIfpVille = QStringLiteral("ville");

// One row of the invoice's table.
struct IfpLigne {
    QString designation;
    qint64 montant = 0;
};

// What the invoice shows, worked out once before the page is laid out.
struct IfpVars {
    bool paid = false;
    // In the stored unit; regle and reste add up to montant, one of them being 0.
    qint64 montant = 0, regle = 0, reste = 0;
    QString numero, date, periode, words, devise;
    QString companyName, companyAddress, signatoryName, signatoryTitle;
    QString tenantName, tenantPhone, billingAddress, footer;
    std::vector<IfpLigne> lignes;
};

pdf::TextStyle ifpStyle(double size, bool bold = false, QColor color = kIfpText) {
    return pdf::TextStyle{}.withFace(pdf::Face::Noto).withSize(size).withBold(bold).withColor(color);
}

// Only text is accepted: a number or a missing key gives empty text, which callers treat as not
// filled in.
QString ifpText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}
docdb::Map ifpMap(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map{};
}
// An absent value and a blank one both come out empty, so callers need a single test.
QString ifpTrimmed(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// The amount in currency units, French grouping: "1 500,50" with cents, "1 500 000" without.
QString ifpAmount(qint64 stored, const QString& devise) {
    QString out;
    // The currency decides whether decimals appear, not the amount: a round sum keeps its two
    // zeros in a currency that has cents.
    Money::appendStoredAmount(out, stored, Money::currencyHasDecimals(devise));
    return out;
}

QString ifpDay(const QDateTime& d) { return d.toLocalTime().date().toString(kIfpDateFormat); }

// The transaction's own dates win, then the caller's label, then the invoice date. A label "01/03
// au 31/03" becomes "01/03 - 31/03", the form used for stored dates. An end date without a start
// date is not used.
QString ifpPeriode(const TransactionImmobiliere& t, const std::optional<QString>& label, const QString& invoiceDate) {
    if (!t.periodeDebut) {
        const QString l = label ? QString(*label).replace(QStringLiteral(" au "), QStringLiteral(" - ")).trimmed() : QString();
        return l.isEmpty() ? invoiceDate : l;
    }
    const QString start = ifpDay(*t.periodeDebut);
    if (!t.periodeFin) return start;
    const QString end = ifpDay(*t.periodeFin);
    // The printed days are compared, not the moments, so two times on the same local day give one
    // date.
    return start == end ? start : start + QStringLiteral(" - ") + end;
}

// Splits the billed amount into rent, charges and a remainder. The split stored on the transaction
// comes first; the lease's monthly figures serve only for a rent transaction that has none.
// Without a usable split, one row carries the whole amount.
std::vector<IfpLigne> ifpLignes(const ContratLocation& c, qint64 montant, const TransactionImmobiliere& t) {
    QString bien = ifpText(t.bien, BienImmobilierKeys::nom);
    if (bien.isEmpty()) bien = ifpText(c.bien, BienImmobilierKeys::nom);
    if (bien.isEmpty()) bien = QStringLiteral("Bien");
    qint64 loyer = t.montantLoyer.value_or(0);
    qint64 charges = t.montantCharges.value_or(0);
    if (loyer < 1 && charges < 1 && t.type == TypeTransaction::loyer) {
        const qint64 l = c.loyerMensuel, k = c.chargesMensuelles;
        // The lease is used only on an exact match. With a rent of 100000 and charges of 20000, a
        // bill of 120000 gives both rows, 100000 the rent, 20000 the charges, and 50000 matches
        // nothing and stays in one row.
        if (l > 0 && k > 0 && montant == l + k) loyer = l, charges = k;
        else if (l > 0 && montant == l) loyer = l;
        else if (k > 0 && montant == k) charges = k;
    }
    const QString kind = t.typeLabel() + QStringLiteral(" - ") + bien;
    if (loyer <= 0 && charges <= 0) return {IfpLigne{kind, montant}};
    // The rows add up to the amount billed: a stored split above it is cut, the rent first.
    loyer = std::clamp<qint64>(loyer, 0, std::max<qint64>(montant, 0));
    // With 100000 billed and 90000 + 20000 stored, the rent stays at 90000 and the charges drop to
    // 10000. The inner max keeps the upper bound from going below 0, since std::clamp requires
    // bounds in order.
    charges = std::clamp<qint64>(charges, 0, std::max<qint64>(montant - loyer, 0));
    // The cut can bring both parts to 0, for instance when the amount is 0; a single row then
    // still shows it.
    if (loyer <= 0 && charges <= 0) return {IfpLigne{kind, montant}};
    std::vector<IfpLigne> out;
    if (loyer > 0) out.push_back({QStringLiteral("Loyer mensuel - ") + bien, loyer});
    if (charges > 0) out.push_back({QStringLiteral("Charges mensuelles - ") + bien, charges});
    // What the split leaves uncovered gets its own row: 120000 billed with 90000 + 20000 stored
    // adds a row of 10000.
    if (loyer + charges < montant) out.push_back({kind, montant - loyer - charges});
    return out;
}

// Joins the tenant's place and the building in capitals, as in "Ville, IMMEUBLE". The town
// replaces the tenant's address when both are filled in, and the property's own name stands in for
// a building without one.
QString ifpAdresseFacturation(const ContratLocation& c, const TransactionImmobiliere& t) {
    QStringList parts;
    QString place = ifpText(t.locataire, ActeurImmobilierKeys::adresse).trimmed();
    const QString ville = ifpText(t.locataire, kIfpVille).trimmed();
    if (!ville.isEmpty()) place = ville;
    if (!place.isEmpty()) parts << place;
    // One map serves for both names: a transaction's property that is not empty is used whole,
    // even if it lacks a name, whereas ifpLignes falls back to the lease name by name.
    const docdb::Map& bien = t.bien.isEmpty() ? c.bien : t.bien;
    const QString building = ifpText(ifpMap(bien, BienImmobilierKeys::immeuble), BienImmobilierKeys::nom).trimmed();
    const QString name = ifpText(bien, BienImmobilierKeys::nom).trimmed();
    if (!building.isEmpty()) parts << building.toUpper();
    else if (!name.isEmpty()) parts << name.toUpper();
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

// The shop's own footer text replaces the contact line entirely; the two are not combined.
QString ifpFooter(const Boutique& shop) {
    const QString own = ifpTrimmed(shop.piedFacture);
    if (!own.isEmpty()) return own;
    QStringList parts;
    const std::pair<const char*, QString> entries[] = {{"TEL : ", ifpTrimmed(shop.telephone)},
                                                       {"E-mail : ", ifpTrimmed(shop.email)},
                                                       {"Banque : ", ifpTrimmed(shop.banque)},
                                                       {"RIB : ", ifpTrimmed(shop.rib)}};
    // Empty entries are left out together with their label, so a shop with only a telephone and a
    // RIB prints "TEL : ... ; RIB : ..." without a gap.
    for (const auto& [label, value] : entries)
        if (!value.isEmpty()) parts << QString::fromUtf8(label) + value;
    return parts.join(QStringLiteral(" ; "));
}

IfpVars ifpVariables(const Boutique& shop, const ContratLocation& c, qint64 montant, const std::optional<QString>& numero,
                     const std::optional<QString>& label, const TransactionImmobiliere& t, const QDateTime& now,
                     const QString& language) {
    IfpVars v;
    v.devise = shop.devise;
    v.montant = montant;
    v.paid = t.statut == StatutTransaction::paye;
    // The status alone decides, and there is no partial payment here: for 150000, a paid invoice
    // shows 150000 settled and 0 due, another the reverse.
    v.regle = v.paid ? montant : 0;
    v.reste = v.paid ? 0 : montant;
    // A paid invoice bears its payment day; an unpaid one, or a paid one without a valid payment
    // date, bears the day it is generated.
    v.date = ifpDay(v.paid && t.datePaiement && t.datePaiement->isValid() ? *t.datePaiement : now);
    // The number passed in comes first, then the order number kept on the transaction, then the
    // transaction's reference; an empty text counts as missing.
    if (numero && !numero->isEmpty()) v.numero = *numero;
    else if (t.numeroCommande && !t.numeroCommande->isEmpty()) v.numero = *t.numeroCommande;
    else v.numero = t.reference;
    // Must come after v.date is set, since the period falls back on it.
    v.periode = ifpPeriode(t, label, v.date);
    v.words = InvoiceRules::amountInWords(montant, v.devise, language);
    const QString enterprise = ifpText(shop.entreprise, EntrepriseKeys::entreprise).trimmed();
    v.companyName = enterprise.isEmpty() ? shop.nom : enterprise;
    // A trimmed text that is not empty proves the optional is set, so it can be dereferenced; the
    // address itself is printed untrimmed.
    v.companyAddress = !ifpTrimmed(shop.adresse).isEmpty() ? *shop.adresse : ifpText(shop.entreprise, EntrepriseKeys::adresse);
    v.signatoryName = ifpTrimmed(shop.nomGerant);
    v.signatoryTitle = BoutiqueSignataire::titreImprime(shop, QStringLiteral("Le Gérant"));
    // The trim removes the joining space when one of the two names is missing; with neither, the
    // text is empty and ifpTopBlock prints "-".
    v.tenantName = (ifpText(t.locataire, ActeurImmobilierKeys::prenom) + QLatin1Char(' ') + ifpText(t.locataire, ActeurImmobilierKeys::nom))
                       .trimmed()
                       .toUpper();
    v.tenantPhone = ifpText(t.locataire, ActeurImmobilierKeys::telephone).trimmed();
    v.billingAddress = ifpAdresseFacturation(c, t);
    v.footer = ifpFooter(shop);
    v.lignes = ifpLignes(c, montant, t);
    return v;
}

pdf::BlockPtr ifpMetaRow(const QString& label, const QString& value) {
    return pdf::row({{pdf::text(label, ifpStyle(9.5, true))}, {pdf::text(value, ifpStyle(9.5, true), pdf::Align::Right), 1}}, pdf::VAlign::Top, 6);
}

pdf::BlockPtr ifpTotalRow(const QString& label, const QString& value, double size = 10, bool bold = false) {
    return pdf::row({{pdf::text(label, ifpStyle(size, bold))}, {pdf::text(value, ifpStyle(size, bold), pdf::Align::Right), 1}},
                    pdf::VAlign::Top, 8);
}

pdf::BlockPtr ifpTopBlock(const IfpVars& v, const ContratPdfAssets& assets) {
    std::vector<pdf::BlockPtr> left;
    // Without a logo, a space of the same 72 points stands in, so the title keeps its place.
    left.push_back(pdf::row({{assets.logo ? pdf::image(*assets.logo, 72, 72) : pdf::space(72), 0, 72}, {pdf::flexSpace(), 1}}));
    left.push_back(pdf::space(10));
    // The longer title is set smaller, 28 against 34, to suit the width of the left column.
    left.push_back(pdf::text(v.paid ? QStringLiteral("FACTURE") : QStringLiteral("FACTURE À PAYER"),
                             ifpStyle(v.paid ? 34 : 28, true).withSpacing(0.5)));
    left.push_back(pdf::space(14));
    left.push_back(pdf::text(v.companyName, ifpStyle(13, true)));
    if (!v.signatoryName.isEmpty()) left.push_back(pdf::text(v.signatoryName, ifpStyle(10)));
    if (!v.companyAddress.trimmed().isEmpty()) left.push_back(pdf::text(v.companyAddress, ifpStyle(10)));

    // The name line is there even without a name, while the telephone line is added only when
    // there is one.
    std::vector<pdf::BlockPtr> billing{
        pdf::box(pdf::text(QStringLiteral("Adresse de facturation"), ifpStyle(10, true)), pdf::BoxStyle{.fill = kIfpBand, .padding = 5}),
        pdf::space(6), pdf::text(v.tenantName.isEmpty() ? QStringLiteral("-") : v.tenantName, ifpStyle(10, true))};
    if (!v.tenantPhone.isEmpty()) billing.push_back(pdf::text(QStringLiteral("Tel: ") + v.tenantPhone, ifpStyle(9.5)));
    billing.push_back(pdf::text(v.billingAddress, ifpStyle(9.5)));
    const pdf::BlockPtr right = pdf::column(
        {pdf::box(pdf::column({ifpMetaRow(QStringLiteral("N° de facture :"), v.numero), pdf::space(8),
                               ifpMetaRow(QStringLiteral("Date facture :"), v.date)}),
                  pdf::BoxStyle{.fill = kIfpMetaFill, .radius = 6, .padding = 8}),
         pdf::space(28), pdf::column(std::move(billing))});
    return pdf::row({{pdf::column(std::move(left)), 1}, {right, 0, 210}}, pdf::VAlign::Top, 16);
}

pdf::BlockPtr ifpTable(const IfpVars& v) {
    std::vector<QStringList> rows;
    // Three cells in the order of the column headings below; the period belongs to the invoice, so
    // each row repeats it.
    for (const IfpLigne& l : v.lignes) rows.push_back({l.designation, v.periode, ifpAmount(l.montant, v.devise)});
    pdf::TableStyle style;
    style.header = ifpStyle(9.5, true);
    style.cell = ifpStyle(10);
    style.headerFill = kIfpBand;
    style.padding = 6;
    return pdf::table({{3.2, pdf::Align::Left}, {2.2, pdf::Align::Left}, {2.0, pdf::Align::Right}},
                      {QStringLiteral("DESIGNATION"), QStringLiteral("PERIODE"), QStringLiteral("MONTANT")}, std::move(rows), style);
}

// With a tax of 0, the totals before and after tax are the same figure. The settled and due lines
// take regle and reste, which ifpVariables has already made complementary.
pdf::BlockPtr ifpTotals(const IfpVars& v) {
    const QString currency = QStringLiteral(" ") + v.devise;
    const pdf::BlockPtr totals =
        pdf::column({ifpTotalRow(QStringLiteral("Total HT :"), ifpAmount(v.montant, v.devise)), pdf::space(4),
                     // No value-added tax is ever charged on a rent.
                     ifpTotalRow(QStringLiteral("TVA :"), ifpAmount(0, v.devise)), pdf::space(4),
                     ifpTotalRow(QStringLiteral("Total TTC :"), ifpAmount(v.montant, v.devise) + currency), pdf::space(4),
                     ifpTotalRow(QStringLiteral("Total RÉGLÉ :"), ifpAmount(v.regle, v.devise) + currency), pdf::space(4),
                     ifpTotalRow(QStringLiteral("Net à PAYER :"), ifpAmount(v.reste, v.devise) + currency, 11.5, true)});
    // The flexible space takes the rest of the width and pushes the totals to the right edge.
    return pdf::row({{pdf::flexSpace(), 1}, {totals, 0, 240}});
}

pdf::BlockPtr ifpWordsAndSignature(const IfpVars& v, const ContratPdfAssets& assets) {
    const pdf::BlockPtr words = pdf::richText(
        {{QStringLiteral("Arrêté la présente facture à la somme de : "), ifpStyle(10)}, {v.words, ifpStyle(10, true)}},
        ifpStyle(10), 1.3);
    std::vector<pdf::BlockPtr> signature{pdf::text(v.signatoryTitle, ifpStyle(11, true), pdf::Align::Center)};
    if (!v.signatoryName.isEmpty()) signature.push_back(pdf::text(v.signatoryName, ifpStyle(9, false, kIfpSecondary), pdf::Align::Center));
    signature.push_back(pdf::space(8));
    // Without a signature image, a block of fixed height keeps room for a signature or stamp added
    // by hand.
    if (assets.signature) signature.push_back(pdf::image(*assets.signature, 120, 80));
    else
        signature.push_back(pdf::fixedHeight(
            pdf::text(QStringLiteral("Signature / Cachet"), ifpStyle(8, false, kIfpSecondary), pdf::Align::Center), 70));
    return pdf::row({{words, 1}, {pdf::column(std::move(signature), pdf::Align::Center), 0, 180}}, pdf::VAlign::Top, 20);
}

// The order of the calls is the order on the page. Totals, signature and foot are each wrapped in
// together so that a page break does not cut through them.
pdf::Document ifpDocument(const IfpVars& v, const ContratPdfAssets& assets) {
    pdf::PageFormat format = pdf::PageFormat::a4();
    format.margins = QMarginsF(40, 36, 40, 36);
    pdf::Document doc(format);
    doc.setTitle(QStringLiteral("Facture ") + v.numero);
    doc.add(ifpTopBlock(v, assets));
    doc.add(pdf::space(28));
    doc.add(ifpTable(v));
    doc.add(pdf::rule(0.8, kIfpRule));
    doc.add(pdf::space(22));
    doc.add(pdf::together(ifpTotals(v)));
    doc.add(pdf::space(28));
    doc.add(pdf::together(ifpWordsAndSignature(v, assets)));
    // The invoice holds a few rows: it is one page, whose foot the footer takes.
    doc.add(pdf::flexSpace());
    // The heavy rule is drawn even when the footer text is empty.
    std::vector<pdf::BlockPtr> foot{pdf::space(12), pdf::rule(2.2, Qt::black), pdf::space(8)};
    if (!v.footer.isEmpty()) foot.push_back(pdf::text(v.footer, ifpStyle(7.5, false, kIfpSecondary), pdf::Align::Center));
    doc.add(pdf::together(pdf::column(std::move(foot))));
    return doc;
}

// The shop's latest document, so that a changed signatory, footer or stamp prints; the passed
// shop when it cannot be read.
QCoro::Task<Boutique> ifpReloadBoutique(ImmoSources s, Boutique shop) {
    // The wait stays inside the try because a failed read throws there. An exception ends in the
    // fallback below, as does a document that is absent or empty, so an empty one does not wipe
    // out the shop's details.
    try {
        if (shop.id.isEmpty()) co_return shop;
        auto reading = getDocOfflineSafe(s.guard, Boutique::find(s.db, shop.id));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (snap.exists() && !snap.data().isEmpty()) co_return Boutique::fromJson(shop.id, snap.data());
    } catch (const std::exception&) {
    }
    co_return shop;
}

// Gives the print callback the task it must return. The bytes are taken by value so that the
// coroutine keeps its own copy while it runs.
QCoro::Task<QByteArray> ifpBytesAsTheyAre(QByteArray bytes) { co_return bytes; }

}  // namespace

QCoro::Task<QByteArray> ImmobilierFacturePdfService::generatePdf(Boutique boutique, ContratLocation contrat, qint64 montant,
                                                                 std::optional<QString> numero, std::optional<QString> periodeLabel,
                                                                 TransactionImmobiliere transaction) const {
    (void)pdf::PdfFontTheme::load();
    // The passed shop is given away here; from now on only the reloaded one is used, for the
    // images as for the texts.
    auto reloading = ifpReloadBoutique(s_, std::move(boutique));
    const Boutique shop = co_await reloading;
    auto loading = ContratPdfHeader::loadAssets(s_.db, s_.guard, shop);
    const ContratPdfAssets assets = co_await loading;
    // Only the English locale gives English words; any other setting gives French.
    const QString language =
        PdfInvoiceApi::getLocalLangue(store_) == AppTranslations::englishLocale ? QStringLiteral("en") : QStringLiteral("fr");
    const IfpVars vars = ifpVariables(shop, contrat, montant, numero, periodeLabel, transaction, s_.clock.now(), language);
    co_return ifpDocument(vars, assets).render();
}

QCoro::Task<void> ImmobilierFacturePdfService::printPdf(QByteArray bytes, QString name) {
    // The page format offered by the dialog is ignored: the document is already rendered, so the
    // same bytes are returned whatever the format asked for.
    auto printing = DorvikPrinting::layoutPdf([bytes](pdf::PageFormat) { return ifpBytesAsTheyAre(bytes); }, std::nullopt, name);
    co_await printing;
}

QString ImmobilierFacturePdfService::fileName(const QString& numero) { return QStringLiteral("Facture_") + numero + QStringLiteral(".pdf"); }
