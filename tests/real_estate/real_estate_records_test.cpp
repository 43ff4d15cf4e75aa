/*
 * Turns raw stored maps into property, person, lease and transaction records and checks the
 * fields, the derived labels and the maps written back. Two treatments of odd input are told
 * apart: an unknown kind or status falls back to a default, while a value of the wrong type in a
 * strict field throws records::RecordError. Reading takes the current time as an argument, so
 * results do not depend on the day the tests run. The tests share nothing but that constant, use
 * no database and can run in any order.
 */
#include "real_estate_fixture.h"

#include "foundation/record_fields.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location.h"
#include "real_estate/transaction_immobiliere.h"

#include <gtest/gtest.h>

namespace {

// The hour matters: midnight of this day is already ten hours past, and 23 hours later is the next
// calendar day but not yet a full day away.
const QDateTime kNow = QDateTime(QDate(2025, 3, 5), QTime(10, 0));

// Matching is exact, accents and case included: "occupé" reads as vacant and "bureau" is not taken
// as a use. An unknown or missing kind becomes commercial premises.
TEST(BienImmobilierRecord, KindsStatusesAndLettingUsesReadAsStored) {
    // One stored map and the three values expected from reading it.
    struct Case {
        docdb::Map stored;
        TypeBien type;
        QString affectation;
        StatutBien statut;
    };
    // Without a valid stored use, the kind decides it: a house gives "Logement" and a warehouse
    // "Magasin". A valid one wins over the kind, as in the house let as "Bureau".
    const Case cases[] = {
        {{{"type", "Villa"}}, TypeBien::localCommercial, "Magasin", StatutBien::vacant},
        {{}, TypeBien::localCommercial, "Magasin", StatutBien::vacant},
        {{{"type", "Immeuble"}}, TypeBien::immeuble, "Logement", StatutBien::vacant},
        {{{"type", "Appartement"}, {"statut", "Occupé"}}, TypeBien::appartement, "Logement", StatutBien::occupe},
        {{{"type", "Maison"}, {"statut", "occupé"}}, TypeBien::maison, "Logement", StatutBien::vacant},
        {{{"type", "Bureau"}}, TypeBien::bureau, "Bureau", StatutBien::vacant},
        {{{"type", "Maison"}, {"affectation", "Bureau"}}, TypeBien::maison, "Bureau", StatutBien::vacant},
        {{{"type", "Entrepôt"}, {"affectation", "bureau"}, {"statut", "Hors Service"}}, TypeBien::entrepot, "Magasin",
         StatutBien::horsService},
    };
    for (const Case& c : cases) {
        const BienImmobilier b = BienImmobilier::fromJson("b1", c.stored, kNow);
        EXPECT_EQ(b.type, c.type) << b.typeLabel().toStdString();
        EXPECT_EQ(b.affectationLabel(), c.affectation);
        EXPECT_EQ(b.statut, c.statut);
    }
    // The static variants work on a bare map, such as a copy embedded in another document, and
    // apply the same defaults as a full read.
    EXPECT_EQ(BienImmobilier::affectationLabelFromMap({}), "Magasin");
    EXPECT_EQ(BienImmobilier::destinationContratFromMap({{"type", "Appartement"}}),
              "à titre de logement, à usage d'habitation (résidence principale ou secondaire)");
}

TEST(BienImmobilierRecord, DerivedTextsAndTheBuildingLink) {
    // An empty street and a null city are both skipped, so the address is the district alone with
    // no stray comma.
    BienImmobilier b = BienImmobilier::fromJson("b1", {{"nom", "Villa Sow"}, {"adresse", ""}, {"quartier", "Centre"}, {"ville", docdb::Value()}}, kNow);
    EXPECT_EQ(b.adresseComplete(), "Centre");
    b.quartier = QString();
    EXPECT_EQ(b.adresseComplete(), "");
    b.adresse = "Rue KA-020";
    b.ville = "Conakry";
    EXPECT_EQ(b.adresseComplete(), "Rue KA-020, Conakry");
    // An empty unit number counts as none, and the label falls back to the property's name.
    b.numeroUnite = "";
    EXPECT_EQ(b.libelleUnite(), "Villa Sow");
    b.numeroUnite = "A3";
    EXPECT_EQ(b.libelleUnite(), "A3");
    // The building's name is not enough to make a link; its id is what counts.
    EXPECT_FALSE(BienImmobilier::fromJson("u", {{"immeuble", docdb::Map{{"nom", "Résidence"}}}}, kNow).estDansImmeuble());
    EXPECT_TRUE(BienImmobilier::fromJson("u", {{"immeuble", docdb::Map{{"id", "i1"}, {"nom", "Résidence"}}}}, kNow).estDansImmeuble());
}

TEST(BienImmobilierRecord, TheCopyHasItsTwentySevenKeysInOrderAndAWrongKindFailsTheRead) {
    // The area is given as a whole number on purpose: it is accepted and comes back as a double,
    // whereas a fraction in the whole-number rent is refused below.
    const docdb::Map json = BienImmobilier::fromJson("b1", {{"nom", "Villa"}, {"superficie", 120}}, kNow).toJson();
    QStringList keys;
    for (const auto& [k, v] : json) keys << k;
    EXPECT_EQ(keys.size(), 27);
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys.back(), "search_terme");
    EXPECT_TRUE(json.value("nombre_etages").isNull());
    // Asking for find as well proves that the key is written with a null value and not simply left
    // out.
    EXPECT_TRUE(json.find("immeuble") && json.value("immeuble").isNull());
    EXPECT_EQ(json.value("superficie").toDouble(), 120.0);
    // Text for a room count, a fraction for a rent, text for a date and a number in the list of
    // images: each must fail the whole read instead of being replaced by a default.
    for (const docdb::Map& bad : {docdb::Map{{"nombre_pieces", "3"}}, docdb::Map{{"loyer_base", 1500.5}},
                                  docdb::Map{{"date_creation", "2025-01-01"}}, docdb::Map{{"images", docdb::Array{1}}}})
        EXPECT_THROW(BienImmobilier::fromJson("b1", bad, kNow), records::RecordError);
}

