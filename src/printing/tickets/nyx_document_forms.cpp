/*
 * Prints the purchase order, the delivery note and the customer account receipt on a Nyx terminal.
 * A form gathers its texts in a list, which sayAll sends one by one, so list order is paper order.
 * The purchase order and delivery note first read the shop from the database and print its logo,
 * and they end with tail; the account receipt uses the shop it is handed. A failure in the first
 * two is logged by their public wrappers, while the account receipt passes it on; what was printed
 * before it stays on paper.
 */
#include "printing/tickets/nyx_forms.h"

#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "printing/printer_devices.h"
#include "printing/tickets/ticket_header.h"
#include "printing/tickets/ticket_kit.h"
#include "session/utilisateur_keys.h"

#include <QDebug>

namespace NyxForms {

namespace {

using Text = std::tuple<QString, int, NyxAlign, NyxFontStyle>;
constexpr NyxAlign C = NyxAlign::center;
constexpr NyxAlign L = NyxAlign::left;
constexpr NyxFontStyle N = NyxFontStyle::normal;
constexpr NyxFontStyle B = NyxFontStyle::bold;

QString money(qint64 amount, const QString& devise) { return Money::moneyFormat(docdb::Value(amount), devise, true); }
// An invalid date gives an empty text, so the document keeps its "Date: " label with nothing after
// it.
QString longDate(const QDateTime& at) { return at.isValid() ? Dates::dateFormat(at.toString(Qt::ISODate)) : QString(); }
QString textOf(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }

// An empty text is a blank line.
QCoro::Task<void> sayAll(NyxPrinterPlatform& nyx, QList<Text> texts) {
    for (const auto& [text, size, align, style] : texts) {
        // The test is for a null text, which is what QString() makes. A text that is empty but not
        // null goes to the printer as an ordinary call with its own size.
        if (text.isNull()) {
            auto b = blank(nyx);
            co_await b;
            continue;
        }
        // A QCoro task starts running as soon as it is called. Awaiting it before the next turn of
        // the loop is what keeps two texts from being under way together and in the wrong order.
        auto t = say(nyx, text, size, align, style);
        co_await t;
    }
}

// footer: the footer line, none when empty.
QCoro::Task<void> tail(NyxPrinterPlatform& nyx, QString numero, int barcodeHeight, QString footer, int feeds) {
    auto code = NyxPrinter::printBarcode(nyx, numero, barcodeHeight);
    co_await code;
    if (!footer.isEmpty()) {
        auto foot = say(nyx, footer, 24, C);
        co_await foot;
    }
    // The line feeds go out as one text, so 4 feeds cost one printer call, not four.
    auto end = NyxPrinter::printText(nyx, QString(feeds, QLatin1Char('\n')));
    co_await end;
}

QCoro::Task<void> purchaseOrder(PrintSources sources, PurchaseOrderTicket bc) {
    NyxPrinterPlatform& nyx = sources.printers.nyx();
    // The shop is read before the first printer call, so a reading that throws leaves the paper
    // untouched.
    auto reading = TicketKit::readShop(sources.db, sources.guard, bc.boutique);
    const TicketKit::ShopSource src = co_await reading;
    // A logo the printer refuses is logged inside safeNyxPrintLogo and the document goes on; a
    // refused text further down ends it.
    auto logo = safeNyxPrintLogo(nyx, TicketKit::decodeLogoForPrint(src.logo));
    co_await logo;
    const QString devise = src.shop.devise;
    QList<Text> t{{src.shop.nom, 32, C, B}};
    // The address needs both tests: it may be absent or present but empty, and neither case should
    // take up a line.
    if (src.shop.adresse && !src.shop.adresse->isEmpty()) t.append({*src.shop.adresse, 24, C, N});
    t.append({QString(), 24, L, N});
    t.append({QStringLiteral("BON DE COMMANDE"), 32, C, B});
    t.append({QStringLiteral("N°: ") + bc.numero, 24, C, B});
    t.append({QStringLiteral("Date: ") + longDate(bc.date), 24, C, N});
    t.append({QStringLiteral("Statut: ") + bc.statut, 24, C, B});
    t.append({QString(), 24, L, N});
    t.append({QStringLiteral("FOURNISSEUR"), 24, C, B});
    t.append({bc.fournisseur, 24, C, N});
    t.append({QString(), 24, L, N});
    for (const PurchaseOrderTicket::Ligne& line : bc.lignes) {
        t.append({line.produit, 24, L, N});
        // Nothing is multiplied here: the quantity is ready-made text and the total is the line's
        // own, so the row shows the figures as the ticket carries them.
        t.append({QStringLiteral("Qte: ") + line.quantiteTexte + QStringLiteral(" x ") + money(line.prixUnitaire, devise) +
                      QStringLiteral(" = ") + money(line.total, devise),
                  24, L, N});
        // The received quantity needs both an order marked as received and a line that has one; a
        // line without it simply gets no such row.
        if (bc.recu && line.quantiteRecue) t.append({QStringLiteral("Recu: ") + *line.quantiteRecue, 24, L, N});
    }
    t.append({QString(), 24, L, N});
    t.append({QStringLiteral("TOTAL: ") + money(bc.total, devise), 32, C, B});
    t.append({QString(), 24, L, N});
    auto texts = sayAll(nyx, t);
    co_await texts;
    auto end = tail(nyx, bc.numero, 150, TicketKit::footerText(sources.productWebAddress), 4);
    co_await end;
}

// Follows the same steps as purchaseOrder, but carries no amounts and so has no use for the shop's
// currency.
QCoro::Task<void> deliveryNote(PrintSources sources, Commande c) {
    NyxPrinterPlatform& nyx = sources.printers.nyx();
    auto reading = TicketKit::readShop(sources.db, sources.guard, c.boutiqueMap);
    const TicketKit::ShopSource src = co_await reading;
    auto logo = safeNyxPrintLogo(nyx, TicketKit::decodeLogoForPrint(src.logo));
    co_await logo;
    QList<Text> t{{src.shop.nom, 32, C, B}};
    if (src.shop.adresse && !src.shop.adresse->isEmpty()) t.append({*src.shop.adresse, 24, C, N});
    t.append({QString(), 24, L, N});
    t.append({QStringLiteral("BON DE LIVRAISON"), 32, C, B});
    t.append({QStringLiteral("N°: ") + c.numeroCommande, 24, C, B});
    t.append({QStringLiteral("Date: ") + longDate(c.dateCommande), 24, C, N});
    t.append({QString(), 24, L, N});
    if (c.client) {
        t.append({QStringLiteral("CLIENT"), 24, C, B});
        t.append({TicketHeader::field(c.client, ClientKeys::nom), 24, C, N});
        // A customer without a telephone gets no "Tel: " row, whereas the name keeps its row
        // whatever it holds.
        if (const std::optional<QString> tel = records::textForm(c.client->value(ClientKeys::telephone)))
            t.append({QStringLiteral("Tel: ") + *tel, 24, C, N});
        t.append({QString(), 24, L, N});
    }
    // A malformed line still takes its two rows, so the note has as many entries as the order has
    // lines. A value that is not a map becomes an empty map, its product is then no map either,
    // and the null name prints as a blank line above "Qte: ".
    for (const docdb::Value& value : c.lignes) {
        const docdb::Map line = value.isMap() ? value.toMap() : docdb::Map();
        const docdb::Value produit = line.value(CommandeKeys::produit);
        t.append({produit.isMap() ? textOf(produit.toMap(), ProduitKeys::nom) : QString(), 24, L, N});
        t.append({QStringLiteral("Qte: ") + textOf(line, CommandeKeys::quantite), 24, L, N});
    }
    t.append({QString(), 24, L, N});
    t.append({QStringLiteral("NOTE DE LIVRAISON"), 24, C, B});
    t.append({QStringLiteral("Date: _____________"), 24, L, N});
    t.append({QStringLiteral("Heure: _____________"), 24, L, N});
    t.append({QStringLiteral("Etat: _____________"), 24, L, N});
    t.append({QString(), 24, L, N});
    t.append({QStringLiteral("Livreur: ___________     Client: ___________"), 24, L, N});
    t.append({QString(), 24, L, N});
    auto texts = sayAll(nyx, t);
    co_await texts;
    auto end = tail(nyx, c.numeroCommande, 100, TicketKit::footerText(sources.productWebAddress), 4);
    co_await end;
}

}  // namespace

// The caller gets no sign of a failure: a document that stopped halfway and a complete one both
// return normally, and only the log tells them apart.
QCoro::Task<void> printBonCommandeWithNyx(PrintSources sources, PurchaseOrderTicket bonCommande) {
    try {
        auto form = purchaseOrder(sources, bonCommande);
        co_await form;
    } catch (const std::exception& e) {
        qWarning().noquote() << "terminal purchase order stopped" << bonCommande.numero << e.what();
    }
}

QCoro::Task<void> printBonLivraisonWithNyx(PrintSources sources, Commande commande) {
    try {
        // deliveryNote takes its own copy of the order; this one stays here for the number in the
        // log.
        auto form = deliveryNote(sources, commande);
        co_await form;
    } catch (const std::exception& e) {
        qWarning().noquote() << "terminal delivery note stopped" << commande.numeroCommande << e.what();
    }
}

QCoro::Task<void> printCompteClientRecuNyx(NyxPrinterPlatform& nyx, Boutique shop, MouvementCompteClient m) {
    using TicketKit::clean;
    const bool depot = m.isDepot();
    QList<Text> t{{clean(shop.nom), 32, C, B},
                  {depot ? QStringLiteral("RECU DE DEPOT") : QStringLiteral("RECU DE RETRAIT"), 28, C, B},
                  {clean(QStringLiteral("N° ") + m.receiptNumber()), 24, C, N}};
    // The texts go out in two batches because the barcode has to stand between them.
    auto head = sayAll(nyx, t);
    co_await head;
    auto code = NyxPrinter::printBarcode(nyx, m.barcodeValue(), 70);
    co_await code;
    // The list can be filled anew at this point, since sayAll took the first batch by value and
    // has been awaited.
    t = {{m.barcodeValue(), 24, C, N},
         {clean(QStringLiteral("Client: ") + m.clientNom), 24, L, N},
         {depot ? QStringLiteral("Type: DEPOT") : QStringLiteral("Type: RETRAIT"), 24, L, N},
         {QStringLiteral("Date: ") + TicketKit::dateTime(m.date), 24, L, N},
         {QStringLiteral("Montant: ") + money(m.montant, shop.devise), 28, L, B},
         {QStringLiteral("Solde apres: ") + money(m.soldeApres, shop.devise), 24, L, N}};
    // Trimming comes before the test, so a note made only of spaces prints no "Note: " row.
    const QString note = m.note ? m.note->trimmed() : QString();
    if (!note.isEmpty()) t.append({clean(QStringLiteral("Note: ") + note), 24, L, N});
    const QString cashier = TicketHeader::field(m.utilisateur, UtilisateurKeys::nom);
    if (!cashier.isEmpty()) t.append({clean(QStringLiteral("Caissier: ") + cashier), 24, L, N});
    auto body = sayAll(nyx, t);
    co_await body;
    auto end = NyxPrinter::printText(nyx, QStringLiteral("\n\n"));
    co_await end;
}

}  // namespace NyxForms
