// The actor form's state: the blank rule of the optional fields (left out of a creation,
// deleted from an edit, the tenant copies following), the checks, the imposed kind and the
// refusal of a user without the right.
#include "real_estate/immo_acteur_form_state.h"
#include "real_estate_fixture.h"

using docdb::Map;

namespace {

// Runs the form's state against the fixture's store. Tests fill the state through its setters,
// save, then compare the returned outcome with the documents really stored.
class ImmoActeurFormStateTest : public RealEstateFixture {
protected:
    // Awaits the save and then lets the pending writes land, so that a test can read the stored
    // documents as soon as this returns.
    ImmoActeurFormState::Outcome save(ImmoActeurFormState& st) {
        auto saving = st.save();
        auto out = await(std::move(saving));
        settleWrites();
        return out;
    }
    // An actor with all the optional identity and contact fields filled, so that an edit has
    // something to clear. No address is set.
    static ActeurImmobilier awa() {
        ActeurImmobilier a;
        a.id = QStringLiteral("a1");
        a.prenom = QStringLiteral("Awa");
        a.nom = QStringLiteral("Bah");
        a.type = TypeActeur::locataire;
        a.email = QStringLiteral("awa@exemple.gn");
        a.telephone = QStringLiteral("620000000");
        a.pieceIdentite = QStringLiteral("CNI");
        a.numeroPieceIdentite = QStringLiteral("N-1");
        a.dateCreation = QDateTime(QDate(2025, 1, 2), QTime(9, 0));
        return a;
    }
    // Stores the actor and two documents that embed a copy of him as tenant, a lease and a
    // transaction. The record drops the id, which its path already gives, while the copies keep it
    // because it is their one link back to the record.
    void seedAwa() {
        Map stored = awa().toJson();
        stored.remove("id");
        stored.insert("boutique", Map{{"id", "B1"}});
        set("acteurs_immobiliers/a1", stored);
        set("contrats_location/c1", Map{{"boutique", Map{{"id", "B1"}}}, {"locataire", awa().toJson()}, {"statut", "Actif"}});
        set("transactions_immobilieres/t1", Map{{"boutique", Map{{"id", "B1"}}}, {"locataire", awa().toJson()}, {"statut", "Payé"}});
    }
};

}  // namespace

TEST_F(ImmoActeurFormStateTest, ACreationLeavesBlankFieldsOutTrimsTheOthersAndKeepsTheNamesAsTyped) {
    ImmoActeurFormState st(sources(), shop(), std::nullopt, std::nullopt);
    EXPECT_EQ(st.title(), "Nouvel acteur");
    EXPECT_EQ(st.subtitle(), "Fiche acteur immobilier");
    EXPECT_TRUE(st.showsKind());
    // A new actor is a tenant until another kind is chosen; the setter below changes that.
    EXPECT_EQ(st.type(), TypeActeur::locataire);
    st.setType(TypeActeur::gestionnaire);
    st.setPrenom(QStringLiteral(" Mamadou "));
    st.setNom(QStringLiteral("Sow"));
    st.setTelephone(QStringLiteral("   "));
    st.setEmail(QStringLiteral("  "));
    st.setAdresse(QStringLiteral("  Kaloum, Conakry "));
    const ImmoActeurFormState::Outcome out = save(st);
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    EXPECT_EQ(out.message, "Acteur créé avec succès");
    EXPECT_EQ(out.title, "Succès");
    ASSERT_TRUE(out.acteur);
    const Map doc = get("acteurs_immobiliers/" + out.acteur->id).data();
    // The first name keeps its outer spaces, while the address goes from "  Kaloum, Conakry " to
    // "Kaloum, Conakry". Searching or comparing stored names has to allow for this.
    EXPECT_EQ(doc.value("prenom"), docdb::Value(" Mamadou "));
    EXPECT_EQ(doc.value("type"), docdb::Value("Gestionnaire"));
    EXPECT_EQ(doc.value("adresse"), docdb::Value("Kaloum, Conakry"));
    // A blank optional field must leave no key at all, not an empty string. Phone and email were
    // typed as spaces, the two identity fields were never set, and both cases end the same way.
    for (const char* absent : {"telephone", "email", "piece_identite", "numero_piece_identite"})
        EXPECT_FALSE(doc.contains(absent)) << absent;
    EXPECT_EQ(doc.value("boutique").toMap().value("id"), docdb::Value("B1"));
    // The shop is embedded in the record as a copy, so a credential left in that copy would be
    // repeated in each actor created.
    EXPECT_FALSE(doc.value("boutique").toMap().contains("djomy_client_secret"));
    EXPECT_FALSE(doc.value("boutique").toMap().contains("token"));
    EXPECT_EQ(out.acteur->adresse, QStringLiteral("Kaloum, Conakry"));
}

