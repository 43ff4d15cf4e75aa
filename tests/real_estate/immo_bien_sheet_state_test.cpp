// A property's sheet without its widgets: its header and figures, the characteristics shown,
// the grid's columns, the tenants read once (and again after a failure) and the tenant's choice.
#include "real_estate_fixture.h"

#include "real_estate/immo_bien_sheet_state.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {
using docdb::Map;

// Builds properties in memory from maps and stores tenants as documents, then checks what the
// sheet state derives from them. A state takes the sources, a shop, a property and an optional
// building. Its header, figures and tenant card can be read at once, while the drop-down needs
// loadLocataires to finish first. Choosing a tenant goes on to the stored property, so the tests
// that assign one compare the state with the document read back.
class ImmoBienSheetStateTest : public RealEstateFixture {
protected:
    // The id is fixed to "b1", so a test that saves must store its property under
    // biens_immobiliers/b1. The map is taken by value, which lets the shop be added without
    // changing the caller's data.
    static BienImmobilier bien(Map data) {
        data.insert("boutique", Map{{"id", "B1"}});
        return BienImmobilier::fromJson("b1", data);
    }
    static BienImmobilier immeuble() { return BienImmobilier::fromJson("i1", Map{{"nom", "Résidence Kaloum"}, {"type", "Immeuble"}}); }
    // The day only sets the creation date in January 2025, and that date decides the place in the
    // drop-down, the later day coming first.
    void tenant(const QString& id, const QString& prenom, const QString& nom, int day) {
        set("acteurs_immobiliers/" + id, Map{{"nom", nom}, {"prenom", prenom}, {"type", "Locataire"}, {"telephone", "620112233"},
                                             {"boutique", Map{{"id", "B1"}}},
                                             {"date_creation", QDateTime(QDate(2025, 1, day), QTime(9, 0))}});
    }
    // A failed ASSERT returns from this helper only, so the calling test carries on with its own
    // checks after the failure is recorded.
    void loaded(ImmoBienSheetState& s) {
        await(s.loadLocataires());
        ASSERT_EQ(s.tenantsLoad(), ImmoBienSheetState::TenantsLoad::loaded) << s.tenantsError().toStdString();
    }
};

TEST_F(ImmoBienSheetStateTest, TheHeaderNamesAUnitByItsNumberAndItsBuildingsFloor) {
    // The unit number wins over the name "Appt 2B", and floor 0 is printed as a real floor rather
    // than taken for a missing value.
    const ImmoBienSheetState unit(sources(), shop(), bien({{"nom", "Appt 2B"}, {"numero_unite", "2B"}, {"etage", 0}}), immeuble());
    EXPECT_EQ(unit.title(), "2B");
    EXPECT_EQ(unit.detailLine(), "Résidence Kaloum · Étage 0");
    EXPECT_EQ(unit.localisation(), "");
    // With a building given, its name fills the detail line and the unit's own address stays out
    // of it. Without a floor, the separator goes too.
    const ImmoBienSheetState noFloor(sources(), shop(), bien({{"nom", "Appt 4"}, {"adresse", "Rue KA-020"}}), immeuble());
    EXPECT_EQ(noFloor.detailLine(), "Résidence Kaloum");
    const ImmoBienSheetState shopUnit(sources(), shop(), bien({{"nom", "Boutique 3"}, {"adresse", "Rue KA-020"}, {"ville", "Conakry"}}),
                                      std::nullopt);
    EXPECT_EQ(shopUnit.title(), "Boutique 3");
    EXPECT_EQ(shopUnit.detailLine(), "Rue KA-020, Conakry");
    EXPECT_EQ(shopUnit.localisation(), "Rue KA-020, Conakry");
    // With neither building nor address, the detail line falls back to the type. A description
    // made only of spaces and line breaks counts as empty.
    const ImmoBienSheetState bare(sources(), shop(), bien({{"nom", "Dépôt"}, {"type", "Entrepôt"}, {"description", "  \n "}}), std::nullopt);
    EXPECT_EQ(bare.detailLine(), "Entrepôt");
    EXPECT_EQ(bare.description(), "");
}

