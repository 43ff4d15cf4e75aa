// The records that hold money inside one enterprise, over the document API on loopback: cash
// sessions and their transactions, customers' balances, orders' payments. Each batch is tried
// by the owner, a manager, a cashier and a sales clerk, from the same seeded documents.
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

Write update(const QString& path, const Map& fields) { return Write{Write::Kind::Update, path, fields, {}}; }
Write set(const QString& path, const Map& fields) { return Write{Write::Kind::Set, path, fields, {}}; }
// The amount is added to the stored value, so a case states the move and not the result: inc(500)
// on the seeded total of 700 leaves 1200.
Value inc(qint64 n) { return Value(FieldValue::increment(n)); }

// A transaction of a session with the totals it moves, as the cash area writes them.
std::vector<Write> posted(const QString& session, const QString& id, qint64 amount) {
    // Both writes belong in one batch: the transaction states the amount, and the session's total
    // moves by that amount while its count goes up by one. Posting 500 to a session at 700 and 1
    // leaves 1200 and 2. A negative amount lowers the total but still raises the count.
    return {set("caisses/" + session + "/transactions/" + id, Map{{"transactionId", id}, {"amount", amount}}),
            update("caisses/" + session, Map{{"total_transactions", inc(amount)}, {"nombre_transactions", inc(1)}})};
}

// Joins two sets of writes into one batch, in order. A braced list cannot be an operand, so
// callers spell out std::vector<Write> on the left.
std::vector<Write> operator+(std::vector<Write> a, const std::vector<Write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Moves the amount from what is owed to what is paid, so the two still add up to the order's
// total: 10,000 on credit1 leaves 10,000 paid and 0 owed. The entry's id, e1, is also the end of
// the cash transaction's id in the cases, credit_credit1_e1.
Map payment(qint64 amount) {
    return Map{{"montant_payer", inc(amount)},
               {"credit", inc(-amount)},
               {"paiements", Value(FieldValue::arrayUnion({Value(Map{{"id", "e1"}, {"montant", amount}, {"methode", "Cash"}})}))},
               {"methodes", Value(FieldValue::arrayUnion({Value("Cash")}))}};
}

}  // namespace

// Seeds one enterprise with four accounts that differ in role, and with the session, customer and
// order documents that the cases start from.
class MoneyRightsTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        // The manager's account names its role by this "nom", "Gerant", not by the document's id.
        seed("roles/gerant", Map{{"nom", "Gerant"},
                                 {"permissions", names({"vendreDesProduits", "effectuerDesPaiements", "modifierCommande",
                                                        "consulterLesClients", "ajouterModifierClients", "gererLesUtilisateurs"})},
                                 {"entreprise", entrepriseOf("A")}});
        // Each account is active and tied to shop sa, so a difference in the answers comes from
        // the role or from is_root. Only the owner gets is_root; for the others the field is left
        // out and not set to false.
        const auto user = [&](const char* mail, const char* code, const char* role, bool root = false) {
            Map extra{{"code", code}, {"role", role}, {"status", true}, {"boutique", shopOf("sa")}};
            if (root) extra.insert("is_root", true);
            return makeUser(mail, "secret", "A", extra);
        };
        users = {{"owner", user("owner@dorvik.test", "1111", "Administrateur", true)},
                 {"manager", user("manager@dorvik.test", "2222", "Gerant")},
                 {"cashier", user("cashier@dorvik.test", "3333", "Caissier")},
                 {"clerk", user("clerk@dorvik.test", "4444", "Commerciale")}};
        for (auto it = users.cbegin(); it != users.cend(); ++it) tokens.insert(it.key(), tokenFor(it.value()));
        // Only the owner and the cashier have a session of their own. The manager and the clerk
        // therefore post into someone else's whenever a case touches one.
        for (const char* who : {"owner", "cashier"})
            seed(QStringLiteral("caisses/c-%1").arg(who),
                 Map{{"boutique", shopOf("sa")}, {"utilisateur", Map{{"id", users[who].uid}}}, {"initialAmount", 0},
                     {"total_transactions", 700}, {"nombre_transactions", 1}});
        // This one transaction accounts for the cashier's total of 700 and count of 1. Rewriting
        // it to 9,000 would thus call for a move of 8,300, which is what the rewriting case sends.
        seed("caisses/c-cashier/transactions/t0", Map{{"transactionId", "t0"}, {"amount", 700}});
        seed("clients/k1", Map{{"nom", "Binta"}, {"boutique", shopOf("sa")}, {"solde_compte", 1000}, {"carte_reduction", 1000}});
        // Nothing is paid yet and the whole total is owed, so a full payment is exactly 10,000.
        seed("commandes/credit1", Map{{"boutique", shopOf("sa")}, {"montant_total", 10000}, {"montant_payer", 0},
                                      {"credit", 10000}, {"paiements", Array{}}, {"client", Map{{"id", "k1"}}}});
    }

    QHash<QString, platform::AuthUser> users;
    QHash<QString, QString> tokens;
};

