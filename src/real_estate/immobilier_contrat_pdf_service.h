#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// A lease as an A4 PDF in French under Guinean law, ready to be printed and signed. Reads
// nothing but the shop's header images; writes nothing. The service must outlive the tasks it
// starts.
class ImmobilierContratPdfService {
public:
    explicit ImmobilierContratPdfService(ImmoSources sources) : s_(sources) {}

    // Signed today, by the clock of the sources. Fails when the fonts cannot be loaded.
    QCoro::Task<QByteArray> generatePdf(Boutique boutique, ContratLocation contrat) const;
    // Through the platform's share sheet, the bytes as they are, under fileName.
    QCoro::Task<void> shareOrPrint(QString fileName, QByteArray bytes) const;
    // The lease's reference + ".pdf".
    static QString fileName(const ContratLocation& contrat);

private:
    ImmoSources s_;
};
