#include "printing/tickets/account_receipt_ticket.h"
#include "printing/tickets/document_tickets.h"
#include "ticket_fixtures.h"

#include <QRegularExpression>

namespace {

using namespace DocumentTickets;

const QList<PaperSize> papers{PaperSize::mm58, PaperSize::mm72, PaperSize::mm80};
const QString k(const char* s) { return QString::fromUtf8(s); }

class DocumentTicketsTest : public TicketTest {
protected:
    static docdb::Map poLine(const QString& nom, docdb::Value quantite, qint64 total, docdb::Value recue = {}) {
        docdb::Map m{{k("produit"), docdb::Map{{k("nom"), nom}}}, {k("quantite"), quantite}, {k("prix_unitaire"), 2500},
                     {k("total"), total}};
        if (!recue.isNull()) m.insert(k("quantite_recue"), recue);
        return m;
    }
    BonCommande purchase(const QString& statut, docdb::Map extra = {}) const {
        docdb::Map m{{k("numero"), k("BC-0007")},
                     {k("date"), QDateTime(QDate(2026, 1, 12), QTime(9, 0))},
                     {k("date_reception"), QDateTime(QDate(2026, 1, 14), QTime(16, 0))},
                     {k("statut"), statut},
                     {k("fournisseur"), docdb::Map{{k("nom"), k("Société Bah & Fils")}, {k("telephone"), k("+224 621 11 22 33")}}},
                     {k("boutique"), shopMap(shopType)},
                     {k("utilisateur"), docdb::Map{{k("nom"), k("Awa Camara")}}},
                     {k("note"), k("Livrer avant midi")},
                     {k("total"), 265000},
                     {k("lignes"), docdb::Array{poLine(k("Farine 50 kg"), 4, 240000, 3), poLine(k("Levure"), 10, 25000)}}};
        for (const auto& [key, v] : extra) m.insert(key, v);
        return BonCommande::fromJson(k("bc1"), m);
    }
    docdb::Map customer() const {
        return docdb::Map{{k("nom"), k("Fatoumata Diallo")}, {k("telephone"), k("+224 622 33 44 55")},
                          {k("adresse"), k("Kipé, Ratoma")}, {k("nom_destinataire"), k("Ibrahima Sow")},
                          {k("telephone_destinataire"), k("+33 6 12 34 56 78")}};
    }
    Commande delivery(bool withCustomer) const {
        docdb::Map extra{{k("montant_total"), 72000}};
        if (withCustomer) extra.insert(k("client"), customer());
        return order({line(k("Pagne wax 6 yards"), 2, 30000), line(k("Sac à main"), 1, 12000)}, extra);
    }
    Commande shipping(docdb::Map client) const {
        docdb::Map heavy = line(k("Carton vêtements"), 1, 0);
        heavy.insert(k("poids_kg"), 12.5);
        docdb::Map extra{{k("montant_total"), 180000},      {k("pays_provenance"), k("Chine")},
                         {k("pays_destination"), k("Guinée")}, {k("reference_suivi"), k("TRK-88")},
                         {k("poids_total_kg"), 12.0},          {k("statut_expedition"), k("en_transit")}};
        if (!client.isEmpty()) extra.insert(k("client"), client);
        return order({heavy, line(k("Téléphone"), 2, 90000)}, extra);
    }
    Boutique shop() const { return Boutique::fromJson(k("b1"), shopMap(shopType)); }
    MouvementCompteClient movement(const QString& id, const QString& type, docdb::Map extra = {}) const {
        docdb::Map m{{k("type"), type},
                     {k("montant"), 50000},
                     {k("solde_apres"), 125000},
                     {k("client"), docdb::Map{{k("nom"), k("Mariama Bangoura")}}},
                     {k("date"), QDateTime(QDate(2026, 1, 20), QTime(14, 5))},
                     {k("note"), k("Avance sur commande")},
                     {k("utilisateur"), docdb::Map{{k("nom"), k("Awa Camara")}}}};
        for (const auto& [key, v] : extra) m.insert(key, v);
        return MouvementCompteClient::fromJson(id, m, world.clock);
    }
    QString ticketText(const QByteArray& b) { return text(b, PaperSize::mm80); }
};

TEST_F(DocumentTicketsTest, GoldenPurchaseOrders) {
    for (PaperSize p : papers) {
        golden(k("purchase_order_valide"), p, await(createBonCommandeReceip(sources(), purchase(k("valide")), p)));
        golden(k("purchase_order_recu"), p, await(createBonCommandeReceip(sources(), purchase(k("recu")), p)));
    }
    // Received quantities and the reception date belong to a received order only.
    const QString valide = ticketText(await(createBonCommandeReceip(sources(), purchase(k("valide")), PaperSize::mm80)));
    EXPECT_FALSE(valide.contains(k("Recu: ")));
    EXPECT_FALSE(valide.contains(k("Date de reception")));
    EXPECT_TRUE(valide.contains(k("Statut: Valide")));
    const QString recu = ticketText(await(createBonCommandeReceip(sources(), purchase(k("recu")), PaperSize::mm80)));
    EXPECT_EQ(recu.count(k("Recu: ")), 1);  // only the line that carries a received quantity
    EXPECT_TRUE(recu.contains(k("Date de reception: ")));
    EXPECT_TRUE(recu.contains(k("Note:")));
    EXPECT_TRUE(recu.contains(k("Tel: +224 621 11 22 33")));

    const QString noNote = ticketText(await(createBonCommandeReceip(sources(), purchase(k("recu"), {{k("note"), k("")}}), PaperSize::mm80)));
    EXPECT_FALSE(noNote.contains(k("Note:")));
}

TEST_F(DocumentTicketsTest, MalformedDocumentsFailTheBuild) {
    struct Case {
        const char* what;
        std::function<QCoro::Task<QByteArray>()> build;
    };
    const std::vector<Case> cases{
        {"real quantity", [&] { return createBonCommandeReceip(sources(), purchase(k("valide"), {{k("lignes"), docdb::Array{poLine(k("X"), 1.5, 100)}}}), PaperSize::mm80); }},
        {"text total", [&] {
             docdb::Map l = poLine(k("X"), 1, 100);
             l.insert(k("total"), k("100"));
             return createBonCommandeReceip(sources(), purchase(k("valide"), {{k("lignes"), docdb::Array{l}}}), PaperSize::mm80);
         }},
        {"supplier without name", [&] { return createBonCommandeReceip(sources(), purchase(k("valide"), {{k("fournisseur"), docdb::Map{}}}), PaperSize::mm80); }},
        {"delivery line of 1.5", [&] {
             docdb::Map l = line(k("Riz"), 1, 10);
             l.insert(k("quantite"), 1.5);
             return createBonLivraisonReceip(sources(), order({l}), PaperSize::mm80);
         }},
        {"customer without name", [&] { return createBonLivraisonReceip(sources(), order({line(k("Riz"), 1, 10)}, {{k("client"), docdb::Map{{k("telephone"), k("1")}}}}), PaperSize::mm80); }},
        {"product name not text", [&] {
             docdb::Map l = line(k("Riz"), 1, 10);
             l.insert(k("produit"), docdb::Map{{k("nom"), 42}});
             return createBonExpeditionReceip(world.db(), world.guard(), order({l}), PaperSize::mm80);
         }},
    };
    for (const Case& c : cases) EXPECT_ANY_THROW(await(c.build())) << c.what;
}

TEST_F(DocumentTicketsTest, GoldenDeliveryNotesWithAndWithoutCustomer) {
    storeShop(k("Entreprise de livraison"));
    for (PaperSize p : papers) {
        golden(k("delivery_note_customer"), p, await(createBonLivraisonReceip(sources(), delivery(true), p)));
        golden(k("delivery_note_no_customer"), p, await(createBonLivraisonReceip(sources(), delivery(false), p)));
    }
    const QString without = ticketText(await(createBonLivraisonReceip(sources(), delivery(false), PaperSize::mm80)));
    EXPECT_FALSE(without.contains(k("CLIENT")));
    EXPECT_TRUE(without.contains(k("Livreur")));
    EXPECT_TRUE(without.contains(QRegularExpression(k("\n_{11} +_{11}\n"))));  // both signature lines
    const QString with = ticketText(await(createBonLivraisonReceip(sources(), delivery(true), PaperSize::mm80)));
    EXPECT_TRUE(with.contains(k("Adresse: Kipe, Ratoma")));
    EXPECT_TRUE(with.contains(k("Sac a main")));
}

TEST_F(DocumentTicketsTest, GoldenShippingNoteWithWeights) {
    storeShop(k("Entreprise de cargo"));
    for (PaperSize p : papers) golden(k("shipping_note"), p, await(createBonExpeditionReceip(world.db(), world.guard(), shipping(customer()), p)));
    const QString t = ticketText(await(createBonExpeditionReceip(world.db(), world.guard(), shipping(customer()), PaperSize::mm80)));
    EXPECT_TRUE(t.contains(k("Carton vetements (12.5 kg)")));
    EXPECT_TRUE(t.contains(k("Telephone x 2")));
    EXPECT_TRUE(t.contains(k("Poids: 12.0 kg")));
    EXPECT_TRUE(t.contains(k("Statut: en_transit")));
    EXPECT_FALSE(t.contains(k("Powered by")));

    const QString noCustomer = ticketText(await(createBonExpeditionReceip(world.db(), world.guard(), shipping({}), PaperSize::mm80)));
    EXPECT_FALSE(noCustomer.contains(k("EXPEDITEUR")));
    EXPECT_FALSE(noCustomer.contains(k("DESTINATAIRE")));
    const QString noRecipientPhone =
        ticketText(await(createBonExpeditionReceip(world.db(), world.guard(), shipping({{k("nom"), k("Fatoumata")}}), PaperSize::mm80)));
    EXPECT_TRUE(noRecipientPhone.contains(k("DESTINATAIRE")));
    EXPECT_TRUE(noRecipientPhone.contains(QRegularExpression(k("DESTINATAIRE\n *\n +Tel:\s*\n"))));
}

TEST_F(DocumentTicketsTest, AccountReceiptNumbers) {
    struct Case {
        const char* id;
        const char* number;
        const char* barcode;
    };
    for (const Case& c : std::vector<Case>{{"ab12-cd34-ef56-7890-1234", "AB12CD34", "CCAB12CD34EF567890"},
                                           {"a-b-c", "ABC", "CCABC"},
                                           {"x9y8z", "X9Y8Z", "CCX9Y8Z"}}) {
        const MouvementCompteClient m = movement(k(c.id), k("depot"));
        EXPECT_EQ(m.receiptNumber(), k(c.number));
        EXPECT_EQ(m.barcodeValue(), k(c.barcode));
    }
}

TEST_F(DocumentTicketsTest, GoldenDepositAndWithdrawalReceipts) {
    // Wider than every paper: the withdrawal's note goes on as many lines as it needs.
    const docdb::Map longNote{{k("note"), k("Avance sur commande de riz et d'huile pour le marché")}};
    for (PaperSize p : papers) {
        golden(k("account_deposit"), p, await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), shop(), movement(k("ab12-cd34-ef56-7890-1234"), k("depot")), p)));
        golden(k("account_withdrawal"), p,
               await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), shop(), movement(k("ff00-1234-5678-9abc-def0"), k("retrait"), longNote), p)));
    }
    const QString retrait = ticketText(await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), 
        shop(), movement(k("ff00-1234"), k("retrait")), PaperSize::mm80)));
    EXPECT_TRUE(retrait.contains(k("RECU DE RETRAIT")));
    EXPECT_TRUE(retrait.contains(k("Type: RETRAIT")));
    EXPECT_TRUE(retrait.contains(k("Tel. +224 620 00 00 01")));
    EXPECT_TRUE(retrait.contains(k("Caissier: Awa Camara")));

    Boutique noPhone = shop();
    noPhone.telephone = k("");
    docdb::Map bare{{k("note"), k("   ")}, {k("utilisateur"), docdb::Value()}};
    MouvementCompteClient m = movement(k("ab12"), k("depot"), bare);
    m.utilisateur.reset();
    const QString t = ticketText(await(AccountReceiptTicket::createCompteClientRecuBytes(sources(), noPhone, m, PaperSize::mm80)));
    EXPECT_FALSE(t.contains(k("Note: ")));
    EXPECT_FALSE(t.contains(k("Caissier: ")));
    EXPECT_FALSE(t.contains(k("Tel. ")));
    EXPECT_TRUE(t.contains(k("RECU DE DEPOT")));
}

}  // namespace
