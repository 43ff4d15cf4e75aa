/*
 * Turns one month's payslips, and the active employees who have none, into rows, then lays those
 * rows out as a PDF with summary boxes, a table and a total row. Printing follows a fixed order:
 * company check, wait dialog, the payslip read, the employee read, layout, hand-over to the file
 * API. The database is read while the rows are built, so the layout needs only the rows, the shop,
 * the clock and the current language. Counts and totals are summed from the same rows the table
 * shows, which keeps the two in agreement.
 */
#include "hr/rh_etat_salaires_pdf_service.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/bulletin.h"
#include "hr/bulletin_service.h"
#include "hr/employer_keys.h"
#include "hr/employer_service.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_fonts.h"
#include "session/api_service.h"
#include "session/boutique.h"
#include "session/entreprise_keys.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {
// Printed where a row has no position, or where an employee without a payslip has no name.
const QString kEtatDash = QString(QChar(0x2014));
const QColor kEtatGrey(0x75, 0x75, 0x75);

// A missing or non-numeric amount counts as 0, so one badly typed salary does not stop the whole
// state from being built.
double etatAmountOf(const docdb::Value& v) { return v.isNumber() ? v.toDouble() : 0; }

// Stays optional so that each caller picks its own fallback: a dash for a name, nothing for a
// position, the shop's name for the company.
std::optional<QString> etatTextOf(const docdb::Value& v) { return records::textForm(v); }

// Styles built here use the Noto face, which is why buildPdf loads the fonts before it lays
// anything out.
pdf::TextStyle etatStyle(double size, bool bold = false, QColor color = Qt::black) {
    return pdf::TextStyle{pdf::Face::Noto, size, bold, color};
}

// The one colour goes to both the value and the box style, while the label stays grey.
pdf::BlockPtr etatSummaryBox(const QString& label, const QString& value, const QColor& colour) {
    return pdf::box(pdf::column({pdf::text(label, etatStyle(7, false, kEtatGrey)), pdf::space(3),
                                 pdf::text(value, etatStyle(9, true, colour))}),
                    pdf::BoxStyle{colour, 0.8, Qt::transparent, 4, 6});
}
}  // namespace

// The period comes before the year here, the reverse of the other methods. It is used as given, so
// "3" and "03" make different names.
QString RhEtatSalairesPdfService::fileName(const QString& periode, int annee) {
    return QStringLiteral("etat_salaires_") + periode + QLatin1Char('_') + QString::number(annee);
}

// The shop and the period are taken by value because the coroutine still needs them after it
// suspends. The feedback is a reference, so the caller must keep it alive until the task ends.
QCoro::Task<void> RhEtatSalairesPdfService::printOrShare(int annee, Boutique boutique, QString periode, ApiFeedback& feedback,
                                                         bool share) const {
    // A missing id and an empty one both end up as empty text, so the single check below covers
    // the two.
    const QString entrepriseId = records::textForm(boutique.entreprise.value(QStringLiteral("id"))).value_or(QString());
    if (entrepriseId.isEmpty())
        throw dorvik::Error(dorvik::Code::FailedPrecondition, QStringLiteral("rh_no_entreprise_warning"),
                            tr(QStringLiteral("rh_no_entreprise_warning")));
    // Lives in the coroutine's frame, so it spans every await below and is destroyed on a normal
    // return as well as on an exception.
    ScopedWait wait(feedback);
    auto rows = buildLignes(annee, boutique.id, entrepriseId, periode);
    const std::vector<EtatSalaireLigne> lignes = co_await rows;
    pdf::Document document = buildPdf(annee, boutique, lignes, periode);
    auto out = FileHandleApi::printDocument(fileName(periode, annee), std::move(document), share);
    // Awaited rather than left running, so the wait object above lives until the hand-over has
    // finished.
    co_await out;
}

