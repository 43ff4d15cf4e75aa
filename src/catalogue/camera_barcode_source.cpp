/*
 * Reduces a decoder report to a single pick and feeds it to the stabiliser, which decides when the
 * text counts as read.
 */
#include "catalogue/camera_barcode_source.h"

#include "foundation/app_translations.h"

bool isTwoDimensionalFormat(const QString& format) {
    static const QStringList kTwoD = {QStringLiteral("QRCode"), QStringLiteral("MicroQRCode"),
                                      QStringLiteral("DataMatrix"), QStringLiteral("PDF417"),
                                      QStringLiteral("Aztec")};
    return kTwoD.contains(format, Qt::CaseInsensitive);
}

BarcodeCandidate toCandidate(const DetectedBarcode& d) {
    // The second value is the area of the code in the frame: 200 by 50 gives 10000.
    return {d.text, d.size.width() * d.size.height(), isTwoDimensionalFormat(d.format)};
}

void CameraScanHandler::handle(const std::vector<DetectedBarcode>& codes) {
    if (handled_) return;
    std::vector<BarcodeCandidate> candidates;
    candidates.reserve(codes.size());
    for (const DetectedBarcode& d : codes) candidates.push_back(toCandidate(d));
    // A report without codes is pushed too, so the stabiliser also sees the gaps between reads.
    const std::optional<QString> confirmed = stabilizer_.push(BarcodeIntegrity::choose(candidates));
    if (!confirmed) return;
    // Set before the callback runs, so a report arriving from inside it is already ignored.
    handled_ = true;
    message_ = confirmed;
    if (onCode_) onCode_(*confirmed);
}

ScannerLabels ScannerLabels::defaults() {
    return {AppTranslations::tr(QStringLiteral("cancel")), AppTranslations::tr(QStringLiteral("flash_on")),
            AppTranslations::tr(QStringLiteral("flash_off"))};
}
