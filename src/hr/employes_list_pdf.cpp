/*
 * Builds the printable employee list as a document in memory: a heading with the shop's name, then
 * a table filled from the employees in the order given. Sorting, reading and printing are left to
 * the caller.
 */
#include "hr/employes_list_pdf.h"

#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"

namespace EmployesListPdf {

namespace {
const QString kEmployesPdfUnset = QStringLiteral("Non défini");

// An absent value and an empty one both print the placeholder; a text of spaces alone is kept as
// it is.
QString employesPdfOr(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : kEmployesPdfUnset;
}
}  // namespace

QString statusText(EmployerStatus status) {
    switch (status) {
    case EmployerStatus::actif:
        return QStringLiteral("Actif");
    case EmployerStatus::inactif:
        return QStringLiteral("Inactif");
    // The two statuses above print in French whatever the language; the others follow the current
    // one.
    default:
        return AppTranslations::tr(EmployerStatuses::labelKey(status));
    }
}

pdf::Document document(const Boutique& shop, const std::vector<Employer>& employes) {
    using namespace pdf;
    Document doc;
    doc.add(text(QStringLiteral("Liste des Employés - ") + shop.nom, TextStyle{}.withSize(24).withBold()));
    doc.add(space(20));
    std::vector<QStringList> rows;
    rows.reserve(employes.size());
    for (const Employer& e : employes)
        rows.push_back({e.nom, employesPdfOr(e.poste), employesPdfOr(e.departement), statusText(e.status), employesPdfOr(e.telephone)});
    TableStyle style;
    style.header = TextStyle{}.withSize(10).withBold().withColor(Qt::white);
    style.cell = TextStyle{}.withSize(10);
    style.headerFill = QColor(0x4C, 0xAF, 0x50);
    style.gridColor = Qt::black;
    style.gridWidth = 0.5;
    style.repeatHeader = true;
    const QStringList head{QStringLiteral("Nom"), QStringLiteral("Poste"), QStringLiteral("Département"), QStringLiteral("Status"),
                           QStringLiteral("Contact")};
    // Five widths, five headings and five cells per row go together by position, so a new column
    // has to be added to all three.
    doc.add(table({{3}, {2}, {2}, {1.5}, {2.5}}, head, std::move(rows), style));
    return doc;
}

QString fileName(const Boutique& shop) {
    return DorvikPrinting::plainFileName(QStringLiteral("liste_employes_") + shop.nom + QStringLiteral(".pdf"));
}

}  // namespace EmployesListPdf
