/*
 * Builds the ESC/POS bytes of three document tickets. Each builder first awaits the shop's record,
 * then creates a generator for the given format and appends section after section to one buffer,
 * so the order of the code is the order on paper. The purchase order and the delivery note share
 * shopHeader and numberAndEnd, while the shipping note prints its own shorter head and end. A bad
 * field throws midway and the buffer is lost with it, so no incomplete ticket is returned.
 */
#include "printing/tickets/document_tickets.h"

#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "printing/tickets/ticket_header.h"
#include "printing/tickets/ticket_kit.h"

namespace DocumentTickets {

using EscPos::Style;
using TicketKit::clean;

namespace {

// An invalid date gives an empty string, which leaves the label "Date: " with nothing after it.
QString longDate(const QDateTime& at) { return at.isValid() ? Dates::dateFormat(at.toString(Qt::ISODate)) : QString(); }

// A number that must be whole: an integer, or a real without a fraction.
qint64 wholeNumber(const docdb::Map& map, const QString& key) {
    // 3 and 3.0 both give 3, while 2.5, the text "3" and a missing value throw. The finite test
    // matters: infinity equals its own trunc, and converting it to qint64 would be undefined.
    const docdb::Value v = map.value(key);
    if (v.isInt()) return v.toInt();
    if (v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble())) return qint64(v.toDouble());
    throw records::RecordError(records::ErrorKeys::invalidField, key);
}

docdb::Map lineMap(const docdb::Value& line) {
    // Checked before toMap, so an entry that is not a map is refused under the name of its field,
    // lignes.
    if (!line.isMap()) throw records::RecordError(records::ErrorKeys::invalidField, QStringLiteral("lignes"));
    return line.toMap();
}

QString productName(const docdb::Map& line) {
    // Two different failures: no produit gives missingField here, while a product without a name
    // is left to requiredText.
    const std::optional<docdb::Map> produit = records::optionalMap(line, QStringLiteral("produit"));
    if (!produit) throw records::RecordError(records::ErrorKeys::missingField, QStringLiteral("produit"));
    return records::requiredText(*produit, ProduitKeys::nom);
}

QString present(const std::optional<docdb::Map>& map, const QString& key) { return TicketHeader::field(map, key); }

// Logo, name, address and phone, then a rule.
QByteArray shopHeader(EscPos::Generator& g, const TicketKit::ShopSource& src) {
    QByteArray b = TicketKit::appendEscPosImage(g, TicketKit::decodeLogoForPrint(src.logo));
    b += g.text(clean(src.shop.nom), Style::heading());
    // The optional is tested before it is dereferenced, and an empty text is left out so that no
    // blank centred line is printed.
    if (src.shop.adresse && !src.shop.adresse->isEmpty()) b += g.text(clean(*src.shop.adresse), Style::centred());
    if (src.shop.telephone && !src.shop.telephone->isEmpty()) b += g.text(clean(*src.shop.telephone), Style::centred());
    b += g.rule();
    return b;
}

// The number's Code 128 on 200 x 80, the number, the footer, two lines and the cut.
QByteArray numberAndEnd(EscPos::Generator& g, const QString& numero, const QString& productWebAddress) {
    // Ends by cutting the paper, so it has to be the last thing a builder appends.
    QByteArray b = TicketKit::appendEscPosImage(g, TicketKit::barcodeImage(numero, 200, 80));
    b += g.text(numero, Style::heading());
    b += TicketKit::footer(g, productWebAddress);
    b += g.feed(2);
    b += g.cut();
    return b;
}

}  // namespace

