#pragma once

#include "hr/etat_salaire_ligne.h"
#include "hr/hr_sources.h"
#include "pdf/pdf_layout.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class ApiFeedback;
class Boutique;

// The payroll state of one month: an A4 landscape PDF listing a company's payslips of the month
// and its active employees without one, with the totals and a summary. Writes nothing. The
// service must outlive the tasks it starts.
class RhEtatSalairesPdfService {
public:
    explicit RhEtatSalairesPdfService(HrSources sources) : s_(sources) {}

    // Fails with the text of "rh_no_entreprise_warning" for a shop without company, before the
    // wait dialog; then behind it builds the state and prints it, or shares it as
    // fileName(...) + ".pdf". The dialog closes on every way out; a failure passes on.
    QCoro::Task<void> printOrShare(int annee, Boutique boutique, QString periode, ApiFeedback& feedback, bool share = false) const;
    // Every payslip of the company's month, whatever its status or shop, and every active
    // employee (of the shop when given, else of the company) without one; by name.
    QCoro::Task<std::vector<EtatSalaireLigne>> buildLignes(int annee, QString boutiqueId, QString entrepriseId,
                                                           QString periode) const;
    // Needs the Noto fonts (loads them).
    pdf::Document buildPdf(int annee, const Boutique& boutique, const std::vector<EtatSalaireLigne>& lignes,
                           const QString& periode) const;

    // "etat_salaires_03_2026".
    static QString fileName(const QString& periode, int annee);

private:
    HrSources s_;
};