// The payslips are read first because the employee ids they carry decide which active employees
// still need a row of their own.
QCoro::Task<std::vector<EtatSalaireLigne>> RhEtatSalairesPdfService::buildLignes(int annee, QString boutiqueId,
                                                                                 QString entrepriseId, QString periode) const {
    auto payslipsRead =
        getQueryOfflineSafe(s_.guard, BulletinService(s_).paginateByEntreprise(entrepriseId, annee, std::nullopt, periode));
    const docdb::QuerySnapshot payslips = co_await payslipsRead;
    const int year = s_.clock.now().date().year();
    std::vector<EtatSalaireLigne> out;
    QSet<QString> withPayslip;
    for (const docdb::DocumentSnapshot& d : payslips.docs()) {
        const Bulletin b = Bulletin::fromJson(d.id(), d.data(), year);
        // Someone with two payslips in the month gets two rows but one entry in this set. An
        // employee who is no longer active still appears through the payslip.
        withPayslip.insert(b.employe.id);
        out.push_back({b.employe.nom, b.employe.poste, b.totalBrut, b.totalRetenues, b.totalNet, b.statut, true});
    }

    // A named local, because the fetch it starts is awaited further down and the service has to
    // live until then.
    EmployerService employees(s_);
    auto activeRead = boutiqueId.isEmpty() ? employees.fetchByEntrepriseScope(entrepriseId, EmployerStatus::actif)
                                           : employees.fetchByBoutique(boutiqueId, EmployerStatus::actif);
    const std::vector<docdb::DocumentSnapshot> active = co_await activeRead;
    for (const docdb::DocumentSnapshot& d : active) {
        // Matches the employee document's id against the id embedded in the payslip; the two must
        // be the same for the employee to be listed once.
        if (withPayslip.contains(d.id())) continue;
        const docdb::Map data = d.data();
        docdb::Value salary = data.value(EmployerKeys::salaireBase);
        // The second key is tried only when the first gives null. A stored 0 stays 0 even if
        // "salaire" holds 900, and a salary stored as text also counts as 0.
        if (salary.isNull()) salary = data.value(QStringLiteral("salaire"));
        const double base = etatAmountOf(salary);
        // Without a payslip no deductions are known, so the base salary serves as both gross and
        // net. A base of 1200 adds 1200 to each of those totals and 0 to the deductions.
        out.push_back({etatTextOf(data.value(EmployerKeys::nom)).value_or(kEtatDash), etatTextOf(data.value(EmployerKeys::poste)),
                       base, 0, base, EtatSalaireLigne::nonGenere, false});
    }
    // By character codes, as the names are stored.
    std::stable_sort(out.begin(), out.end(), [](const EtatSalaireLigne& a, const EtatSalaireLigne& b) { return a.nom < b.nom; });
    co_return out;
}

