/*
 * Builds purchase orders, delivery notes, shipping notes and account receipts from fixed documents
 * and checks them in two ways. Golden comparisons cover the whole ticket on three paper widths,
 * while text checks at 80 mm name the single rule at stake, such as a block that must vanish with
 * its data. The fixture's helpers make the documents, and each test changes just the field it is
 * about. Because the golden tests share these helpers, a changed name, amount or date alters the
 * recorded tickets as well.
 */
#include "printing/tickets/account_receipt_ticket.h"
#include "printing/tickets/document_tickets.h"
#include "ticket_fixtures.h"

#include <QRegularExpression>

namespace {

using namespace DocumentTickets;

const QList<PaperSize> papers{PaperSize::mm58, PaperSize::mm72, PaperSize::mm80};
const QString docText(const char* s) { return QString::fromUtf8(s); }

class DocumentTicketsTest : public TicketTest {
protected:
    // The total is passed in and not worked out from the quantity and the fixed 2500, so callers
    // choose it freely. Leaving out the last argument makes a line without a received quantity.
    static PurchaseOrderTicket::Ligne poLine(const QString& nom, qint64 quantite, qint64 total, std::optional<QString> recue = std::nullopt) {
        return {nom, quantite, QString::number(quantite), 2500, total, std::move(recue)};
    }
    // Both variants carry a reception date and a received quantity; only the flag and the status
    // differ. The ticket itself must therefore decide to hide them while the order is not
    // received.
    PurchaseOrderTicket purchase(bool recu) const {
        PurchaseOrderTicket t;
        t.numero = docText("BC-0007");
        t.date = QDateTime(QDate(2026, 1, 12), QTime(9, 0));
        t.dateReception = QDateTime(QDate(2026, 1, 14), QTime(16, 0));
        t.statut = recu ? docText("Recu") : docText("Valide");
        t.recu = recu;
        t.fournisseur = docText("Société Bah & Fils");
        t.fournisseurTelephone = docText("+224 621 11 22 33");
        t.boutique = shopMap(shopType);
        t.utilisateur = docText("Awa Camara");
        t.note = docText("Livrer avant midi");
        t.total = 265000;
        // 240000 + 25000 gives the total of 265000. Only the flour has a received quantity, 3 of 4
        // ordered, so a received order shows exactly one such mark.
        t.lignes = {poLine(docText("Farine 50 kg"), 4, 240000, docText("3")), poLine(docText("Levure"), 10, 25000)};
        return t;
    }
    docdb::Map customer() const {
        return docdb::Map{{docText("nom"), docText("Fatoumata Diallo")}, {docText("telephone"), docText("+224 622 33 44 55")},
                          {docText("adresse"), docText("Kipé, Ratoma")}, {docText("nom_destinataire"), docText("Ibrahima Sow")},
                          {docText("telephone_destinataire"), docText("+33 6 12 34 56 78")}};
    }
    // 2 x 30000 + 12000 gives 72000. Without a customer the key is absent altogether, not present
    // with an empty map.
    Commande delivery(bool withCustomer) const {
        docdb::Map extra{{docText("montant_total"), 72000}};
        if (withCustomer) extra.insert(docText("client"), customer());
        return order({line(docText("Pagne wax 6 yards"), 2, 30000), line(docText("Sac à main"), 1, 12000)}, extra);
    }
    // The carton has a weight and no price, the phones a price and no weight; 2 x 90000 makes up
    // the whole 180000. An empty client map leaves the key out of the order.
    Commande shipping(docdb::Map client) const {
        docdb::Map heavy = line(docText("Carton vêtements"), 1, 0);
        heavy.insert(docText("poids_kg"), 12.5);
        // The total weight of 12.0 deliberately differs from the carton's 12.5 in these data, so
        // the text shows which of the two figures was printed.
        docdb::Map extra{{docText("montant_total"), 180000},      {docText("pays_provenance"), docText("Chine")},
                         {docText("pays_destination"), docText("Guinée")}, {docText("reference_suivi"), docText("TRK-88")},
                         {docText("poids_total_kg"), 12.0},          {docText("statut_expedition"), docText("en_transit")}};
        if (!client.isEmpty()) extra.insert(docText("client"), client);
        return order({heavy, line(docText("Téléphone"), 2, 90000)}, extra);
    }
    Boutique shop() const { return Boutique::fromJson(docText("b1"), shopMap(shopType)); }
    // The extra fields are inserted last and so replace the defaults of the same name, as the long
    // note and the blank note rely on.
    MouvementCompteClient movement(const QString& id, const QString& type, docdb::Map extra = {}) const {
        docdb::Map m{{docText("type"), type},
                     {docText("montant"), 50000},
                     {docText("solde_apres"), 125000},
                     {docText("client"), docdb::Map{{docText("nom"), docText("Mariama Bangoura")}}},
                     {docText("date"), QDateTime(QDate(2026, 1, 20), QTime(14, 5))},
                     {docText("note"), docText("Avance sur commande")},
                     {docText("utilisateur"), docdb::Map{{docText("nom"), docText("Awa Camara")}}}};
        for (const auto& [key, v] : extra) m.insert(key, v);
        return MouvementCompteClient::fromJson(id, m, world.clock);
    }
    // Reads the bytes as an 80 mm ticket, so pass only tickets that were built for that width.
    QString ticketText(const QByteArray& b) { return text(b, PaperSize::mm80); }
};

TEST_F(DocumentTicketsTest, GoldenPurchaseOrders) {
    // Two states on three papers make six recorded tickets; the name and the paper together tell
    // them apart.
    for (PaperSize p : papers) {
        golden(docText("purchase_order_valide"), p, await(createBonCommandeReceip(sources(), purchase(false), p)));
        golden(docText("purchase_order_recu"), p, await(createBonCommandeReceip(sources(), purchase(true), p)));
    }
    // Received quantities and the reception date belong to a received order only.
    const QString valide = ticketText(await(createBonCommandeReceip(sources(), purchase(false), PaperSize::mm80)));
    EXPECT_FALSE(valide.contains(docText("Recu: ")));
    EXPECT_FALSE(valide.contains(docText("Date de reception")));
    EXPECT_TRUE(valide.contains(docText("Statut: Valide")));
    const QString recu = ticketText(await(createBonCommandeReceip(sources(), purchase(true), PaperSize::mm80)));
    EXPECT_EQ(recu.count(docText("Recu: ")), 1);  // only the line that carries a received quantity
    EXPECT_TRUE(recu.contains(docText("Date de reception: ")));
    EXPECT_TRUE(recu.contains(docText("Note:")));
    EXPECT_TRUE(recu.contains(docText("Tel: +224 621 11 22 33")));

    PurchaseOrderTicket emptyNote = purchase(true);
    emptyNote.note = docText("");
    const QString noNote = ticketText(await(createBonCommandeReceip(sources(), emptyNote, PaperSize::mm80)));
    EXPECT_FALSE(noNote.contains(docText("Note:")));
}

// Bad data must stop the ticket with an exception instead of printing a doubtful one. Each case
// spoils one field of an otherwise ordinary order: a fractional quantity, a customer with only a
// telephone, and a number as the product name.
TEST_F(DocumentTicketsTest, MalformedDocumentsFailTheBuild) {
    struct Case {
        const char* what;
        // Each case is kept as a function so that nothing is built while the table is made; an
        // exception thrown there would escape the check.
        std::function<QCoro::Task<QByteArray>()> build;
    };
    const std::vector<Case> cases{
        {"delivery line of 1.5", [&] {
             docdb::Map l = line(docText("Riz"), 1, 10);
             l.insert(docText("quantite"), 1.5);
             return createBonLivraisonReceip(sources(), order({l}), PaperSize::mm80);
         }},
        {"customer without name", [&] { return createBonLivraisonReceip(sources(), order({line(docText("Riz"), 1, 10)}, {{docText("client"), docdb::Map{{docText("telephone"), docText("1")}}}}), PaperSize::mm80); }},
        {"product name not text", [&] {
             docdb::Map l = line(docText("Riz"), 1, 10);
             l.insert(docText("produit"), docdb::Map{{docText("nom"), 42}});
             return createBonExpeditionReceip(world.db(), world.guard(), order({l}), PaperSize::mm80);
         }},
    };
    // Building and awaiting both sit inside the check, because a coroutine hands its exception to
    // whoever awaits it.
    for (const Case& c : cases) EXPECT_ANY_THROW(await(c.build())) << c.what;
}

TEST_F(DocumentTicketsTest, GoldenDeliveryNotesWithAndWithoutCustomer) {
    storeShop(docText("Entreprise de livraison"));
    for (PaperSize p : papers) {
        golden(docText("delivery_note_customer"), p, await(createBonLivraisonReceip(sources(), delivery(true), p)));
        golden(docText("delivery_note_no_customer"), p, await(createBonLivraisonReceip(sources(), delivery(false), p)));
    }
    const QString without = ticketText(await(createBonLivraisonReceip(sources(), delivery(false), PaperSize::mm80)));
    EXPECT_FALSE(without.contains(docText("CLIENT")));
    EXPECT_TRUE(without.contains(docText("Livreur")));
    // Two runs of eleven underscores with spaces between them, alone on one line: the signatures
    // stand side by side and must not wrap.
    EXPECT_TRUE(without.contains(QRegularExpression(docText("\n_{11} +_{11}\n"))));  // both signature lines
    const QString with = ticketText(await(createBonLivraisonReceip(sources(), delivery(true), PaperSize::mm80)));
    EXPECT_TRUE(with.contains(docText("Adresse: Kipé, Ratoma")));
    EXPECT_TRUE(with.contains(docText("Sac à main")));
}

TEST_F(DocumentTicketsTest, GoldenShippingNoteWithWeights) {
    storeShop(docText("Entreprise de cargo"));
    for (PaperSize p : papers) golden(docText("shipping_note"), p, await(createBonExpeditionReceip(world.db(), world.guard(), shipping(customer()), p)));
    const QString t = ticketText(await(createBonExpeditionReceip(world.db(), world.guard(), shipping(customer()), PaperSize::mm80)));
    // The weight follows the name only on the line that has one; the phones, without a weight,
    // show their quantity instead.
    EXPECT_TRUE(t.contains(docText("Carton vêtements (12.5 kg)")));
    EXPECT_TRUE(t.contains(docText("Téléphone x 2")));
    // This is the order's own total printed with one decimal, not the 12.5 of its only weighed
    // line.
    EXPECT_TRUE(t.contains(docText("Poids: 12.0 kg")));
    EXPECT_TRUE(t.contains(docText("Statut: en_transit")));
    EXPECT_FALSE(t.contains(docText("Powered by")));

    // Sender and recipient both come from the client map, so without it both headings must go, not
    // just their contents.
    const QString noCustomer = ticketText(await(createBonExpeditionReceip(world.db(), world.guard(), shipping({}), PaperSize::mm80)));
    EXPECT_FALSE(noCustomer.contains(docText("EXPEDITEUR")));
    EXPECT_FALSE(noCustomer.contains(docText("DESTINATAIRE")));
    // A client with just a name still gets the recipient block, though neither the recipient's
    // name nor telephone is known.
    const QString noRecipientPhone =
        ticketText(await(createBonExpeditionReceip(world.db(), world.guard(), shipping({{docText("nom"), docText("Fatoumata")}}), PaperSize::mm80)));
    EXPECT_TRUE(noRecipientPhone.contains(docText("DESTINATAIRE")));
    EXPECT_TRUE(noRecipientPhone.contains(QRegularExpression(docText("DESTINATAIRE\n *\n +Tel:\s*\n"))));
}

// Both numbers drop the dashes and use capitals. The receipt number keeps the first 8 characters;
// the barcode puts CC before the first 16, so the long id loses its final 1234. Short ids are used
// whole, without padding: a-b-c gives ABC and CCABC.
TEST_F(DocumentTicketsTest, AccountReceiptNumbers) {
    struct Case {
        const char* id;
        const char* number;
        const char* barcode;
    };
    for (const Case& c : std::vector<Case>{{"ab12-cd34-ef56-7890-1234", "AB12CD34", "CCAB12CD34EF567890"},
                                           {"a-b-c", "ABC", "CCABC"},
                                           {"x9y8z", "X9Y8Z", "CCX9Y8Z"}}) {
        const MouvementCompteClient m = movement(docText(c.id), docText("depot"));
        EXPECT_EQ(m.receiptNumber(), docText(c.number));
        EXPECT_EQ(m.barcodeValue(), docText(c.barcode));
    }
}

TEST_F(DocumentTicketsTest, GoldenDepositAndWithdrawalReceipts) {
    // Wider than every paper: the withdrawal's note goes on as many lines as it needs.
    const docdb::Map longNote{{docText("note"), docText("Avance sur commande de riz et d'huile pour le marché")}};
    for (PaperSize p : papers) {
        golden(docText("account_deposit"), p, await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), shop(), movement(docText("ab12-cd34-ef56-7890-1234"), docText("depot")), p)));
        // The note is 52 characters long and replaces the helper's shorter one; the deposit keeps
        // the short note, so both layouts are recorded.
        golden(docText("account_withdrawal"), p,
               await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), shop(), movement(docText("ff00-1234-5678-9abc-def0"), docText("retrait"), longNote), p)));
    }
    // The golden withdrawal has the long note; this one uses the default, with the type, telephone
    // and cashier each looked for by its label.
    const QString retrait = ticketText(await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), 
        shop(), movement(docText("ff00-1234"), docText("retrait")), PaperSize::mm80)));
    EXPECT_TRUE(retrait.contains(docText("RECU DE RETRAIT")));
    EXPECT_TRUE(retrait.contains(docText("Type: RETRAIT")));
    EXPECT_TRUE(retrait.contains(docText("Tel. +224 620 00 00 01")));
    EXPECT_TRUE(retrait.contains(docText("Caissier: Awa Camara")));

    Boutique noPhone = shop();
    noPhone.telephone = docText("");
    // A note of three spaces counts as no note, so its label must not be printed either.
    docdb::Map bare{{docText("note"), docText("   ")}, {docText("utilisateur"), docdb::Value()}};
    MouvementCompteClient m = movement(docText("ab12"), docText("depot"), bare);
    // Clears the cashier on the parsed movement itself, so the missing label does not depend on
    // how a null user is read.
    m.utilisateur.reset();
    const QString t = ticketText(await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), noPhone, m, PaperSize::mm80)));
    EXPECT_FALSE(t.contains(docText("Note: ")));
    EXPECT_FALSE(t.contains(docText("Caissier: ")));
    EXPECT_FALSE(t.contains(docText("Tel. ")));
    // With the optional parts gone the title must still be there, which shows that the ticket was
    // built and the absences above mean something.
    EXPECT_TRUE(t.contains(docText("RECU DE DEPOT")));
}

}  // namespace
