// A purchase order read as its ticket prints it: the supplier, the lines and who made it, and the
// orders too malformed to print.
#include "foundation/record_fields.h"
#include "purchase_orders/bon_commande_ticket.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using docdb::Array;
using docdb::Map;

// Decodes the literal as UTF-8, so that accented names such as Société keep their letters.
QString t(const char* s) { return QString::fromUtf8(s); }

// The figures are taken as store values so that a test can pass a real or a text where a whole
// number belongs. A null received quantity leaves the key out. The unit price is fixed at 2500 and
// not tied to the total: 4 at 2500 stands beside 240000.
Map poLine(const QString& nom, docdb::Value quantite, docdb::Value total, docdb::Value recue = {}) {
    Map m{{t("produit"), Map{{t("nom"), nom}}}, {t("quantite"), quantite}, {t("prix_unitaire"), 2500}, {t("total"), total}};
    if (!recue.isNull()) m.insert(t("quantite_recue"), recue);
    return m;
}

BonCommande order(const QString& statut, Map extra = {}) {
    Map m{{t("numero"), t("BC-0007")},
          {t("date"), QDateTime(QDate(2026, 1, 12), QTime(9, 0))},
          {t("date_reception"), QDateTime(QDate(2026, 1, 14), QTime(16, 0))},
          {t("date_only"), 20260112},
          {t("statut"), statut},
          {t("fournisseur"), Map{{t("nom"), t("Société Bah & Fils")}, {t("telephone"), t("+224 621 11 22 33")}}},
          {t("boutique"), Map{{t("id"), t("b1")}}},
          {t("utilisateur"), Map{{t("nom"), t("Awa Camara")}}},
          {t("note"), t("Livrer avant midi")},
          {t("total"), 265000},
          {t("lignes"), Array{poLine(t("Farine 50 kg"), 4.0, 240000, 3), poLine(t("Levure"), 10, 25000)}}};
    // Extra entries go in last and replace a field of the same name: a case that gives its own
    // lines loses both default ones.
    for (const auto& [key, v] : extra) m.insert(key, v);
    return BonCommande::fromJson(t("bc1"), m);
}

TEST(BonCommandeTicketTest, AReceivedOrderReadsAsItsTicketPrintsIt) {
    const PurchaseOrderTicket ticket = BonCommandeTicket::of(order(t("recu")));
    EXPECT_EQ(ticket.numero, t("BC-0007"));
    // The stored status recu is printed with a capital.
    EXPECT_EQ(ticket.statut, t("Recu"));
    EXPECT_TRUE(ticket.recu);
    EXPECT_EQ(ticket.fournisseur, t("Société Bah & Fils"));
    EXPECT_EQ(ticket.fournisseurTelephone, t("+224 621 11 22 33"));
    EXPECT_EQ(ticket.utilisateur, t("Awa Camara"));
    EXPECT_EQ(ticket.dateReception, QDateTime(QDate(2026, 1, 14), QTime(16, 0)));
    EXPECT_EQ(ticket.boutique.value(t("id")), docdb::Value(t("b1")));
    ASSERT_EQ(ticket.lignes.size(), 2u);
    const PurchaseOrderTicket::Ligne& farine = ticket.lignes[0];
    EXPECT_EQ(farine.produit, t("Farine 50 kg"));
    EXPECT_EQ(farine.quantite, 4);  // a whole real counts as whole
    EXPECT_EQ(farine.quantiteTexte, t("4.0"));  // the terminal prints it as stored
    EXPECT_EQ(farine.prixUnitaire, 2500);
    EXPECT_EQ(farine.total, 240000);
    EXPECT_EQ(farine.quantiteRecue, t("3"));
    // The second line was stored without a received quantity, so the ticket has none, rather than
    // 0 or the ordered 10.
    EXPECT_EQ(ticket.lignes[1].quantiteRecue, std::nullopt);
    // The flag follows the status alone: this order has the same reception date and received
    // quantity as the one above.
    EXPECT_FALSE(BonCommandeTicket::of(order(t("valide"))).recu);
}

TEST(BonCommandeTicketTest, AnOrderTooMalformedToPrintThrows) {
    // Each case spoils one field of an otherwise printable order, so the throw can be put down to
    // that field. A quantity of 1.5 is refused where the 4.0 of the test above is accepted.
    const struct {
        const char* what;
        Map extra;
    } cases[] = {
        {"real quantity", {{t("lignes"), Array{poLine(t("X"), 1.5, 100)}}}},
        {"text total", {{t("lignes"), Array{poLine(t("X"), 1, t("100"))}}}},
        {"line not a map", {{t("lignes"), Array{t("Farine")}}}},
        {"line without product", {{t("lignes"), Array{Map{{t("quantite"), 1}, {t("total"), 100}}}}}},
        {"product name not text", {{t("lignes"), Array{Map{{t("produit"), Map{{t("nom"), 42}}}, {t("quantite"), 1}, {t("total"), 100}}}}}},
        {"supplier without name", {{t("fournisseur"), Map{}}}},
    };
    for (const auto& c : cases) {
        // Built outside the expectation on purpose: reading the malformed order must succeed, and
        // it is making the ticket that throws.
        const BonCommande bc = order(t("valide"), c.extra);
        EXPECT_THROW(BonCommandeTicket::of(bc), records::RecordError) << c.what;
    }
}

}  // namespace