// The year and period given here only form the heading; they do not filter the rows, so they must
// be the ones the rows were built for.
pdf::Document RhEtatSalairesPdfService::buildPdf(int annee, const Boutique& boutique, const std::vector<EtatSalaireLigne>& lignes,
                                                 const QString& periode) const {
    using pdf::Align;
    (void)pdf::PdfFontTheme::load();
    bool numeric = false;
    int month = periode.trimmed().toInt(&numeric);
    // Keeps the date below valid: "03" gives 3, while "13" or "abc" gives 1, and the heading then
    // names January.
    if (!numeric || month < 1 || month > 12) month = 1;
    // Keeps the language part alone, so "fr_FR" becomes "fr"; an empty locale falls back to
    // French.
    const QString language = AppTranslations::locale().section(QLatin1Char('_'), 0, 0);
    const QLocale locale(language.isEmpty() ? QStringLiteral("fr") : language);
    const QString periodLabel = locale.toString(QDate(annee, month, 1), QStringLiteral("MMMM yyyy"));

    // Rows without a payslip count too. A payslip of 1000 gross, 200 deductions and 800 net plus
    // an employee with a base of 500 gives 1500, 200 and 1300, with one payslip generated and one
    // pending.
    double brut = 0, retenues = 0, net = 0;
    int generes = 0;
    for (const EtatSalaireLigne& l : lignes) {
        brut += l.brut;
        retenues += l.retenues;
        net += l.net;
        if (l.genere) ++generes;
    }
    const int pending = int(lignes.size()) - generes;
    const QString devise = boutique.devise;
    const auto fmt = [&devise](double amount) { return Money::moneyFormat(docdb::Value(amount), devise); };
    const auto statutLabel = [](const QString& statut) {
        if (statut == QStringLiteral("valide")) return tr(QStringLiteral("validated"));
        if (statut == QStringLiteral("brouillon")) return tr(QStringLiteral("draft"));
        if (statut == EtatSalaireLigne::nonGenere) return tr(QStringLiteral("payslip_not_generated"));
        // A status outside the three above is printed as stored, so it stays visible in the table.
        return statut;
    };
    const QString companyName = etatTextOf(boutique.entreprise.value(EntrepriseKeys::nom)).value_or(boutique.nom);
    const QString printedAt = s_.clock.now().toString(QStringLiteral("dd/MM/yyyy HH:mm"));

    // The margins leave 777.89 by 539.28 points of the page for the content.
    pdf::Document doc(pdf::PageFormat{QSizeF(841.89, 595.28), QMarginsF(32, 28, 32, 28), false});
    doc.setTitle(tr(QStringLiteral("payroll_state_title")) + QLatin1Char(' ') + periodLabel);
    pdf::PageNumbers foot;
    foot.style = etatStyle(7, false, kEtatGrey);
    foot.spaceAbove = 10;
    // The number placeholders are appended after translation, so a translated word cannot drop
    // them.
    foot.format = tr(QStringLiteral("page")) + QStringLiteral(" %1/%2");
    foot.companion = tr(QStringLiteral("payslip_confidentiality"));
    doc.setPageNumbers(foot);

    std::vector<pdf::BlockPtr> left{pdf::text(tr(QStringLiteral("payroll_state_title")).toUpper(), etatStyle(16, true)),
                                    pdf::text(companyName, etatStyle(11, true))};
    const QString adresse = boutique.adresse.value_or(QString());
    // No address and an empty address both leave the line out instead of printing a blank one.
    if (!adresse.isEmpty()) left.push_back(pdf::text(adresse, etatStyle(9, false, kEtatGrey)));
    const pdf::BlockPtr right = pdf::column({pdf::text(periodLabel, etatStyle(12, true), Align::Right),
                                             pdf::text(tr(QStringLiteral("generated_on")) + QLatin1Char(' ') + printedAt,
                                                       etatStyle(8, false, kEtatGrey), Align::Right)},
                                            Align::Right);
    doc.add(pdf::row({{pdf::column(std::move(left)), 1}, {right}}, pdf::VAlign::Top, 16));
    doc.add(pdf::space(14));

    const std::vector<std::tuple<QString, QString, QColor>> summary{
        {tr(QStringLiteral("employees_kpi")), QString::number(lignes.size()), QColor(0x00, 0x96, 0x88)},
        {tr(QStringLiteral("payslips")), QString::number(generes), QColor(0x3F, 0x51, 0xB5)},
        {tr(QStringLiteral("payslip_not_generated")), QString::number(pending), QColor(0xFF, 0x98, 0x00)},
        {tr(QStringLiteral("gross_salary")), fmt(brut), QColor(0x60, 0x7D, 0x8B)},
        {tr(QStringLiteral("total_deductions")), fmt(retenues), QColor(0xEF, 0x53, 0x50)},
        {tr(QStringLiteral("net")), fmt(net), QColor(0x1B, 0x5E, 0x20)}};
    std::vector<pdf::RowItem> boxes;
    // The same weight for each box, so no figure is favoured over another.
    for (const auto& [label, value, colour] : summary) boxes.push_back({etatSummaryBox(label, value, colour), 1});
    doc.add(pdf::row(std::move(boxes), pdf::VAlign::Top, 8));
    doc.add(pdf::space(16));

    // With no rows the summary above still shows its zeros, and this sentence takes the place of
    // the table and its total row.
    if (lignes.empty()) {
        doc.add(pdf::text(tr(QStringLiteral("no_payslip_period")), etatStyle(11), Align::Center));
        return doc;
    }
    std::vector<QStringList> rows;
    rows.reserve(lignes.size() + 1);
    for (size_t i = 0; i < lignes.size(); ++i) {
        const EtatSalaireLigne& l = lignes[i];
        // The seven cells follow the order of the headings passed to the table below; moving one
        // means moving its heading, its column width and the bold column numbers too.
        rows.push_back({QString::number(i + 1), l.nom, l.poste.value_or(kEtatDash), fmt(l.brut), fmt(l.retenues), fmt(l.net),
                        statutLabel(l.statut)});
    }
    // Taken before the total is added, so it is that row's index: with 12 rows numbered 0 to 11,
    // the total is row 12.
    const int totalRow = int(rows.size());
    rows.push_back({QString(), tr(QStringLiteral("total")), QString(), fmt(brut), fmt(retenues), fmt(net), QString()});
    pdf::TableStyle st;
    st.header = etatStyle(9, true, QColor(0x42, 0x42, 0x42));
    st.cell = etatStyle(8.5);
    st.headerFill = QColor(0xEE, 0xEE, 0xEE);
    st.padding = 5;
    st.gridColor = QColor(0xE0, 0xE0, 0xE0);
    st.gridWidth = 0.5;
    // A page of figures reads on its own: every page of the table starts with its headings.
    st.repeatHeader = true;
    st.stripeFill = QColor(0xFA, 0xFA, 0xFA);
    // Captures the index by value, so the function does not depend on this method's locals. Rows
    // other than the total get an invalid colour, meaning no fill of their own.
    st.rowFill = [totalRow](int row) { return row == totalRow ? QColor(0xE8, 0xF5, 0xE9) : QColor(); };
    // Columns count from 0, so 1 is the employee's name and 5 the net pay.
    st.cellBold = [totalRow](int row, int column) { return row == totalRow || column == 1 || column == 5; };
    doc.add(pdf::table({{0.5, Align::Left}, {2.4, Align::Left}, {1.8, Align::Left}, {1.3, Align::Right}, {1.3, Align::Right},
                        {1.3, Align::Right}, {1.2, Align::Center}},
                       {QStringLiteral("#"), tr(QStringLiteral("employee")), tr(QStringLiteral("position")),
                        tr(QStringLiteral("gross_salary")), tr(QStringLiteral("total_deductions")), tr(QStringLiteral("net")),
                        tr(QStringLiteral("status"))},
                       std::move(rows), st));
    // Explains the rows filled from the base salary, so it is printed only when there is at least
    // one.
    if (pending > 0) {
        doc.add(pdf::space(8));
        doc.add(pdf::text(tr(QStringLiteral("payroll_state_pending_hint")), etatStyle(8, false, kEtatGrey).withItalic()));
    }
    return doc;
}
