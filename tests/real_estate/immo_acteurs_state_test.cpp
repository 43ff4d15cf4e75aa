// The actor list's state: the search that stands in for the kind filter until it is emptied,
// the stored cards-or-table choice, each control's right, and the deletion, personal-data
// export and anonymisation.
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "real_estate/immo_acteurs_state.h"
#include "real_estate_fixture.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

using docdb::Map;

namespace {

// Tests create actors through the model, open a list state on them and wait for the rows, since
// the list loads asynchronously.
class ImmoActeursStateTest : public RealEstateFixture {
protected:
    // Creates an actor of the test's shop and returns its id. The write is settled and the clock
    // moved on before returning, so the order of the calls is also the order of creation.
    QString add(const QString& prenom, const QString& nom, const QString& type) {
        Map m{{"prenom", prenom}, {"nom", nom}, {"type", type}, {"boutique", shop().toEmbeddedJson()}};
        const QString id = ActeurImmobilier::create(sources(), &m).id();
        settleWrites();
        world.clock.advance(1000);  // each one newer than the one before
        return id;
    }
    // Sorted, so that expected names can be written alphabetically whatever order the list uses;
    // the row order is checked apart, through acteurAt().
    static QStringList names(const ImmoActeursState& st) {
        QStringList out;
        for (int r = 0; r < st.list()->rowCount(); ++r) out << st.list()->data(st.list()->index(r)).toString();
        out.sort();
        return out;
    }
    // The default argument is evaluated where the helper is called, so a failure points to the
    // test's own line. Names are compared only once the list reports itself loaded, and a timeout
    // prints what was shown instead.
    void expectNames(const ImmoActeursState& st, const QStringList& expected, std::source_location at = std::source_location::current()) {
        const bool shown = waitUntil([&] { return st.list()->isLoaded() && names(st) == expected; }, "the list's names");
        if (!shown) ADD_FAILURE_AT(at.file_name(), int(at.line())) << "shown: " << names(st).join(", ").toStdString();
    }
};

}  // namespace

TEST_F(ImmoActeursStateTest, ASearchTextStandsInForTheKindUntilItIsEmptied) {
    add("Mamadou", "Sow", "Propriétaire");
    add("Awa", "Bah", "Locataire");
    add("Ibrahima", "Awada", "Gestionnaire");
    ImmoActeursState st(sources(), TestWorld::kv(), shop());
    expectNames(st, {"Awa Bah", "Ibrahima Awada", "Mamadou Sow"});
    st.setKind(TypeActeur::locataire);
    expectNames(st, {"Awa Bah"});
    // The match is an owner although the kind is still set to tenant: the search replaces the
    // filter, it does not narrow it.
    st.setSearch("sow");
    expectNames(st, {"Mamadou Sow"});
    st.setKind(TypeActeur::gestionnaire);  // waits for the search to be emptied
    expectNames(st, {"Mamadou Sow"});
    st.setSearch("SOW");
    expectNames(st, {"Mamadou Sow"});
    // Emptying the search applies the kind chosen meanwhile, the manager, and not the tenant that
    // was active before the search.
    st.setSearch(QString());
    expectNames(st, {"Ibrahima Awada"});
    st.setKind(std::nullopt);
    expectNames(st, {"Awa Bah", "Ibrahima Awada", "Mamadou Sow"});
    const std::optional<ActeurImmobilier> first = st.acteurAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->prenom, "Ibrahima");  // newest first
}

TEST_F(ImmoActeursStateTest, TheStoredTableModeShowsOutsideAPhoneAndAFlipIsKept) {
    TestWorld::kv().write(LocalKeys::viewTypeImmoActeurs, "table");
    ImmoActeursState st(sources(), TestWorld::kv(), shop());
    EXPECT_TRUE(st.tableMode());
    EXPECT_TRUE(st.tableShown(false));
    // The argument tells whether the screen is a phone. There the table is not shown, but the
    // stored preference stays as it was, as the next check confirms.
    EXPECT_FALSE(st.tableShown(true));
    EXPECT_TRUE(st.tableMode());
    st.setTableMode(false);
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeImmoActeurs).toString(), "grid");
    // A new state reads the choice back from the store, which proves that the flip outlived the
    // first one.
    EXPECT_FALSE(ImmoActeursState(sources(), TestWorld::kv(), shop()).tableMode());
}