// Sends each case's writes as one commit, once per account, and compares the status with that
// account's column. A refused batch must also leave its documents as they were.
TEST_P(MoneyRightsTest, MoneyMovesOnlyWithWhatExplainsItAndWithItsRight) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        // The expected status for each account, in the order the rows give them.
        int owner, manager, cashier, clerk;
    };
    const Map deposit{{"type", "depot"}, {"montant", 5000}, {"client", Map{{"id", "k1"}, {"nom", "Binta"}}},
                      {"boutique", shopOf("sa")}};
    // An order paid in full, with nothing owed. A matching cash transaction carries the same
    // amount, as with o2: 4,000 on the order and 4,000 in the session.
    const auto sale = [](const QString& id, qint64 paid, const Map& more = {}) {
        Map order{{"boutique", shopOf("sa")}, {"montant_total", paid}, {"montant_payer", paid}, {"credit", 0}};
        for (const auto& [k, v] : more) order.insert(k, v);
        return set("commandes/" + id, order);
    };
    // Where the four columns differ, the sender decides; where all are 403, the batch is refused
    // whoever sends it. Several rows are near copies with one figure changed: a deposit of 5,000
    // passes when the balance rises by 5,000 and fails when it rises by 50,000, and a credit of
    // 10,000 passes with 10,000 of cash and fails with 1,000.
    const std::vector<Case> cases = {
        // Cash sessions.
        {"another's session's total set to 0", {update("caisses/c-owner", Map{{"total_transactions", 0}})}, 403, 403, 403, 403},
        {"a session's total lowered while its count goes up",
         {update("caisses/c-owner", Map{{"total_transactions", -999999}, {"nombre_transactions", inc(1)}})}, 403, 403, 403, 403},
        {"one's own totals moved with no transaction", {update("caisses/c-cashier", Map{{"total_transactions", inc(5000)}})},
         403, 403, 403, 403},
        {"a lone transaction of -50,000 into the owner's session, totals beside it", posted("c-owner", "x", -50000),
         200, 403, 403, 403},
        {"a transaction added without its totals",
         {set("caisses/c-cashier/transactions/x", Map{{"transactionId", "x"}, {"amount", 500}})}, 403, 403, 403, 403},
        {"a stored transaction rewritten with another amount",
         {set("caisses/c-cashier/transactions/t0", Map{{"transactionId", "t0"}, {"amount", 9000}}),
          update("caisses/c-cashier", Map{{"total_transactions", inc(8300)}})},
         403, 403, 403, 403},
        {"a sale rung up on the till's open session", std::vector<Write>{sale("o2", 4000)} + posted("c-cashier", "sale_o2_main", 4000),
         200, 200, 200, 200},
        {"a sale posting ten times its order into another's session",
         std::vector<Write>{sale("o3", 4000)} + posted("c-owner", "sale_o3_main", 40000), 200, 403, 403, 403},
        // Customers' balances.
        {"a customer's account balance set to 999,999", {update("clients/k1", Map{{"solde_compte", 999999}})}, 403, 403, 403, 403},
        {"a customer's voucher set to 50,000", {update("clients/k1", Map{{"carte_reduction", 50000}})}, 403, 403, 403, 403},
        {"a deposit of 5,000 with its balance", {set("mouvements_compte_client/m1", deposit), update("clients/k1", Map{{"solde_compte", inc(5000)}})},
         200, 200, 200, 403},
        {"a deposit of 5,000 raising the balance by 50,000",
         {set("mouvements_compte_client/m1", deposit), update("clients/k1", Map{{"solde_compte", inc(50000)}})}, 403, 403, 403, 403},
        {"a sale taking 1,000 off the customer's voucher",
         {sale("o4", 3000, Map{{"reduction", 1000}, {"reduction_source", "bon_achat"}, {"client", Map{{"id", "k1"}}}}),
          update("clients/k1", Map{{"carte_reduction", inc(-1000)}})},
         200, 200, 200, 200},
        {"a small sale raising the customer's voucher by 50,000",
         {sale("o5", 3000, Map{{"client", Map{{"id", "k1"}}}}), update("clients/k1", Map{{"carte_reduction", inc(50000)}})},
         403, 403, 403, 403},
        // Orders' payments.
        {"a credit marked paid without cash", {update("commandes/credit1", Map{{"montant_payer", 10000}, {"credit", 0}})},
         200, 200, 200, 403},
        {"a credit's debt wiped", {update("commandes/credit1", Map{{"credit", 0}})}, 200, 200, 200, 403},
        {"a credit paid with its cash into one's own session",
         std::vector<Write>{update("commandes/credit1", payment(10000))} + posted("c-cashier", "credit_credit1_e1", 10000),
         200, 200, 200, 403},
        {"a credit of 10,000 paid with 1,000 of cash",
         std::vector<Write>{update("commandes/credit1", payment(10000))} + posted("c-cashier", "credit_credit1_e1", 1000),
         403, 403, 403, 403},
    };

    // The starting state of every path that the cases write, read before the first commit. A path
    // used by several cases is kept once, and nullopt marks a document that does not exist yet.
    std::map<QString, std::optional<Map>> seeded;
    for (const auto& c : cases)
        for (const auto& w : c.writes) {
            const DocumentSnapshot d = await(Database(db).doc(w.path).get());
            seeded.emplace(w.path, d.exists() ? std::optional<Map>(d.data()) : std::nullopt);
        }
    for (const auto& c : cases) {
        for (const QString who : {"owner", "manager", "cashier", "clerk"}) {
            const int expected = who == "owner" ? c.owner : who == "manager" ? c.manager : who == "cashier" ? c.cashier : c.clerk;
            SCOPED_TRACE(std::string(c.name) + " / " + who.toStdString());
            // Puts every path back before each attempt, not just those of this case, since an
            // accepted batch changes them. Without it the manager would find order o2 already made
            // by the owner, and the increments would pile up from one account to the next.
            for (const auto& [path, data] : seeded) {
                if (data) seed(path, *data);
                else await(Database(db).doc(path).remove());
            }
            const Answer a = commit(c.writes, tokens.value(who));
            EXPECT_EQ(a.status, expected) << a.body.value("message").toString().toStdString();
            if (expected == 403) {
                EXPECT_EQ(a.error(), Code::PermissionDenied);
                // Each path of the batch is compared, so a batch written only in part would show
                // here. A document that did not exist is expected to read as an empty map.
                for (const auto& w : c.writes) {
                    const std::optional<Map>& was = seeded.at(w.path);
                    EXPECT_EQ(stored(w.path), was.value_or(Map())) << "nothing written: " << w.path.toStdString();
                }
            }
        }
    }
}