TEST(ActeurImmobilierRecord, KindsAndFullName) {
    EXPECT_EQ(ActeurImmobilier::fromJson("a", {}, kNow).type, TypeActeur::locataire);
    // Without its capital and accent the text is unknown, so it reads as the default, a tenant.
    EXPECT_EQ(ActeurImmobilier::fromJson("a", {{"type", "proprietaire"}}, kNow).type, TypeActeur::locataire);
    EXPECT_EQ(ActeurImmobilier::fromJson("a", {{"type", "Propriétaire"}}, kNow).type, TypeActeur::proprietaire);
    // The record's own full name joins the parts with a space and does not trim, hence the leading
    // space; nomCompletDe, tested below, does trim.
    EXPECT_EQ(ActeurImmobilier::fromJson("a", {{"nom", "Bah"}, {"prenom", ""}}, kNow).nomComplet(), " Bah");
    EXPECT_THROW(ActeurImmobilier::fromJson("a", {{"telephone", 620112233}}, kNow), records::RecordError);
    // Every key is written even when the source map was empty.
    EXPECT_EQ(ActeurImmobilier::fromJson("a", {}, kNow).toJson().size(), 12);
}

// A lease's tenant or a building's owner is an embedded copy: its name is read from the map,
// where a part may be missing or of another kind.
TEST(ActeurImmobilierRecord, TheFullNameOfACopyIsTrimmedAndSkipsWhatIsNoText) {
    const struct {
        const char* what;
        docdb::Map copy;
        QString name;
    } cases[] = {
        {"both parts", {{"prenom", "Aïssatou"}, {"nom", "Bah"}}, "Aïssatou Bah"},
        {"no first name", {{"nom", "Bah"}}, "Bah"},
        {"an empty last name", {{"prenom", "Aïssatou"}, {"nom", ""}}, "Aïssatou"},
        {"a part of another kind", {{"prenom", 12}, {"nom", "Bah"}}, "Bah"},
        {"nothing", {}, ""},
    };
    // A first name stored as 12 is skipped here, while a number in the phone field makes fromJson
    // throw.
    for (const auto& c : cases) EXPECT_EQ(ActeurImmobilier::nomCompletDe(c.copy), c.name) << c.what;
}

