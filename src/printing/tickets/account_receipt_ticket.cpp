/*
 * Builds the ESC/POS bytes of one account receipt from top to bottom, appending what the generator
 * returns to a single QByteArray. The feed and cut close the ticket, so a new section has to go
 * before them. The body awaits nothing and sends nothing: the caller gets the finished bytes and
 * takes them to a printer.
 */
#include "printing/tickets/account_receipt_ticket.h"

#include "printing/tickets/ticket_header.h"
#include "printing/tickets/ticket_kit.h"
#include "session/utilisateur_keys.h"

namespace AccountReceiptTicket {

using EscPos::Style;
using TicketKit::clean;

QCoro::Task<QByteArray> createCompteClientRecuBytes(PrintSources sources, Boutique shop, MouvementCompteClient m,
                                                     TicketFormat format) {
    EscPos::Generator g(format.paper, format.codePage);
    // Decided once, so that the title and the Type line further down cannot disagree.
    const bool depot = m.isDepot();
    QByteArray b = g.reset();
    b += g.text(clean(shop.nom), Style::heading());
    if (shop.telephone && !shop.telephone->isEmpty()) b += g.text(QStringLiteral("Tel. ") + *shop.telephone, Style::centred());
    b += g.feed(1);
    b += g.text(depot ? QStringLiteral("RECU DE DEPOT") : QStringLiteral("RECU DE RETRAIT"), Style{true, EscPos::Align::center, 2, 1});
    b += g.text(clean(QStringLiteral("N° ") + m.receiptNumber()), Style::centred());
    b += g.rule();
    const QString barcode = m.barcodeValue();
    // The same string feeds the barcode and the text under it, so what is scanned matches what is
    // read.
    b += TicketKit::appendEscPosImage(g, TicketKit::barcodeImage(barcode, 300, 90));
    b += g.text(barcode, Style::centred());
    b += g.rule();
    b += g.text(clean(QStringLiteral("Client: ") + m.clientNom));
    b += g.text(depot ? QStringLiteral("Type: DEPOT") : QStringLiteral("Type: RETRAIT"));
    b += g.text(QStringLiteral("Date: ") + TicketKit::dateTime(m.date));
    b += g.rule();
    b += TicketKit::createTotalText(g, QStringLiteral("Montant"), TicketKit::money(m.montant, shop.devise, true, g.page()));
    b += TicketKit::createTotalText(g, QStringLiteral("Solde apres"), TicketKit::money(m.soldeApres, shop.devise, true, g.page()));
    // Trimmed before the test, so a note made of spaces prints no line, like an absent one.
    const QString note = m.note ? m.note->trimmed() : QString();
    if (!note.isEmpty()) b += g.text(clean(QStringLiteral("Note: ") + note));
    const QString cashier = TicketHeader::field(m.utilisateur, UtilisateurKeys::nom);
    if (!cashier.isEmpty()) b += g.text(clean(QStringLiteral("Caissier: ") + cashier));
    b += g.rule();
    b += g.text(QStringLiteral("Merci pour votre confiance."), Style::centred());
    b += TicketKit::footer(g, sources.productWebAddress);
    b += g.feed(2);
    b += g.cut();
    co_return b;
}

}  // namespace AccountReceiptTicket