// An outbox sends its batches several to a request: the same rules hold there, and a refused
// batch stops those after it.
TEST_P(MoneyRightsTest, BatchesSentTogetherAreJudgedEachAsAWhole) {
    Array commits;
    // Each call makes one batch with an operation id of its own, its writes in wire form.
    const auto add = [&](const std::vector<Write>& writes) {
        Array list;
        for (const auto& w : writes) list.push_back(Value(wire::fromWrite(w)));
        commits.push_back(Value(Map{{"operation_id", newOperationId()}, {"writes", Value(list)}}));
    };
    add(posted("c-cashier", "t1", 500));
    // The refused batch sits between two good ones: it moves the total with no transaction to
    // explain it.
    add({update("caisses/c-cashier", Map{{"total_transactions", inc(5000)}})});
    add(posted("c-cashier", "t2", 300));
    const Answer a = call("commits", Map{{"commits", commits}}, tokens.value("cashier"));
    // The request as a whole is answered 200 even though one batch is refused; the refusal is
    // found in that batch's own result.
    ASSERT_EQ(a.status, 200) << a.body.value("message").toString().toStdString();
    const Array results = a.body.value("results").toArray();
    // One result for the accepted batch and one for the refused batch; the third batch gets none.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].toMap().value("error"), Value(Code::PermissionDenied));
    // 700 and the first batch's 500. Neither the refused 5,000 nor the 300 queued behind it is
    // counted.
    EXPECT_EQ(stored("caisses/c-cashier").value("total_transactions"), Value(1200));
    EXPECT_FALSE(await(Database(db).doc("caisses/c-cashier/transactions/t2").get()).exists());
}

// Runs both tests once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, MoneyRightsTest, ::testing::ValuesIn(testEngines()), engineName);
