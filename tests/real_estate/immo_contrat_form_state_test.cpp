// The lease form's state: what it loads, the preview it announces, the checks of its fields,
// the refusals of a save, an edit that keeps its property and tenant, and the documents
// written as soon as they change.
#include "real_estate_fixture.h"

#include "docdb/types.h"
#include "foundation/app_translations.h"
#include "real_estate/immo_contrat_form_state.h"
#include "real_estate/immobilier_contrat_service.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;
using Kind = ImmoContratFormState::Outcome::Kind;

// Seeds a shop with properties and a tenant, then drives the lease form as a user would: load,
// choose, set the terms, save. The form helper returns a state already loaded, either for a new
// lease, for a lease to edit or with a property chosen beforehand. Saves go through the state, and
// the tests then read the documents back, after settleWrites, to see what was really written. The
// shared client can fail one read to test the retry.
class ImmoContratFormStateTest : public RealEstateFixture {
protected:
    ImmoContratFormStateTest() {
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        // P1 costs 100000 in rent plus 10000 in charges, so the preview amounts are multiples of
        // 110000.
        bien("P1", "Villa Sow", 100000, 10000, "2025-01-02");
        // P0 has no rent, which serves the refused save, and it is created a day after P1, which
        // makes the order of the list visible.
        bien("P0", "Studio Dixinn", 0, 0, "2025-01-03");
        set("biens_immobiliers/I1", Map{{"nom", "Immeuble Kaloum"}, {"type", "Immeuble"}, {"boutique", Map{{"id", "B1"}}},
                                        {"loyer_base", qint64(500000)}, {"date_creation", at(2025, 1, 4)}});
        acteur("A1", "Awa", "Bah", "Locataire");
    }
    static QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // The creation date comes as ISO text because it only serves to order the properties.
    void bien(const QString& id, const QString& nom, qint64 loyer, qint64 charges, const QString& created) {
        set("biens_immobiliers/" + id, Map{{"nom", nom}, {"type", "Appartement"}, {"statut", "Vacant"}, {"boutique", Map{{"id", "B1"}}},
                                           {"loyer_base", loyer}, {"charges_base", charges},
                                           {"date_creation", QDateTime::fromString(created, Qt::ISODate)}});
    }
    void acteur(const QString& id, const QString& prenom, const QString& nom, const QString& type) {
        set("acteurs_immobiliers/" + id, Map{{"prenom", prenom}, {"nom", nom}, {"type", type}, {"boutique", Map{{"id", "B1"}}},
                                             {"date_creation", at(2025, 1, 1)}});
    }
    // Passing a lease opens the form for editing, and passing only a property opens a new lease
    // with that property chosen. The load is awaited here, so a failure must be set up before this
    // call.
    std::unique_ptr<ImmoContratFormState> form(std::optional<ContratLocation> contrat = std::nullopt,
                                               std::optional<BienImmobilier> preselection = std::nullopt) {
        auto s = std::make_unique<ImmoContratFormState>(sources(), shop(), std::move(contrat), std::move(preselection));
        await(s->load());
        return s;
    }
    ContratLocation read(const QString& id) { return ContratLocation::fromJson(id, get("contrats_location/" + id).data()); }
    BienImmobilier readBien(const QString& id) { return BienImmobilier::fromJson(id, get("biens_immobiliers/" + id).data()); }
    // Saves and returns the new id, or an empty text when no lease came back. EXPECT does not stop
    // the test, so callers that depend on the id should check it. The writes are settled before
    // returning, so the documents can be read straight away.
    QString created(ImmoContratFormState& s) {
        const ImmoContratFormState::Outcome out = await(s.save());
        EXPECT_EQ(out.kind, Kind::created) << out.title.toStdString() << " " << out.message.toStdString();
        settleWrites();
        return out.contrat ? out.contrat->id : QString();
    }
};

