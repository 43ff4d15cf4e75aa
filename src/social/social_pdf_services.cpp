/*
 * Lays out two shareable PDFs, a catalogue with a price table and a one-page product card, and
 * hands their bytes to the print service. Each share method builds the document in memory, names
 * it through the file name helpers and then awaits the share. Both layouts take their main colour
 * from the shop and their links from the presence service. The build methods share nothing
 * themselves, so they can be called alone to get the bytes.
 */
#include "social/social_pdf_services.h"

#include "foundation/app_translations.h"
#include "foundation/hex_color.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_layout.h"
#include "pdf/pdf_printing.h"
#include "pdf/pdf_qr.h"
#include "session/site_web_boutique_keys.h"
#include "social/social_file_names.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace {
using pdf::TextStyle;

// Every text of both documents takes its style from here, so the typeface is changed in one place.
TextStyle spdfStyle(double size, bool bold = false, QColor color = Qt::black) {
    return TextStyle{}.withFace(pdf::Face::Noto).withSize(size).withBold(bold).withColor(color);
}
}  // namespace

// A stored colour that cannot be converted throws and is replaced by the default. The default is
// converted outside the try, so it must itself be a valid colour.
QColor socialPdfColor(const Boutique& boutique) {
    try {
        return HexColor(boutique.siteWeb.couleurPrincipale);
    } catch (const std::exception&) {
        return HexColor(SiteWebBoutiqueKeys::couleurParDefaut);
    }
}

SocialCatalogExportService::SocialCatalogExportService(SocialPresenceService& presence, pdf::PrintService& print)
    : presence_(presence), print_(print) {}

QByteArray SocialCatalogExportService::buildCatalogPdf(const Boutique& boutique, const std::vector<Produit>& produits) const {
    const QColor primary = socialPdfColor(boutique);
    const QString url = presence_.shopUrl(boutique);
    pdf::Document doc(pdf::PageFormat::a4(28));
    // A viewer and a file list name the document by its Title.
    doc.setTitle(SocialShareService::shopDisplayName(boutique) + QStringLiteral(" — ") +
                 trParams(QStringLiteral("social_catalog_pdf_title"), {{QStringLiteral("count"), QString::number(produits.size())}}));
    // The banner's text column grows line by line: the name is there in each case, the phone and
    // the address only when the shop has them.
    std::vector<pdf::BlockPtr> left{pdf::text(SocialShareService::shopDisplayName(boutique), spdfStyle(22, true, Qt::white))};
    if (const auto phone = SocialPresenceService::contactPhone(boutique)) left.push_back(pdf::text(*phone, spdfStyle(11, false, Qt::white)));
    // Without a public address there is no line to print nor code to scan.
    if (!url.isEmpty()) {
        left.push_back(pdf::space(4));
        left.push_back(pdf::text(url, spdfStyle(9, false, Qt::white)));
    }
    // With an address, the text column and the code stand side by side. Without one, the column
    // alone fills the banner, as there is nothing to encode.
    doc.add(pdf::box(url.isEmpty() ? pdf::column(left) : pdf::row({{pdf::column(left), 1}, {pdf::qrCode(url, 72, Qt::white), 0, 72}}, pdf::VAlign::Center, 12),
                     pdf::BoxStyle{.fill = primary, .radius = 8, .padding = 16}));
    doc.add(pdf::space(16));
    doc.add(pdf::text(trParams(QStringLiteral("social_catalog_pdf_title"), {{QStringLiteral("count"), QString::number(produits.size())}}),
                      spdfStyle(14, true)));
    doc.add(pdf::space(12));
    std::vector<QStringList> rows;
    rows.reserve(produits.size());
    // Rows keep the order of the products received, and the price is the same public text that
    // captions use.
    for (const Produit& p : produits) rows.push_back({p.nom, SocialShareService::publicPriceText(boutique, p)});
    pdf::TableStyle table;
    table.header = spdfStyle(11, true, primary);
    table.cell = spdfStyle(10);
    table.gridWidth = 0.5;
    table.gridColor = QColor(0xCBD5E1);
    doc.add(pdf::table({pdf::TableColumn{3}, pdf::TableColumn{1}}, {tr(trKey("social_catalog_col_product")), tr(trKey("social_catalog_col_price"))},
                       rows, table));
    doc.add(pdf::space(20));
    doc.add(pdf::text(tr(trKey("social_catalog_pdf_footer")), spdfStyle(10)));
    return doc.render();
}

QString SocialCatalogExportService::shareText(const Boutique& boutique) const {
    return trParams(QStringLiteral("social_catalog_share_text"),
                    {{QStringLiteral("shop"), SocialShareService::shopDisplayName(boutique)}, {QStringLiteral("url"), presence_.shopUrl(boutique)}});
}

QCoro::Task<void> SocialCatalogExportService::shareCatalogPdf(Boutique boutique, std::vector<Produit> produits) const {
    // An empty list ends here without opening a share, since the catalogue would hold a table with
    // no products.
    if (produits.empty()) co_return;
    const QByteArray bytes = buildCatalogPdf(boutique, produits);
    auto sharing = print_.share(bytes, SocialFileNames::catalogue(boutique.nom));
    co_await sharing;
}