TEST_F(ImmoActeursStateTest, EachControlFollowsItsRightAndPersonalDataIsATenantsOnly) {
    ActeurImmobilier tenant, owner;
    tenant.type = TypeActeur::locataire;
    owner.type = TypeActeur::proprietaire;
    ActeurImmobilier manager;
    manager.type = TypeActeur::gestionnaire;
    struct Case {
        QStringList rights;
        bool modify, remove, tenantData;
    };
    // Access to personal data follows the right to modify, not the right to delete: the third row
    // may remove an actor but sees no personal-data control. For owners and managers it stays
    // hidden under all four sets of rights.
    const std::vector<Case> cases{
        {{"consulterActeurs"}, false, false, false},
        {{"ajouterModifierActeurs"}, true, false, true},
        {{"supprimerActeurs"}, false, true, false},
        {{"gererActeurs"}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights.join(",").toStdString());
        // The rights are in place before the state is built, so each row starts from a fresh
        // state.
        signInWith(c.rights);
        ImmoActeursState st(sources(), TestWorld::kv(), shop());
        EXPECT_EQ(st.canModify(), c.modify);
        EXPECT_EQ(st.canDelete(), c.remove);
        EXPECT_EQ(st.showsPersonalData(tenant), c.tenantData);
        EXPECT_FALSE(st.showsPersonalData(owner));
        EXPECT_FALSE(st.showsPersonalData(manager));
    }
}

TEST_F(ImmoActeursStateTest, TheExportIsReadableJsonWithIsoDatesUnderTheTenantsFileName) {
    const QString id = add("Awa", "Bah", "Locataire");
    set("contrats_location/c1", Map{{"boutique", Map{{"id", "B1"}}}, {"locataire", Map{{"id", id}}},
                                    {"date_debut", docdb::Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)))}});
    ImmoActeursState st(sources(), TestWorld::kv(), shop());
    // Only the id is filled in, so the first name found in the export must come from the stored
    // record and not from this object.
    ActeurImmobilier a;
    a.id = id;
    const ImmoActeursState::Export out = await(st.exportData(a));
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(out.fileName, "donnees_locataire_" + id + ".json");
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(out.json, &err);
    ASSERT_EQ(err.error, QJsonParseError::NoError) << out.json.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_TRUE(QDateTime::fromString(o.value("exported_at").toString(), Qt::ISODate).isValid());
    EXPECT_EQ(o.value("acteur").toObject().value("prenom").toString(), "Awa");
    const QJsonObject lease = o.value("contrats").toArray().at(0).toObject();
    // The lease date is stored as a timestamp and must come out as ISO text that still reads as 1
    // March 2025.
    EXPECT_EQ(QDateTime::fromString(lease.value("date_debut").toString(), Qt::ISODate).date(), QDate(2025, 3, 1));
    // Checks the layout as well as the content: the key sits two spaces in and its own fields
    // four.
    EXPECT_TRUE(out.json.contains("\n  \"acteur\": {\n    "));
    // An id without a record gives an error message in the result instead of an exception.
    ActeurImmobilier gone;
    gone.id = QStringLiteral("nobody");
    EXPECT_EQ(await(st.exportData(gone)).error, "Acteur introuvable");
}

TEST_F(ImmoActeursStateTest, DeletingAndAnonymisingReachTheRecord) {
    const QString kept = add("Awa", "Bah", "Locataire");
    const QString gone = add("Mamadou", "Sow", "Propriétaire");
    ImmoActeursState st(sources(), TestWorld::kv(), shop());
    ActeurImmobilier a;
    a.id = gone;
    a.prenom = "Mamadou";
    a.nom = "Sow";
    EXPECT_EQ(ImmoActeursState::deleteMessage(a), "Êtes-vous sûr de vouloir supprimer \"Mamadou Sow\" ?");
    EXPECT_EQ(st.remove(a), "");
    settleWrites();
    EXPECT_FALSE(get("acteurs_immobiliers/" + gone).exists());
    // Only the id changes and the object still carries the other actor's names, so the
    // anonymisation has to find its record by id.
    a.id = kept;
    EXPECT_EQ(await(st.anonymize(a)), "");
    settleWrites();
    EXPECT_EQ(get("acteurs_immobiliers/" + kept).data().value("nom"), docdb::Value("ANONYME"));
    // The same state object is kept while the rights shrink; the refusal below shows that the
    // right is checked at the call, not remembered from construction.
    signInWith({"consulterActeurs"});
    EXPECT_EQ(st.remove(a), "Permission refusée.");
    EXPECT_TRUE(get("acteurs_immobiliers/" + kept).exists());
}

// Needs no fixture, as the layout is a static function from bytes to bytes.
TEST(ImmoActeursStateJson, CompactJsonIsLaidOutTwoSpacesALevelWithItsStringsUntouched) {
    struct Case {
        QByteArray in, out;
    };
    // Empty arrays and objects stay on one line. Braces, commas, colons and escaped quotes inside
    // a string must not count as structure, which the third row checks. In the last row the nested
    // 2 is three levels deep and so sits six spaces in.
    const std::vector<Case> cases{
        {R"({"a":1})", "{\n  \"a\": 1\n}"},
        {R"({"a":[],"b":{}})", "{\n  \"a\": [],\n  \"b\": {}\n}"},
        {R"({"t":"x, {y}: \"z\""})", "{\n  \"t\": \"x, {y}: \\\"z\\\"\"\n}"},
        {R"([1,{"k":[2]}])", "[\n  1,\n  {\n    \"k\": [\n      2\n    ]\n  }\n]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImmoActeursState::indented(c.in), c.out) << c.in.toStdString();
}
