#pragma once

#include "hr/bulletin.h"
#include "hr/bulletin_template_definition.h"
#include "hr/hr_sources.h"
#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class ApiFeedback;
namespace platform {
class HttpClient;
}

// A stored payslip as an A4 PDF in its company's layout, handed to the one PDF output. Nothing
// is written. The service must outlive the tasks it starts.
class PdfBulletinApi {
public:
    PdfBulletinApi(HrSources sources, platform::HttpClient& http) : s_(sources), http_(http) {}

    // In the layout given, else the one that applies to the payslip. Throws when the fonts cannot
    // be had.
    QCoro::Task<pdf::Document> buildDocument(Bulletin bulletin, std::optional<BulletinTemplateDefinition> layout = std::nullopt) const;
    // Behind the wait dialog: printed, or shared as fileName(bulletin) + ".pdf" with download.
    // The dialog closes on every way out; a failure passes on.
    QCoro::Task<void> generate(Bulletin bulletin, ApiFeedback& feedback, bool download = false,
                               std::optional<BulletinTemplateDefinition> layout = std::nullopt) const;
    // The logo of the shop copy, else of the shop's document as it is now; none when neither
    // gives an image (a failed read included).
    QCoro::Task<std::optional<QByteArray>> loadLogoBytes(Bulletin bulletin) const;

    // "bulletin_" + month + "_" + year + "_" + the employee's name, spaces kept.
    static QString fileName(const Bulletin& bulletin);

private:
    HrSources s_;
    platform::HttpClient& http_;
};