TEST_F(ImmoBienSheetStateTest, TheFiguresAndCharacteristicsShowWhatTheRecordHolds) {
    // Flattens each item to "label=value", so that one comparison checks the order, the labels and
    // the values together.
    auto labels = [](const QList<ImmoBienSheetState::InfoItem>& items) {
        QStringList out;
        for (const auto& i : items) out << i.label + "=" + i.value;
        return out;
    };
    // No type is given here, and the characteristics below still show "Local Commercial",
    // "Magasin" and "Vacant". The second figure likewise reads "0 FG" with no amount in the
    // record.
    const ImmoBienSheetState rooms(sources(), shop(), bien({{"loyer_base", 1500000}, {"nombre_pieces", 3}, {"etage", 0}}), immeuble());
    const auto f = rooms.figures();
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].label, "Loyer / mois");
    EXPECT_EQ(f[0].value, "1 500 000 FG");
    EXPECT_EQ(f[1].value, "0 FG");
    EXPECT_EQ(f[2].label, "Pièces");
    EXPECT_EQ(f[2].value, "3");
    EXPECT_EQ(labels(rooms.infoItems()), (QStringList{"Type=Local Commercial", "Affectation=Magasin", "Statut=Vacant", "Étage=0", "Pièces=3"}));
    EXPECT_EQ(rooms.infoItems()[2].accent, ImmoBienSheetState::Accent::statut);

    // With neither rooms nor area, the third figure keeps its place with a dash, while the
    // characteristics drop the missing entries altogether.
    const ImmoBienSheetState none(sources(), shop(), bien({{"type", "Maison"}}), std::nullopt);
    EXPECT_EQ(none.figures()[2].label, "Pièces");
    EXPECT_EQ(none.figures()[2].value, "—");
    EXPECT_EQ(labels(none.infoItems()), (QStringList{"Type=Maison", "Affectation=Logement", "Statut=Vacant"}));

    // The area takes the third figure only when there are no rooms to show. 85.4 is displayed as
    // 85, and the empty electricity number yields no entry; mid(3) skips type, use and status.
    const ImmoBienSheetState area(sources(), shop(), bien({{"superficie", 85.4}, {"numero_eau", "E-12"}, {"numero_electricite", ""}}), std::nullopt);
    EXPECT_EQ(area.figures()[2].label, "Superficie");
    EXPECT_EQ(area.figures()[2].value, "85 m²");
    EXPECT_EQ(labels(area.infoItems()).mid(3), (QStringList{"Superficie=85 m²", "Compteur eau=E-12"}));

    // The limit is inclusive: a width of 400 still gives two columns and 401 gives three.
    EXPECT_EQ(ImmoBienSheetState::columnsFor(400), 2);
    EXPECT_EQ(ImmoBienSheetState::columnsFor(401), 3);
    EXPECT_EQ(ImmoBienSheetState::cellRatio(2), 1.75);
    EXPECT_EQ(ImmoBienSheetState::cellRatio(3), 1.55);
}

TEST_F(ImmoBienSheetStateTest, TheTenantCardAndTheDropDownFollowTheShopsTenants) {
    tenant("a1", "Awa", "Bah", 1);
    tenant("a2", "Mamadou", "Diallo", 2);
    set("acteurs_immobiliers/p1", Map{{"nom", "Sow"}, {"type", "Propriétaire"}, {"boutique", Map{{"id", "B1"}}}, {"date_creation", world.clock.now()}});
    // The property carries its own copy of the tenant, with an email but no telephone. The card
    // reads that copy: the number stored on a1 does not appear, and no load is needed.
    ImmoBienSheetState s(sources(), shop(), bien({{"locataire_actuel", Map{{"id", "a1"}, {"prenom", "Awa"}, {"nom", "Bah"}, {"email", "awa@example.com"}}}}),
                         std::nullopt);
    ASSERT_TRUE(s.tenant());
    EXPECT_EQ(s.tenant()->name, "Awa Bah");
    EXPECT_EQ(s.tenant()->initial, "A");
    EXPECT_EQ(s.tenant()->email, "awa@example.com");
    EXPECT_EQ(s.tenant()->telephone, "");
    EXPECT_FALSE(s.showsTenantPicker());
    loaded(s);
    EXPECT_TRUE(s.showsTenantPicker());
    // Index 0 is the "no tenant" entry and the tenants follow, newest first, so a1 created on day
    // 1 sits at index 2. The owner p1 belongs to the same shop but is left out by type.
    EXPECT_EQ(s.tenantChoices(), (QStringList{"— Aucun —", "Mamadou Diallo", "Awa Bah"}));
    EXPECT_EQ(s.currentTenantChoice(), 2);

    // An id alone is not enough for a card: with both names blank there is no tenant to show.
    const ImmoBienSheetState nameless(sources(), shop(), bien({{"locataire_actuel", Map{{"id", "a9"}, {"prenom", ""}, {"nom", ""}}}}), std::nullopt);
    EXPECT_FALSE(nameless.tenant());
    // The recorded tenant a9 is not among those loaded, which gives -1. That differs from 0, the
    // answer for a property without a tenant, so the two cases must not be merged.
    ImmoBienSheetState gone(sources(), shop(), bien({{"locataire_actuel", Map{{"id", "a9"}, {"prenom", "Ibrahima"}, {"nom", "Camara"}}}}),
                            std::nullopt);
    loaded(gone);
    EXPECT_EQ(gone.currentTenantChoice(), -1);
    ImmoBienSheetState vacant(sources(), shop(), bien({}), std::nullopt);
    loaded(vacant);
    EXPECT_EQ(vacant.currentTenantChoice(), 0);

    // The read succeeds but shop B2 has no tenants, so a finished load does not by itself show the
    // picker.
    Boutique other = shop();
    other.id = "B2";
    ImmoBienSheetState empty(sources(), other, bien({}), std::nullopt);
    loaded(empty);
    EXPECT_FALSE(empty.showsTenantPicker());
}