TEST_F(ImmoActeurFormStateTest, NamesOfSpacesAreRefusedAndOnlyANonBlankNonAddressBlocksTheEmail) {
    struct Case {
        const char* prenom;
        const char* nom;
        const char* email;
        bool prenomError, nomError, emailError;
    };
    // An email of spaces counts as blank and passes, and a valid one passes with spaces around it.
    // The last row shows that errors add up: the empty name and the address "a@b" are reported
    // together.
    const std::vector<Case> cases{
        {"Awa", "Bah", "", false, false, false},
        {"Awa", "Bah", "   ", false, false, false},
        {"Awa", "Bah", " awa@exemple.gn ", false, false, false},
        {"Awa", "Bah", "awa-exemple", false, false, true},
        {"   ", "Bah", "", true, false, false},
        {"Awa", "", "a@b", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prenom) + "|" + c.nom + "|" + c.email);
        ImmoActeurFormState st(sources(), shop(), std::nullopt, std::nullopt);
        st.setPrenom(c.prenom);
        st.setNom(c.nom);
        st.setEmail(c.email);
        const ImmoActeurFormState::Errors e = st.validate();
        EXPECT_EQ(!e.prenom.isEmpty(), c.prenomError);
        EXPECT_EQ(!e.nom.isEmpty(), c.nomError);
        EXPECT_EQ(!e.email.isEmpty(), c.emailError);
        // A rejected form must also be refused by save() itself, not just by validate(), so the
        // count of records is compared before and after.
        if (e.any()) {
            const qint64 before = count("acteurs_immobiliers");
            EXPECT_FALSE(save(st).saved);
            EXPECT_EQ(count("acteurs_immobiliers"), before);
        }
    }
}

// Starts from stored copies as well as the record, because an edit has to reach all three
// documents. Clearing is shown in two ways: an empty string for the email and no value for the
// identity document.
TEST_F(ImmoActeurFormStateTest, AnEditDeletesClearedFieldsFromTheRecordAndItsTenantCopies) {
    seedAwa();
    ImmoActeurFormState st(sources(), shop(), awa(), std::nullopt);
    EXPECT_EQ(st.title(), "Modifier l'acteur");
    EXPECT_EQ(st.subtitle(), "Fiche acteur immobilier");
    EXPECT_EQ(st.email(), "awa@exemple.gn");
    EXPECT_EQ(st.pieceIdentite(), QStringLiteral("CNI"));
    st.setEmail(QString());
    st.setPieceIdentite(std::nullopt);  // "—"
    // The spaces inside and around go, and the country prefix is added: " 621 11 22 33 " is stored
    // as "+224621112233".
    st.setTelephone(QStringLiteral(" 621 11 22 33 "));
    // The actor stops being a tenant here, yet the copies in his lease and transaction must still
    // follow the edit.
    st.setType(TypeActeur::proprietaire);
    const ImmoActeurFormState::Outcome out = save(st);
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    EXPECT_EQ(out.message, "Acteur modifié");
    ASSERT_TRUE(out.acteur);
    EXPECT_FALSE(out.acteur->email);
    EXPECT_FALSE(out.acteur->pieceIdentite);
    EXPECT_EQ(out.acteur->type, TypeActeur::proprietaire);
    // Clearing the kind of identity document leaves its number alone; the two fields are
    // independent.
    EXPECT_EQ(out.acteur->numeroPieceIdentite, QStringLiteral("N-1"));
    const Map doc = get("acteurs_immobiliers/a1").data();
    EXPECT_FALSE(doc.contains("email"));
    EXPECT_FALSE(doc.contains("piece_identite"));
    EXPECT_EQ(doc.value("telephone"), docdb::Value("+224621112233")) << "one stored form for every phone";
    EXPECT_EQ(doc.value("type"), docdb::Value("Propriétaire"));
    for (const char* copy : {"contrats_location/c1", "transactions_immobilieres/t1"}) {
        SCOPED_TRACE(copy);
        const Map locataire = get(copy).data().value("locataire").toMap();
        // In a copy the email has to read as null, a looser check than the one on the record,
        // where the key itself must be gone.
        EXPECT_TRUE(locataire.value("email").isNull());
        EXPECT_EQ(locataire.value("telephone"), docdb::Value("+224621112233"));
        EXPECT_EQ(locataire.value("id"), docdb::Value("a1"));
    }
}

// The last constructor argument imposes a kind: the kind field is hidden, the titles speak of a
// tenant, and the stored type ignores setType().
TEST_F(ImmoActeurFormStateTest, TheLeaseFormsTenantIsStoredAsATenantUnderItsOwnTitle) {
    ImmoActeurFormState st(sources(), shop(), std::nullopt, TypeActeur::locataire);
    EXPECT_FALSE(st.showsKind());
    EXPECT_EQ(st.title(), "Nouveau locataire");
    EXPECT_EQ(st.subtitle(), "Fiche locataire");
    st.setType(TypeActeur::proprietaire);  // no field sets it; the imposed kind holds
    st.setPrenom("Fanta");
    st.setNom("Camara");
    const ImmoActeurFormState::Outcome out = save(st);
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(get("acteurs_immobiliers/" + out.acteur->id).data().value("type"), docdb::Value("Locataire"));
    // The tenant titles belong to a creation. With an existing actor the general ones return, even
    // though the kind is still imposed.
    ImmoActeurFormState edit(sources(), shop(), *out.acteur, TypeActeur::locataire);
    EXPECT_EQ(edit.title(), "Modifier l'acteur");
    EXPECT_EQ(edit.subtitle(), "Fiche acteur immobilier");
}

TEST_F(ImmoActeurFormStateTest, AUserWithoutTheRightIsToldAndNothingIsWritten) {
    // Viewing is the one right given, so the form can be filled in but the save is refused.
    signInWith({"consulterActeurs"});
    ImmoActeurFormState st(sources(), shop(), std::nullopt, std::nullopt);
    st.setPrenom("Awa");
    st.setNom("Bah");
    const ImmoActeurFormState::Outcome out = save(st);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.message, "Permission refusée.");
    EXPECT_EQ(out.title, "Erreur");
    // The saving flag must drop after a refusal too, or the form would stay busy and could not be
    // sent again.
    EXPECT_FALSE(st.saving());
    EXPECT_EQ(count("acteurs_immobiliers"), 0);
}
