#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class SocialPresenceService;
namespace pdf {
class PrintService;
}  // namespace pdf

// The shop's primary colour for documents: "couleur_principale", "#006633" when unreadable.
QColor socialPdfColor(const Boutique& boutique);

// The catalogue of a shop's published products: A4 pages with the shop's header and QR code,
// a table of names and public prices, handed to the share path as one PDF.
class SocialCatalogExportService {
public:
    SocialCatalogExportService(SocialPresenceService& presence, pdf::PrintService& print);
    QByteArray buildCatalogPdf(const Boutique& boutique, const std::vector<Produit>& produits) const;
    // Nothing for an empty list.
    QCoro::Task<void> shareCatalogPdf(Boutique boutique, std::vector<Produit> produits) const;
    QString shareText(const Boutique& boutique) const;

private:
    SocialPresenceService& presence_;
    pdf::PrintService& print_;
};

// One product's card: a page of 360 x 640 pt with its name, public price, description and the
// QR code of its public address.
class SocialProductCardService {
public:
    SocialProductCardService(SocialPresenceService& presence, pdf::PrintService& print);
    QByteArray buildCardPdf(const Boutique& boutique, const Produit& produit) const;
    QCoro::Task<void> shareProductCard(Boutique boutique, Produit produit) const;
    QString shareText(const Boutique& boutique, const Produit& produit) const;
    // The description cut to its first lines at the card's width and size, "…" ending a cut.
    static QString cutToLines(const QString& text, double width, double size, int lines);

private:
    SocialPresenceService& presence_;
    pdf::PrintService& print_;
};
