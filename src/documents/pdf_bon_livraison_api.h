#pragma once

#include "orders/commande.h"
#include "pdf/pdf_layout.h"
#include "printing/tickets/print_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class ApiFeedback;

// The A4 delivery note of an order: what is delivered and how many, without prices, with the
// signatures and the box the receiver fills in.
namespace PdfBonLivraisonApi {

// "9/12/2024": a local date-time text (or a date) as day/month/year without leading zeros;
// empty for a text that is not a date.
QString dateFormat(const QString& text);
// The same for a stored date value.
QString dateFormat(const QDateTime& value);

// The logo is the shop document's, else the fallback logo; the product's address signs the foot.
pdf::Document generateDocument(const Commande& commande, const QByteArray& logo, const QString& productWebAddress);
QCoro::Task<pdf::Document> generateDocument(PrintSources sources, Commande commande);
// Handed to output as "bon_livraison_" + number (shared with ".pdf").
QCoro::Task<void> generate(PrintSources sources, Commande commande, bool share, ApiFeedback* feedback = nullptr);

}  // namespace PdfBonLivraisonApi

namespace DocumentSources {
// The logo of the shop whose copy the record embeds: its document's "logo", else the fallback.
QCoro::Task<QByteArray> shopLogo(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, docdb::Map shopCopy);
// The shop document, when it exists; a failed read passes on.
QCoro::Task<std::optional<docdb::Map>> shopDocument(docdb::Database db, WriteGuardService& guard, docdb::Map shopCopy);
// "Powered by " and the product's web address, empty without one.
QString poweredBy(const QString& productWebAddress);
}  // namespace DocumentSources