SocialProductCardService::SocialProductCardService(SocialPresenceService& presence, pdf::PrintService& print)
    : presence_(presence), print_(print) {}

// Lays the text out with the font and width of the card and finds where the first line too many
// begins. Text that fits is returned unchanged; otherwise it is cut at that point and ends with an
// ellipsis.
QString SocialProductCardService::cutToLines(const QString& text, double width, double size, int lines) {
    // This one-pixel image is never drawn on. It gives the layout a fixed resolution, so the line
    // breaks do not depend on the screen, and it must live as long as the layout that points to
    // it.
    QImage device(1, 1, QImage::Format_ARGB32);
    // 72 dots per inch divided by 0.0254 metre per inch is about 2834.6, rounded to 2835.
    device.setDotsPerMeterX(2835);  // 72 dpi: a pixel is a point
    device.setDotsPerMeterY(2835);
    QFont font(pdf::familyOf(pdf::Face::Noto, false));
    font.setPointSizeF(size);
    QTextLayout layout(text, font, &device);
    layout.beginLayout();
    int count = 0;
    int end = int(text.size());
    bool cut = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides where this line ends, so it must be set before the next line is
        // created.
        line.setLineWidth(width);
        // With a limit of 4, the fifth line raises the count to 5 and its start becomes the cut
        // position, so exactly four lines are kept.
        if (++count > lines) {
            end = line.textStart();
            cut = true;
            break;
        }
    }
    // Reached after an early break as well, so that the layout is closed in both cases.
    layout.endLayout();
    if (!cut) return text;
    QString kept = text.left(end).trimmed();
    // Room for the ellipsis on the last line.
    if (kept.size() > 2) kept.chop(2);
    return kept.trimmed() + QStringLiteral("…");
}

QByteArray SocialProductCardService::buildCardPdf(const Boutique& boutique, const Produit& produit) const {
    const QColor primary = socialPdfColor(boutique);
    // The page has no margins, which lets the coloured header reach the edges. The blocks below
    // therefore bring their own side padding or are centred.
    pdf::Document doc(pdf::PageFormat{QSizeF(360, 640), QMarginsF(0, 0, 0, 0)});
    doc.setTitle(produit.nom + QStringLiteral(" — ") + SocialShareService::shopDisplayName(boutique));
    // The header is 88 points high in total: 16 of padding above and below leave 56 for the texts.
    doc.add(pdf::box(pdf::fixedHeight(pdf::column({pdf::text(SocialShareService::shopDisplayName(boutique), spdfStyle(18, true, Qt::white)),
                                                   pdf::space(4),
                                                   pdf::text(tr(trKey("social_product_card_tagline")), spdfStyle(10, false, Qt::white))}),
                                     88 - 32, pdf::VAlign::Top),
                     pdf::BoxStyle{.fill = primary, .padding = 16}));
    const QMarginsF sides(20, 0, 20, 0);
    doc.add(pdf::space(20));
    doc.add(pdf::padded(pdf::text(produit.nom, spdfStyle(22, true)), sides));
    doc.add(pdf::space(12));
    doc.add(pdf::padded(pdf::text(SocialShareService::publicPriceText(boutique, produit), spdfStyle(20, true, primary)), sides));
    const QString description = produit.description.value_or(QString()).trimmed();
    // A missing or blank description adds neither its text nor the space before it.
    if (!description.isEmpty()) {
        doc.add(pdf::space(12));
        // The width given to the cut is the page's 360 less 20 on each side, so 320. It must match
        // the side padding, and the size 11 must match the style, or the line count would differ
        // from what is printed.
        doc.add(pdf::padded(pdf::text(cutToLines(description, 360 - 40, 11, 4), spdfStyle(11)), sides));
    }
    doc.add(pdf::flexSpace());
    // A product without a link gets neither the code nor the invitation to scan it.
    if (const QString link = presence_.productUrl(boutique, produit); !link.isEmpty()) {
        doc.add(pdf::aligned(pdf::qrCode(link, 120, Qt::black), pdf::Align::Center));
        doc.add(pdf::space(8));
        doc.add(pdf::text(tr(trKey("social_product_card_scan")), spdfStyle(10), pdf::Align::Center));
    }
    doc.add(pdf::space(20));
    return doc.render();
}

// The message is built with the same product link that the card encodes, so text and code lead to
// the same page.
QString SocialProductCardService::shareText(const Boutique& boutique, const Produit& produit) const {
    return SocialShareService::buildProductMessage(boutique, produit, presence_.productUrl(boutique, produit));
}

// The shop and product are taken by value, so the coroutine owns them for as long as it is
// suspended.
QCoro::Task<void> SocialProductCardService::shareProductCard(Boutique boutique, Produit produit) const {
    const QByteArray bytes = buildCardPdf(boutique, produit);
    auto sharing = print_.share(bytes, SocialFileNames::productCard(produit.nom));
    co_await sharing;
}
