/*
 * Builds the layout blocks for the top and foot of a contract page. loadAssets comes first and
 * waits on storage: it turns the shop's pictures into bounded PNG bytes, which can then be handed
 * to header and signatureBlock. Those two lay out without waiting, from the bytes and texts they
 * are given. Optional shop texts go through a blank check, so a field of spaces counts as missing
 * and takes its fallback or loses its line. A missing picture leaves blank space instead of
 * closing the gap.
 */
#include "documents/contrat_pdf_header.h"

#include "documents/contrat_pdf_text.h"
#include "foundation/app_translations.h"
#include "foundation/picture_preparation.h"
#include "pdf/pdf_image_bytes.h"
#include "reports/table_report.h"
#include "session/auth_form_rules.h"
#include "session/entreprise_keys.h"

namespace ContratPdfHeader {
namespace {

// Blankness decides only whether there is a text; the text itself comes back untrimmed, so " Dakar
// " keeps its spaces while "  " gives none.
std::optional<QString> cphNonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text;
}

// A stored value that is not a string counts as missing. An empty string still passes, so callers
// test for it themselves.
std::optional<QString> cphEnterpriseText(const Boutique& shop, const QString& key) {
    const docdb::Value v = shop.entreprise.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

}  // namespace

std::optional<QByteArray> sanitize(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    return PicturePreparation::boundedPng(bytes, kMaxSide);
}

QCoro::Task<ContratPdfAssets> loadAssets(docdb::Database db, WriteGuardService& guard, Boutique shop) {
    using TableReport::BoutiqueImage;
    const PdfImageBytes::ImageValue signature =
        shop.signature ? PdfImageBytes::ImageValue(docdb::Value(*shop.signature)) : PdfImageBytes::ImageValue();
    // The order here fixes the order of the result: found.at(0) below is the logo and found.at(1)
    // the signature. The list must be built before shop is moved away, since it reads shop.logo.
    std::vector<BoutiqueImage> wanted{BoutiqueImage{shop.logo, BoutiqueKeys::logo}, BoutiqueImage{signature, BoutiqueKeys::signature}};
    auto loading = TableReport::loadBoutiqueImages(std::move(db), guard, std::move(shop), std::move(wanted),
                                                   TableReport::BoutiqueImageReading{nullptr, sanitize});
    const std::vector<std::optional<QByteArray>> found = co_await loading;
    ContratPdfAssets assets{found.at(0), found.at(1)};
    // Only the logo has a substitute. It goes through sanitize too, so the same size limit holds
    // for it, and header copes with a logo that is still missing.
    if (!assets.logo) assets.logo = sanitize(PdfImageBytes::fallbackLogo());
    co_return assets;
}

pdf::BlockPtr header(const Boutique& shop, const std::optional<QByteArray>& logo) {
    using ContratPdfText::body;
    using ContratPdfText::bold;
    const std::optional<QString> company = cphNonBlank(cphEnterpriseText(shop, EntrepriseKeys::entreprise));
    std::vector<pdf::BlockPtr> lines{pdf::text(company.value_or(shop.nom), bold(13), pdf::Align::Right)};
    std::optional<QString> address = cphNonBlank(shop.adresse);
    if (!address) {
        const std::optional<QString> own = cphEnterpriseText(shop, EntrepriseKeys::adresse);
        if (own && !own->isEmpty()) address = own;
    }
    std::optional<QString> email = cphNonBlank(shop.email);
    // A shop registered earlier holds its owner's sign-in address, which nobody can write to.
    if (email && AuthFormRules::isSignInAddress(*email)) email.reset();
    // Array order is print order, and an entry without a value takes no line: with just a phone
    // and a rib, two lines follow the name.
    const std::pair<const char*, std::optional<QString>> entries[] = {{"address", address},
                                                                      {"phone", cphNonBlank(shop.telephone)},
                                                                      {"email", email},
                                                                      {"bank", cphNonBlank(shop.banque)},
                                                                      {"rib", cphNonBlank(shop.rib)}};
    for (const auto& [key, value] : entries)
        if (value) lines.push_back(pdf::text(AppTranslations::tr(trKey(key)) + QStringLiteral(" : ") + *value, body(9), pdf::Align::Right));
    const pdf::BlockPtr picture = logo ? pdf::image(*logo, kLogoSide, kLogoSide) : pdf::space(kLogoSide);
    return pdf::column({pdf::row({{picture, 0, kLogoSide}, {pdf::column(std::move(lines), pdf::Align::Right), 1}}, pdf::VAlign::Top, 12),
                        pdf::space(8), pdf::rule(0.8), pdf::space(10)});
}

pdf::BlockPtr signatureImage(const QByteArray& bytes) { return pdf::column({pdf::space(4), pdf::image(bytes, 110, 60)}); }

pdf::BlockPtr signatureBlock(const QString& label, const QString& name, const std::optional<QString>& title,
                             const std::optional<QByteArray>& image) {
    using ContratPdfText::body;
    using ContratPdfText::bold;
    std::vector<pdf::BlockPtr> parts{pdf::text(label, bold(9.5))};
    if (title && !title->trimmed().isEmpty()) {
        parts.push_back(pdf::space(2));
        parts.push_back(pdf::text(title->trimmed(), bold(9)));
    }
    parts.push_back(pdf::space(4));
    parts.push_back(pdf::text(QStringLiteral("« Lu et approuvé »"), body(9)));
    // A picture takes up to 4 + 60 = 64 points of height and the blank 36, so a signed and an
    // unsigned block need not be equally tall.
    parts.push_back(image ? signatureImage(*image) : pdf::space(36));
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("—") : name.trimmed();
    parts.push_back(pdf::text(shown, bold(9)));
    return pdf::row({{pdf::column(std::move(parts)), 0, kSignatureBlockWidth}});
}

}  // namespace ContratPdfHeader