TEST_F(ImmoBienSheetStateTest, ChoosingATenantSetsOnlyTheTenantAndTheStatus) {
    tenant("a1", "Awa", "Bah", 1);
    set("biens_immobiliers/b1", Map{{"nom", "Boutique 3"}, {"loyer_base", 900000}, {"statut", "Vacant"}, {"boutique", Map{{"id", "B1"}}}});
    ImmoBienSheetState s(sources(), shop(), BienImmobilier::fromJson("b1", get("biens_immobiliers/b1").data()), std::nullopt);
    int changes = 0;
    // Connected before the load, the counter stands at 2 after one load and two successful
    // assignments, and the failed one at the end leaves it there.
    QObject::connect(&s, &ImmoBienSheetState::changed, [&] { ++changes; });
    loaded(s);
    // The argument is an index in the drop-down, not an id: with one tenant stored, 1 is Awa Bah.
    ImmoBienSheetState::Outcome set1 = await(s.assignerLocataire(1));
    EXPECT_EQ(set1.kind, ImmoBienSheetState::Outcome::Kind::updated);
    EXPECT_EQ(set1.message, "Locataire mis à jour");
    EXPECT_EQ(set1.title, "Succès");
    EXPECT_EQ(s.statutLabel(), "Occupé");
    EXPECT_EQ(s.currentTenantChoice(), 1);
    Map doc = get("biens_immobiliers/b1").data();
    EXPECT_EQ(doc.value("statut"), docdb::Value("Occupé"));
    EXPECT_EQ(doc.value("locataire_actuel").toMap().value("id"), docdb::Value("a1"));
    EXPECT_EQ(doc.value("locataire_actuel").toMap().value("prenom"), docdb::Value("Awa"));
    // The rent survives, so the save touches the tenant and status without rewriting the document,
    // and it creates no lease.
    EXPECT_EQ(doc.value("loyer_base"), docdb::Value(900000));
    EXPECT_EQ(count("contrats_location"), 0);

    // Index 0 removes the locataire_actuel field instead of storing an empty tenant, and puts the
    // status back to "Vacant".
    const ImmoBienSheetState::Outcome none = await(s.assignerLocataire(0));
    EXPECT_EQ(none.kind, ImmoBienSheetState::Outcome::Kind::updated);
    EXPECT_EQ(s.statutLabel(), "Vacant");
    doc = get("biens_immobiliers/b1").data();
    EXPECT_FALSE(doc.contains("locataire_actuel"));
    EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
    EXPECT_EQ(changes, 2);

    // The property is deleted behind the state's back. The assignment then reports "gone" and
    // emits no change.
    await(world.db().doc("biens_immobiliers/b1").remove());
    EXPECT_EQ(await(s.assignerLocataire(1)).kind, ImmoBienSheetState::Outcome::Kind::gone);
    EXPECT_EQ(changes, 2);
}

TEST_F(ImmoBienSheetStateTest, OnlyAPropertyEditorLoadsTheTenantsAndAFailedReadCanBeRetried) {
    tenant("a1", "Awa", "Bah", 1);
    // The lease right does not open the tenant list: the load ends without an error and stays
    // idle, which keeps "not allowed" apart from "failed".
    signInWith({"gererContrats"});
    ImmoBienSheetState contracts(sources(), shop(), bien({}), std::nullopt);
    EXPECT_TRUE(contracts.canModifyContrats());
    EXPECT_FALSE(contracts.canModifyBiens());
    await(contracts.loadLocataires());
    EXPECT_EQ(contracts.tenantsLoad(), ImmoBienSheetState::TenantsLoad::idle);
    EXPECT_FALSE(contracts.showsTenantPicker());

    signInWith({"ajouterModifierBiens"});
    ImmoBienSheetState s(sources(), shop(), bien({}), std::nullopt);
    EXPECT_FALSE(s.canModifyContrats());
    // The failure covers one read, so the second load on the same state succeeds without any
    // reset.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "refused"), false, 1);
    await(s.loadLocataires());
    EXPECT_EQ(s.tenantsLoad(), ImmoBienSheetState::TenantsLoad::failed);
    EXPECT_FALSE(s.tenantsError().isEmpty());
    EXPECT_FALSE(s.showsTenantPicker());
    loaded(s);
    EXPECT_TRUE(s.showsTenantPicker());
}

}  // namespace