QCoro::Task<QByteArray> createBonCommandeReceip(PrintSources sources, PurchaseOrderTicket bc, TicketFormat format) {
    auto reading = TicketKit::readShop(sources.db, sources.guard, bc.boutique);
    const TicketKit::ShopSource src = co_await reading;
    // The currency comes from the shop, not from the purchase order, and serves the line totals
    // and the final one.
    const QString devise = src.shop.devise;
    EscPos::Generator g(format.paper, format.codePage);

    QByteArray b = g.reset();
    b += shopHeader(g, src);
    b += g.text(QStringLiteral("BON DE COMMANDE"), Style::heading());
    b += g.text(clean(QStringLiteral("N°: ") + bc.numero), Style::heading());
    b += g.text(QStringLiteral("Date: ") + longDate(bc.date), Style::centred());
    b += g.text(QStringLiteral("Statut: ") + bc.statut, Style::heading());
    b += g.rule();
    b += g.text(QStringLiteral("FOURNISSEUR"), Style::heading());
    b += g.text(clean(bc.fournisseur), Style::centred());
    if (bc.fournisseurTelephone) b += g.text(QStringLiteral("Tel: ") + *bc.fournisseurTelephone, Style::centred());
    b += g.rule();
    // The widths of a row add up to 12: 6 + 3 + 3 here, 9 + 3 for the total. A changed column has
    // to be balanced by another.
    b += g.row({{QStringLiteral("Article"), 6, Style::boldLeft()}, {QStringLiteral("Qte"), 3, Style::heading()},
                {QStringLiteral("Total"), 3, Style::boldRight()}});
    b += g.rule();
    for (const PurchaseOrderTicket::Ligne& line : bc.lignes) {
        // The name gets a full row, so a long one is not squeezed into half the paper. Quantity
        // and total follow on the next row, where an empty cell of 6 keeps them under their
        // headings.
        b += g.row({{clean(line.produit), 12, Style::plain()}});
        b += g.row({{QString(), 6, Style::plain()}, {QString::number(line.quantite), 3, Style::centred()},
                    {TicketKit::money(line.total, devise, true, g.page()), 3, Style::right()}});
        // Needs both an order marked as received and a quantity on the line; a line without one
        // prints nothing extra.
        if (bc.recu && line.quantiteRecue)
            b += g.row({{QStringLiteral("Recu: ") + *line.quantiteRecue, 12, Style::right()}});
    }
    b += g.rule();
    b += g.row({{QStringLiteral("TOTAL"), 9, Style::boldLeft()}, {TicketKit::money(bc.total, devise, true, g.page()), 3, Style::boldRight()}});
    b += g.rule();
    if (bc.note && !bc.note->isEmpty()) {
        b += g.text(QStringLiteral("Note:"), Style::boldLeft());
        b += g.text(clean(*bc.note));
        b += g.rule();
    }
    // Under the same recu condition as the received quantities, so an order not marked as received
    // shows no date even if it has one.
    if (bc.recu && bc.dateReception) {
        b += g.text(QStringLiteral("Date de reception: ") + longDate(*bc.dateReception), Style::centred());
        b += g.rule();
    }
    b += g.text(clean(QStringLiteral("Par: ") + bc.utilisateur), Style::centred());
    b += numberAndEnd(g, bc.numero, sources.productWebAddress);
    co_return b;
}

QCoro::Task<QByteArray> createBonLivraisonReceip(PrintSources sources, Commande c, TicketFormat format) {
    auto reading = TicketKit::readShop(sources.db, sources.guard, c.boutiqueMap);
    const TicketKit::ShopSource src = co_await reading;
    EscPos::Generator g(format.paper, format.codePage);

    QByteArray b = g.reset();
    b += shopHeader(g, src);
    b += g.text(QStringLiteral("BON DE LIVRAISON"), Style::heading());
    b += g.text(QStringLiteral("No: ") + c.numeroCommande, Style::heading());
    b += g.text(QStringLiteral("Date: ") + longDate(c.dateCommande), Style::centred());
    b += g.rule();
    // Without a customer the whole block goes, closing rule included. With one, the name is
    // required and its absence throws, while phone and address may be missing.
    if (c.client) {
        b += g.text(QStringLiteral("CLIENT"), Style::heading());
        b += g.text(clean(records::requiredText(*c.client, ClientKeys::nom)), Style::centred());
        if (const std::optional<QString> tel = records::optionalText(*c.client, ClientKeys::telephone))
            b += g.text(QStringLiteral("Tel: ") + *tel, Style::centred());
        if (const std::optional<QString> adresse = records::optionalText(*c.client, ClientKeys::adresse))
            b += g.text(clean(QStringLiteral("Adresse: ") + *adresse), Style::centred());
        b += g.rule();
    }
    b += g.row({{QStringLiteral("Article"), 9, Style::boldLeft()}, {QStringLiteral("Qte"), 3, Style::heading()}});
    b += g.rule();
    for (const docdb::Value& value : c.lignes) {
        const docdb::Map line = lineMap(value);
        const QString nom = productName(line);
        // A fractional quantity such as 1.5 stops the ticket here instead of being rounded.
        const qint64 quantite = wholeNumber(line, CommandeKeys::quantite);
        b += g.row({{clean(nom), 9, Style::plain()}, {QString::number(quantite), 3, Style::centred()}});
    }
    b += g.rule();
    b += g.text(QStringLiteral("NOTE DE LIVRAISON"), Style::heading());
    b += g.rule(true);
    // Printed as blanks to fill in by hand, like the signature lines under Livreur and Client
    // below.
    for (const char* label : {"Date: _____________", "Heure: _____________", "Etat: _____________"})
        b += g.text(QString::fromLatin1(label));
    b += g.rule();
    b += g.row({{QStringLiteral("Livreur"), 6, Style::plain()}, {QStringLiteral("Client"), 6, Style::right()}});
    b += g.rule(true);
    b += g.rule(true);
    b += g.row({{QStringLiteral("___________"), 6, Style::plain()}, {QStringLiteral("___________"), 6, Style::right()}});
    b += numberAndEnd(g, c.numeroCommande, sources.productWebAddress);
    co_return b;
}