TEST_F(ImmoContratFormStateTest, LoadsLettablePropertiesAndOffersTheOwnerOnlyWhenThereIsOne) {
    auto s = form();
    ASSERT_TRUE(s->loadError().isEmpty());
    EXPECT_FALSE(s->loading());
    QStringList noms;
    for (const BienImmobilier& b : s->biens()) noms << b.nom;
    // The building I1 is the newest of the three, so it would come first if buildings were
    // offered.
    EXPECT_EQ(noms, (QStringList{"Studio Dixinn", "Villa Sow"})) << "newest first, no building";
    ASSERT_EQ(s->locataires().size(), 1u);
    EXPECT_FALSE(s->showsProprietaire());
    EXPECT_EQ(s->title(), "Nouveau contrat");

    s->chooseBien("P1");
    s->chooseLocataire("A1");
    const QString id = created(*s);
    ASSERT_FALSE(id.isEmpty());
    // Without an owner, the lease stores an empty map rather than leaving the field out.
    EXPECT_EQ(field("contrats_location/" + id, "proprietaire"), Value(Map{}));
    // Saving a lease also marks its property as occupied, in a second document.
    EXPECT_EQ(field("biens_immobiliers/P1", "statut"), Value("Occupé"));

    acteur("O1", "Moussa", "Sow", "Propriétaire");
    // The owner was added after the first form had loaded, so a new form is built to read it.
    auto withOwner = form();
    EXPECT_TRUE(withOwner->showsProprietaire());
}

TEST_F(ImmoContratFormStateTest, ThePreviewCutsTheDurationAsTheScheduleDoes) {
    auto s = form();
    EXPECT_TRUE(s->previewLines().isEmpty()) << "no property, no preview";
    s->chooseBien("P1");
    struct Case {
        QString duree;
        qint64 frequence;
        QString echeances;
        QString total;
    };
    // The count is the duration divided by the frequency, rounded up: 10 months every 3 give 4
    // instalments of 3 × 110000 = 330000 at most. The total still covers 10 months, 1100000,
    // because the last instalment is shorter. When the duration is below the frequency, as with 2
    // months every 6, the single instalment is cut to 2 months.
    const QList<Case> cases{
        {"12", 12, "1 échéance · " + s->money(12 * 110000) + " / échéance (loyer + charges)", s->money(12 * 110000) + " sur 12 mois"},
        {"10", 3, "4 échéances · " + s->money(3 * 110000) + " / échéance (loyer + charges)", s->money(10 * 110000) + " sur 10 mois"},
        {"2", 6, "1 échéance · " + s->money(2 * 110000) + " / échéance (loyer + charges)", s->money(2 * 110000) + " sur 2 mois"},
    };
    for (const Case& c : cases) {
        s->setDureeText(c.duree);
        s->setPeriodicite(c.frequence);
        const QStringList lines = s->previewLines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1], c.echeances) << c.duree.toStdString();
        EXPECT_EQ(lines[2], "Total contractuel : " + c.total);
    }
    // The duration is still the 2 months of the last case. The first line gives the chosen
    // frequency as it is, even when it is longer than the lease.
    s->setPeriodicite(3);
    EXPECT_EQ(s->previewLines()[0], "Durée du contrat : 2 mois — paiement : tous les 3 mois");
    // Some frequencies have a name of their own, such as 1 and 12; others, such as 4, get the
    // general wording.
    EXPECT_EQ(ImmoContratFormState::periodiciteLabel(1), "Mensuel (1 mois)");
    EXPECT_EQ(ImmoContratFormState::periodiciteLabel(12), "Annuel (12 mois)");
    EXPECT_EQ(ImmoContratFormState::periodiciteLabel(4), "Tous les 4 mois");
}

TEST_F(ImmoContratFormStateTest, TheDurationIsAWholeNumberOfAtLeastOneMonth) {
    auto s = form();
    s->chooseBien("P1");
    s->chooseLocataire("A1");
    // One month after 31 January would be 31 February. With 28 days in February 2025, the three
    // extra days lead to 3 March.
    s->setDateDebut(QDate(2025, 1, 31));
    s->setDureeText("1");
    EXPECT_EQ(s->dateFinText(), "03/03/2025") << "a day past the month's end rolls over";
    struct Case {
        QString text;
        QString error;
    };
    const QList<Case> cases{{"", "Ce champ ne peut pas être vide."},
                            {"douze", "Ce champ nécessite un entier valide."},
                            {"1.5", "Ce champ nécessite un entier valide."},
                            {"0", "La durée doit être d'au moins 1 mois."},
                            {"-3", "La durée doit être d'au moins 1 mois."}};
    // Three refusals are told apart: nothing typed, text that is not a whole number, and a number
    // below 1. None of them replaces the valid duration of 1 set before the loop.
    for (const Case& c : cases) {
        s->setDureeText(c.text);
        EXPECT_EQ(s->duree(), 1) << "the preview stays at the last valid duration: " << c.text.toStdString();
        EXPECT_FALSE(s->validate());
        EXPECT_EQ(s->errorOf(ImmoContratFormState::fieldDuree), c.error) << c.text.toStdString();
        // Saving checks the fields itself, so a caller that skips validate still cannot write a
        // bad duration.
        EXPECT_EQ(await(s->save()).kind, Kind::invalid);
    }
    settleWrites();
    EXPECT_EQ(count("contrats_location"), 0);
    // The form kit's messages follow the user's language.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    s->setDureeText("");
    // The error text is produced by validate, so it must run again after the language changes.
    s->validate();
    EXPECT_EQ(s->errorOf(ImmoContratFormState::fieldDuree), "This field cannot be empty.");
    s->setDureeText("douze");
    s->validate();
    EXPECT_EQ(s->errorOf(ImmoContratFormState::fieldDuree), "This field requires a valid integer.");
    // The locale is shared by the whole process. Without this reset, later checks expecting French
    // messages would read English ones.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // Spaces around the number are accepted, and the duration becomes 6.
    s->setDureeText(" 6 ");
    EXPECT_TRUE(s->validate());
    EXPECT_EQ(s->duree(), 6);
}

