// The defective return's record: lenient reading that never fails, the written form, and the
// report's query over whole days of the signed-in user's enterprise.
#include "orders/retour_defectueux.h"
#include "retour_defectueux_fixture.h"
#include "session/utilisateur.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

class RetourRecordTest : public RetourFixture {};

// One stored map and the fields it must be read as; the name labels a failing row.
struct ReadCase {
    const char* name;
    Map stored;
    MotifRetourDefectueux motif;
    CompensationRetourDefectueux compensation;
    StatutRetourDefectueux statut;
    qint64 quantite;
};

}  // namespace

TEST_F(RetourRecordTest, StoredValuesReadLenientlyAndNeverFail) {
    using M = MotifRetourDefectueux;
    using C = CompensationRetourDefectueux;
    using S = StatutRetourDefectueux;
    // Unknown, differently cased or wrongly typed words fall back to autre, echange and compense.
    // For the quantity, a number is cut to its whole part (2.7 gives 2), a text must be a whole
    // number ("3" gives 3, "2.5" gives 0), and a boolean gives 0.
    const std::vector<ReadCase> cases = {
        {"exact names", {{"motif", "ecran"}, {"compensation", "avoir"}, {"statut", "refuse"}, {"quantite", "3"}}, M::ecran, C::avoir, S::refuse, 3},
        {"other letter case", {{"motif", "Ecran"}, {"compensation", "Avoir"}, {"statut", "REFUSE"}, {"quantite", 2.7}}, M::autre, C::echange, S::compense, 2},
        {"unknown words", {{"motif", "casse"}, {"compensation", "bon"}, {"quantite", "2.5"}}, M::autre, C::echange, S::compense, 0},
        {"absent", {}, M::autre, C::echange, S::compense, 0},
        {"wrong kinds", {{"motif", 4}, {"compensation", Value(true)}, {"statut", Map{}}, {"quantite", Value(true)}}, M::autre, C::echange, S::compense, 0},
    };
    for (const ReadCase& c : cases) {
        // The clock is passed in because a record without a date takes the current time from it.
        // None of the rows stores a date, so each of them goes through that fallback.
        const RetourDefectueux r = RetourDefectueux::fromJson("r1", c.stored, world.clock);
        EXPECT_EQ(r.motif, c.motif) << c.name;
        EXPECT_EQ(r.compensation, c.compensation) << c.name;
        EXPECT_EQ(r.statut, c.statut) << c.name;
        EXPECT_EQ(r.quantite, c.quantite) << c.name;
        EXPECT_EQ(r.date, world.clock.now()) << c.name << ": no readable date reads as now";
        // Absent optional fields must stay unset rather than become empty texts, since the written
        // form leaves out what is unset.
        EXPECT_FALSE(r.clientId || r.clientNom || r.commentaire) << c.name;
    }
    // The text carries no zone, so it is read as local time, and its milliseconds must survive the
    // reading.
    const RetourDefectueux iso = RetourDefectueux::fromJson("r1", Map{{"date", "2026-03-17T14:05:09.250"}}, world.clock);
    EXPECT_EQ(iso.date, QDateTime(QDate(2026, 3, 17), QTime(14, 5, 9, 250))) << "an ISO text is that local time";
    EXPECT_EQ(iso.date.timeSpec(), Qt::LocalTime);
}