TEST(ContratLocationRecord, StatusFrequencyAndExpiry) {
    EXPECT_EQ(ContratLocation::fromJson("c", {}, kNow).statutLabel(), "Actif");
    // "Expire" lacks its accent, so it is unknown and the lease reads as active.
    EXPECT_EQ(ContratLocation::fromJson("c", {{"statut", "Expire"}}, kNow).statut, StatutContrat::actif);
    EXPECT_EQ(ContratLocation::fromJson("c", {{"statut", "Résilié"}}, kNow).statut, StatutContrat::resilie);
    // The payment interval is read leniently: the text "3" is parsed, while unreadable text, zero,
    // a negative number and a fraction all become 1, so the interval is at least one month.
    const std::pair<docdb::Value, qint64> frequencies[] = {{docdb::Value("3"), 3}, {docdb::Value("abc"), 1}, {docdb::Value(0), 1},
                                                           {docdb::Value(-2), 1}, {docdb::Value(2.5), 1},   {docdb::Value(6), 6}};
    for (const auto& [stored, read] : frequencies)
        EXPECT_EQ(ContratLocation::fromJson("c", {{"periodicite_paiement_mois", stored}}, kNow).periodicitePaiementMois, read);
    // One and twelve months have names of their own; another interval such as 6 is spelled out
    // with its number.
    ContratLocation c = ContratLocation::fromJson("c", {{"periodicite_paiement_mois", 6}}, kNow);
    EXPECT_EQ(c.periodiciteLabel(), "Tous les 6 mois");
    c.periodicitePaiementMois = 1;
    EXPECT_EQ(c.periodiciteLabel(), "Mensuel");
    c.periodicitePaiementMois = 12;
    EXPECT_EQ(c.periodiciteLabel(), "Annuel");
    // Days are counted in full 24-hour steps. An end 23 hours away counts as 0 and is not near, 30
    // days and 5 hours count as 30 and are, and 31 is too far. A lease already ended is not near
    // either.
    const std::pair<QDateTime, bool> ends[] = {{kNow.addDays(-1), false},
                                               {kNow.addSecs(23 * 3600), false},
                                               {kNow.addDays(30).addSecs(5 * 3600), true},
                                               {kNow.addDays(31), false}};
    for (const auto& [fin, proche] : ends) {
        c.dateFin = fin;
        EXPECT_EQ(c.estProcheExpiration(kNow), proche) << fin.toString(Qt::ISODate).toStdString();
    }
    // Unlike the interval, the rent is strict: digits stored as text are refused.
    EXPECT_THROW(ContratLocation::fromJson("c", {{"loyer_mensuel", "150000"}}, kNow), records::RecordError);
    EXPECT_EQ(ContratLocation::fromJson("c", {}, kNow).toJson().size(), 20);
}

// The instalment number tolerates bad input and the amount does not, so a damaged amount is never
// read as a wrong sum.
TEST(TransactionImmobiliereRecord, LenientScheduleStrictAmountAndTheLabels) {
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"type", "Dépôt"}}, kNow).type, TypeTransaction::loyer);
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {}, kNow).statut, StatutTransaction::enAttente);
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"numero_echeance", "3"}}, kNow).numeroEcheance, 3);
    // A double is not accepted as an instalment number, even a whole one like 2.0, and leaves it
    // empty; the text "3" is accepted.
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"numero_echeance", 2.0}}, kNow).numeroEcheance, std::nullopt);
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"numero_echeance", "x"}}, kNow).numeroEcheance, std::nullopt);
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"commande_id", 123}}, kNow).commandeId, QString("123"));
    EXPECT_THROW(TransactionImmobiliere::fromJson("t", {{"montant", "1500"}}, kNow), records::RecordError);
    // For the amount, the same whole-valued double throws.
    EXPECT_THROW(TransactionImmobiliere::fromJson("t", {{"montant", 1500.0}}, kNow), records::RecordError);
    // Zero charges count as no charges, so the label changes with a positive amount only, and only
    // for a rent: the "Charges" kind keeps its label.
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"montant_charges", 0}}, kNow).typeLabel(), "Loyer");
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {}, kNow).typeLabel(), "Loyer");
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"montant_charges", 5000}}, kNow).typeLabel(), "Loyer + charges");
    EXPECT_EQ(TransactionImmobiliere::fromJson("t", {{"type", "Charges"}, {"montant_charges", 5000}}, kNow).typeLabel(), "Charges");

    // The due time is compared with the current time, so a payment due today at midnight is late
    // by 10:00.
    const QDateTime midnight(kNow.date(), QTime(0, 0));
    EXPECT_TRUE(TransactionImmobiliere::fromJson("t", {{"date_prevue", midnight}}, kNow).estEnRetard(kNow));
    // A transaction already marked late answers false: the check finds pending ones whose date has
    // passed, not those already marked.
    EXPECT_FALSE(TransactionImmobiliere::fromJson("t", {{"date_prevue", midnight}, {"statut", "En Retard"}}, kNow).estEnRetard(kNow));
    EXPECT_FALSE(TransactionImmobiliere::fromJson("t", {{"date_prevue", midnight}, {"statut", "Payé"}}, kNow).estEnRetard(kNow));

    // Absent rent details are left out of the written map, unlike the property record, which
    // writes its empty fields as null.
    const docdb::Map deposit = TransactionImmobiliere::fromJson("t", {{"type", "Caution"}, {"montant", 300000}}, kNow).toJson();
    EXPECT_EQ(deposit.size(), 14);
    for (const char* key : {"montant_loyer", "montant_charges", "periode_debut", "periode_fin", "periodicite_mois"})
        EXPECT_FALSE(deposit.find(key)) << key;
}

}  // namespace