TEST_F(ImmoContratFormStateTest, ARefusedSaveWritesNothingAndSaysWhy) {
    auto s = form();
    // Nothing has been chosen yet, so one validation reports both the property and the tenant
    // instead of stopping at the first.
    EXPECT_FALSE(s->validate());
    EXPECT_EQ(s->errorOf(ImmoContratFormState::fieldBien), "Ce champ ne peut pas être vide.");
    EXPECT_EQ(s->errorOf(ImmoContratFormState::fieldLocataire), "Ce champ ne peut pas être vide.");

    // The fields are complete here, so the refusal comes from the missing rent of P0 and not from
    // validation. Its kind is "refused" rather than "invalid".
    s->chooseBien("P0");
    s->chooseLocataire("A1");
    EXPECT_TRUE(s->loyerManquant());
    ImmoContratFormState::Outcome out = await(s->save());
    EXPECT_EQ(out.kind, Kind::refused);
    EXPECT_EQ(out.title, "Loyer manquant");
    EXPECT_EQ(out.message, "Définissez le loyer mensuel sur la fiche du bien avant de créer le contrat.");

    // A property already let: the service's refusal, under its own title.
    s->chooseBien("P1");
    EXPECT_FALSE(s->loyerManquant());
    // The same form recovers once a property with a rent is chosen, and this save succeeds.
    ASSERT_FALSE(created(*s).isEmpty());
    // P1 now has an active lease but can still be chosen in a new form. The refusal comes at the
    // save.
    auto again = form();
    again->chooseBien("P1");
    again->chooseLocataire("A1");
    out = await(again->save());
    EXPECT_EQ(out.kind, Kind::refused);
    EXPECT_EQ(out.title, "Contrat");
    EXPECT_EQ(out.message, "Ce bien a déjà un contrat actif.");
    settleWrites();
    // The one lease is the successful save; neither refusal left a document behind.
    EXPECT_EQ(count("contrats_location"), 1);
}

TEST_F(ImmoContratFormStateTest, AnEditKeepsItsPropertyAndTenantAndWritesItsTerms) {
    acteur("A2", "Ibrahima", "Diallo", "Locataire");
    auto s = form();
    s->chooseBien("P1");
    s->chooseLocataire("A1");
    const QString id = created(*s);
    // The property's rent changed since: the edit copies the current one.
    Map p = get("biens_immobiliers/P1").data();
    // The lease was written with 100000, so the 120000 checked after the edit can only come from
    // the property.
    p.insert("loyer_base", qint64(120000));
    set("biens_immobiliers/P1", p);

    // The form receives the lease as read back from the store, not the object returned by the
    // save.
    auto edit = form(read(id));
    EXPECT_TRUE(edit->editing());
    EXPECT_EQ(edit->title(), "Modifier le contrat");
    EXPECT_EQ(edit->bienId(), "P1");
    EXPECT_EQ(edit->locataireId(), "A1");
    // While editing, these three calls are ignored: the property and the tenant belong to the
    // lease and stay P1 and A1. Adding a new tenant, which selects it in a new lease, has no such
    // effect here.
    edit->chooseBien("P0");
    edit->chooseLocataire("A2");
    edit->addLocataire(ActeurImmobilier::fromJson("A2", get("acteurs_immobiliers/A2").data()));
    EXPECT_EQ(edit->bienId(), "P1");
    EXPECT_EQ(edit->locataireId(), "A1");
    edit->setDureeText("24");
    edit->setPeriodicite(3);
    edit->setCaution(200000);
    const ImmoContratFormState::Outcome out = await(edit->save());
    EXPECT_EQ(out.kind, Kind::updated);
    EXPECT_EQ(out.message, "Contrat modifié");
    settleWrites();
    const ContratLocation c = read(id);
    EXPECT_EQ(c.duree, 24);
    EXPECT_EQ(c.periodicitePaiementMois, 3);
    EXPECT_EQ(c.loyerMensuel, 120000);
    EXPECT_EQ(c.caution, 200000);
    // The end date is not kept from the old lease: it is computed again from the same start with
    // the new duration of 24 months.
    EXPECT_EQ(c.dateFin, ImmobilierContratService::computeDateFin(c.dateDebut, 24));
    EXPECT_EQ(c.bien.value("id"), Value("P1"));
    EXPECT_EQ(c.locataire.value("id"), Value("A1"));
    // The ignored choice leaves no trace on P0, which is still vacant after the save.
    EXPECT_EQ(field("biens_immobiliers/P0", "statut"), Value("Vacant"));
}

