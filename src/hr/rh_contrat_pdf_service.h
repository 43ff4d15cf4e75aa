#pragma once

#include "hr/contrat_employer.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// An employment contract or amendment as an A4 PDF in French, ready to be printed and signed.
// Reads nothing but the shop's header assets; writes nothing. The service must outlive the tasks
// it starts.
class RhContratPdfService {
public:
    explicit RhContratPdfService(HrSources sources) : s_(sources) {}

    // The employee record when it can be read, else none: the contract's own copy stands in.
    QCoro::Task<QByteArray> generatePdf(Boutique boutique, ContratEmployer contrat, std::optional<Employer> employe) const;
    // Through the one print path, the bytes as they are, under fileName.
    QCoro::Task<void> printOrShare(QByteArray bytes, QString fileName) const;

private:
    HrSources s_;
};
