#pragma once

#include "docdb/database.h"
#include "pdf/pdf_layout.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class WriteGuardService;

// The two images of one contract document, each a PNG of at most 600 pixels on its longer side.
struct ContratPdfAssets {
    std::optional<QByteArray> logo;       // the shop's, else the brand icon
    std::optional<QByteArray> signature;  // the shop's, else none
};

// What the A4 contracts share at their top and foot: the shop's images, its identity header and
// the signature blocks.
namespace ContratPdfHeader {

inline constexpr int kMaxSide = 600;
inline constexpr double kLogoSide = 60;
inline constexpr double kSignatureBlockWidth = 210;

// The shop's own logo and signature, else those of its stored document; the logo finally the
// brand icon. A web address is not fetched: it gives no image. Never fails.
QCoro::Task<ContratPdfAssets> loadAssets(docdb::Database db, WriteGuardService& guard, Boutique shop);
// PNG of the decoded picture, brought to kMaxSide on its longer side when it exceeds it; none
// for empty bytes or bytes that are no picture.
std::optional<QByteArray> sanitize(const QByteArray& bytes);

// The logo in 60 x 60 (an empty square without one) and, right-aligned, the company's name and
// the shop's address, phone, e-mail, bank and account, each only when it has one; then a rule.
pdf::BlockPtr header(const Boutique& shop, const std::optional<QByteArray>& logo);
// The picture within 110 x 60, whole and centred, 4 points below what comes before.
pdf::BlockPtr signatureImage(const QByteArray& bytes);
// 210 points wide: the label, the title when there is one, « Lu et approuvé », the picture or a
// blank to sign in, and the name ("—" when blank).
pdf::BlockPtr signatureBlock(const QString& label, const QString& name, const std::optional<QString>& title,
                             const std::optional<QByteArray>& image);

}  // namespace ContratPdfHeader