TEST_F(ImmoContratFormStateTest, DocumentsOfAnEditedLeaseAreWrittenAtOnce) {
    auto s = form();
    s->chooseBien("P1");
    s->chooseLocataire("A1");
    const QString id = created(*s);
    auto edit = form(read(id));
    // No save is called: setting the documents of an existing lease starts the write by itself, so
    // settling is enough before reading it back.
    edit->setDocuments({"https://files.test/a.pdf", "https://files.test/b.pdf"});
    settleWrites();
    EXPECT_EQ(read(id).documentsUrls, (QStringList{"https://files.test/a.pdf", "https://files.test/b.pdf"}));
    // A new lease has nowhere to write them.
    auto fresh = form();
    // This form has no lease id yet, and the existing lease must keep its two documents.
    fresh->setDocuments({"https://files.test/c.pdf"});
    settleWrites();
    EXPECT_EQ(read(id).documentsUrls.size(), 2);
}

TEST_F(ImmoContratFormStateTest, APreselectedPropertyBringsItsTenantAndANewTenantIsChosen) {
    Map p = get("biens_immobiliers/P1").data();
    // The property records its current tenant, and that record is what the form uses to choose
    // one.
    p.insert("locataire_actuel", Map{{"id", "A1"}, {"nom", "Bah"}});
    set("biens_immobiliers/P1", p);
    auto s = form(std::nullopt, readBien("P1"));
    EXPECT_EQ(s->bienId(), "P1");
    EXPECT_EQ(s->locataireId(), "A1");
    // Only the tenant is filled in; no owner is chosen for the user.
    EXPECT_TRUE(s->proprietaireId().isEmpty());
    // This value stands for the list entry that asks for a new tenant. Choosing it keeps A1
    // selected, so the constant cannot end up in a lease as an id.
    s->chooseLocataire(ImmoContratFormState::nouveauLocataire);
    EXPECT_EQ(s->locataireId(), "A1") << "the entry is not a tenant";
    ActeurImmobilier nouveau;
    nouveau.id = "A9";
    nouveau.prenom = "Fanta";
    nouveau.nom = "Camara";
    // A9 exists only in memory. Adding it puts it in the list beside A1, hence 2 tenants, and
    // selects it at once without another load.
    s->addLocataire(nouveau);
    EXPECT_EQ(s->locataireId(), "A9");
    EXPECT_EQ(s->locataires().size(), 2u);
    EXPECT_EQ(s->selectedLocataire()->nomComplet(), "Fanta Camara");
}

TEST_F(ImmoContratFormStateTest, AFailedLoadKeepsItsErrorForTheRetry) {
    // The failure is armed before the form helper runs, because that helper already awaits the
    // first load.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("unavailable", "server down"), false, 1);
    auto s = form();
    EXPECT_FALSE(s->loading());
    EXPECT_FALSE(s->loadError().isEmpty());
    // A failed load leaves no properties to choose from, and the error text tells this apart from
    // a shop without any.
    EXPECT_TRUE(s->biens().empty());
    // The retry uses the same state object. Success clears the error and brings in P0 and P1, the
    // building I1 being left out.
    await(s->load());
    EXPECT_TRUE(s->loadError().isEmpty());
    EXPECT_EQ(s->biens().size(), 2u);
}

}  // namespace
