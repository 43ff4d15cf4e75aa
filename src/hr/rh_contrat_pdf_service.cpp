#include "hr/rh_contrat_pdf_service.h"

#include "pdf/pdf_printing.h"

#include <stdexcept>

QCoro::Task<QByteArray> RhContratPdfService::generatePdf(Boutique, ContratEmployer, std::optional<Employer>) const {
    throw std::runtime_error("contract_pdf_unavailable");
    co_return QByteArray();
}

QCoro::Task<void> RhContratPdfService::printOrShare(QByteArray bytes, QString fileName) const {
    auto shared = DorvikPrinting::sharePdf(bytes, fileName);
    co_await shared;
}
