#pragma once

#include "hr/employer.h"
#include "pdf/pdf_layout.h"
#include "session/boutique.h"

#include <QString>

#include <vector>

// The A4 list of a shop's employees: its heading, then one table row per employee, the table
// flowing over as many pages as it needs with its header row on each.
namespace EmployesListPdf {

pdf::Document document(const Boutique& shop, const std::vector<Employer>& employes);
// "liste_employes_" + the shop's name + ".pdf", made a plain file name.
QString fileName(const Boutique& shop);
// The export's status text: "Actif", "Inactif", and the current language's leave and
// suspension labels.
QString statusText(EmployerStatus status);

}  // namespace EmployesListPdf