TEST_F(RetourRecordTest, TheWrittenFormKeepsItsOrderTrimsTheCommentAndLeavesOutWhatIsUnknown) {
    // Only some fields are filled. The order, shop and product ones stay at their defaults and
    // their keys are still written, whereas the unset customer's keys are left out.
    RetourDefectueux r;
    r.id = "r1";
    r.numero = "RET-1234-1-ABCD";
    r.quantite = 1;
    r.montant = 5000;
    r.motif = MotifRetourDefectueux::neSallumePas;
    r.compensation = CompensationRetourDefectueux::remboursement;
    r.date = QDateTime(QDate(2026, 3, 17), QTime(10, 0));
    r.operateurId = "u1";
    r.operateurNom = "Awa";

    // A comment of blanks counts as none and its key disappears. The padded text comes second on
    // purpose: it stays in the record and is what the map built after the loop contains.
    for (const auto& [typed, written] : std::vector<std::pair<QString, Value>>{{"   ", Value()}, {"  écran fêlé ", Value("écran fêlé")}}) {
        r.commentaire = typed;
        const Map m = r.toJson();
        EXPECT_EQ(m.value("commentaire"), written) << typed.toStdString();
        EXPECT_EQ(m.has("commentaire"), !written.isNull());
    }
    const Map m = r.toJson();
    // The keys are compared as a list, so their order counts as well as their presence. A new
    // field in the written form has to be added here at its place.
    EXPECT_EQ(m.keys(), (QStringList{"numero", "commande_id", "commande_numero", "boutique_id", "entreprise_id", "produit_id", "produit_nom",
                                     "quantite", "montant", "motif", "compensation", "statut", "date", "commentaire", "operateur_id",
                                     "operateur_nom", "suivre_stock"}))
        << "no customer: neither client_id nor client_nom; the id is not repeated";
    // Enumerations are written under their exact names, letter case included, because the reader
    // turns any other case into the fallback value.
    EXPECT_EQ(m.value("motif"), Value("neSallumePas"));
    EXPECT_EQ(m.value("compensation"), Value("remboursement"));
    EXPECT_EQ(m.value("statut"), Value("compense"));
    // The date goes out as a timestamp even though the reader also accepts an ISO text. The
    // report's range query below is run over timestamps.
    EXPECT_TRUE(m.value("date").isTimestamp());
    // Reads the written map back. The customer comes back unset, and the comment comes back
    // trimmed although the record that was written still holds the padded text.
    const RetourDefectueux back = RetourDefectueux::fromJson("r1", m, world.clock);
    EXPECT_FALSE(back.clientId.has_value());
    EXPECT_FALSE(back.clientNom.has_value());
    EXPECT_EQ(back.date, r.date);
    EXPECT_EQ(back.commentaire, QString("écran fêlé"));
    // Writing the record read back gives the same map again, so one read and write cycle changes
    // nothing in the stored form.
    EXPECT_EQ(back.toJson(), m);
}

TEST_F(RetourRecordTest, TheReportCoversWholeDaysOfTheUsersEnterprise) {
    const QDate day(2026, 3, 17);
    // Stores the few fields the report query needs. Enterprise and shop default to the ones
    // queried, so a row names them only to fall outside.
    const auto store = [&](const QString& id, const QDateTime& at, const QString& entreprise = "E1", const QString& shop = "B1") {
        set("retours_defectueux/" + id, Map{{"entreprise_id", entreprise}, {"boutique_id", shop}, {"date", Value(at)}, {"quantite", 1}});
    };
    // The four dates sit one millisecond apart across both midnights, so a bound off by the
    // smallest step lets in a neighbour or loses an edge.
    store("before", QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)));
    store("first", QDateTime(day, QTime(0, 0)));
    store("last", QDateTime(day, QTime(23, 59, 59, 999)));
    store("after", QDateTime(day.addDays(1), QTime(0, 0)));
    // At noon the day itself cannot exclude these two; only the shop or the enterprise can.
    store("other_shop", QDateTime(day, QTime(12, 0)), "E1", "B2");
    store("no_enterprise", QDateTime(day, QTime(12, 0)), "");

    const std::optional<Utilisateur> user = owner();
    // Runs the report query for shop B1 and returns the ids in the order the query gave them,
    // which makes the sorting part of the comparison. The first call passes a start of 15:00 and
    // an end of 09:30 on the same day, a range that would be empty if taken literally.
    const auto ids = [&](const std::optional<Utilisateur>& u, const QDateTime& from, const QDateTime& to) {
        QStringList out;
        const docdb::QuerySnapshot snap = await(RetourDefectueux::queryRapport(world.db(), u, "B1", from, to).get());
        for (const auto& d : snap.docs()) out << d.id();
        return out;
    };
    // Bounds carrying a time of day still cover the whole day, newest first.
    EXPECT_EQ(ids(user, QDateTime(day, QTime(15, 0)), QDateTime(day, QTime(9, 30))), (QStringList{"last", "first"}));
    // A user without an enterprise gets the returns stored without one, and none of E1's, even
    // though the shop and the day are the same.
    Utilisateur without = owner();
    without.entreprise.reset();
    EXPECT_EQ(ids(without, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0))), QStringList{"no_enterprise"});
    // With no user at all the enterprise is empty text, so building the query needs no special
    // case for a missing session.
    EXPECT_EQ(RetourDefectueux::entrepriseOf(std::nullopt), QString());
}