QCoro::Task<QByteArray> createBonExpeditionReceip(docdb::Database db, WriteGuardService& guard, Commande c, TicketFormat format) {
    auto reading = TicketKit::readShop(db, guard, c.boutiqueMap);
    const TicketKit::ShopSource src = co_await reading;
    EscPos::Generator g(format.paper, format.codePage);

    QByteArray b = g.reset();
    b += g.text(clean(src.shop.nom), Style::heading());
    b += g.rule();
    b += g.text(QStringLiteral("BON D'EXPEDITION CARGO"), Style::heading());
    b += g.text(QStringLiteral("No: ") + c.numeroCommande, Style::heading());
    b += g.text(QStringLiteral("Date: ") + longDate(c.dateCommande), Style::centred());
    b += g.rule();
    if (c.client) {
        // One customer record holds both parties: nom and telephone are printed for the sender,
        // nomDestinataire, telephoneDestinataire and adresse for the recipient. The names are read
        // through present, where the delivery note uses requiredText.
        b += g.text(QStringLiteral("EXPEDITEUR"), Style::heading());
        b += g.text(clean(present(c.client, ClientKeys::nom)), Style::centred());
        if (const std::optional<QString> tel = records::textForm(c.client->value(ClientKeys::telephone)))
            b += g.text(QStringLiteral("Tel: ") + *tel, Style::centred());
        b += g.rule();
        b += g.text(QStringLiteral("DESTINATAIRE"), Style::heading());
        b += g.text(clean(present(c.client, ClientKeys::nomDestinataire)), Style::centred());
        b += g.text(QStringLiteral("Tel: ") + present(c.client, ClientKeys::telephoneDestinataire), Style::centred());
        if (const std::optional<QString> adresse = records::textForm(c.client->value(ClientKeys::adresse)))
            b += g.text(clean(QStringLiteral("Adresse: ") + *adresse), Style::centred());
        b += g.rule();
    }
    if (c.paysProvenance) b += g.text(clean(QStringLiteral("Provenance: ") + *c.paysProvenance));
    if (c.paysDestination) b += g.text(clean(QStringLiteral("Destination: ") + *c.paysDestination));
    if (c.referenceSuivi) b += g.text(clean(QStringLiteral("Suivi: ") + *c.referenceSuivi));
    if (c.poidsTotalKg)
        b += g.text(QStringLiteral("Poids: ") + records::textForm(docdb::Value(*c.poidsTotalKg)).value_or(QString()) + QStringLiteral(" kg"));
    if (c.statutExpedition) b += g.text(clean(QStringLiteral("Statut: ") + *c.statutExpedition));
    b += g.rule();
    for (const docdb::Value& value : c.lignes) {
        const docdb::Map line = lineMap(value);
        QString text = productName(line);
        // A weight takes the place of the quantity: 3 pieces without poids_kg give "x 3", a
        // poids_kg of 12 gives "(12 kg)". A weight of 0 is not null, so it still prints as a
        // weight.
        const docdb::Value poids = line.value(QStringLiteral("poids_kg"));
        if (poids.isNull())
            text += QStringLiteral(" x ") + records::textForm(line.value(CommandeKeys::quantite)).value_or(QString());
        else
            text += QStringLiteral(" (") + records::textForm(poids).value_or(QString()) + QStringLiteral(" kg)");
        b += g.text(clean(text));
    }
    b += g.rule();
    b += g.text(QStringLiteral("Montant: ") + TicketKit::money(c.montantTotal, src.shop.devise, true, g.page()), Style::heading());
    b += g.feed(2);
    b += g.cut();
    co_return b;
}

}  // namespace DocumentTickets
