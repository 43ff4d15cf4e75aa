// The delivery people's section and sheet without widgets: what is read, shown and written, by
// whom, and the form's rules.
#include "boutique_livreurs_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "storefront/boutique_livreur_form_state.h"
#include "storefront/boutique_livreurs_section_state.h"

using docdb::Map;
using docdb::Value;
using View = BoutiqueLivreursSectionState::View;
using Outcome = BoutiqueLivreurFormState::Outcome;

TEST_F(BoutiqueLivreursFixture, WithDeliveryTrackingOffNothingIsRead) {
    putLivreur("L1", "Sory", "620000011");
    // Taken after the person is stored, so the comparison covers only what the section itself
    // starts. settle() gives a late listener time to show up before the second count.
    const int before = world.faulty->calls(docdb::FaultyClient::Kind::Listen);
    BoutiqueLivreursSectionState state(till(), shop(false));
    settle();
    EXPECT_EQ(state.view(), View::trackingOff);
    EXPECT_EQ(state.list(), nullptr);
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Listen), before);
}

TEST_F(BoutiqueLivreursFixture, TheListByNameItsCountAndTheCardsValues) {
    putLivreur("L1", "Sory", "620000011");
    putLivreur("L2", " alpha ", "620000012", false);
    putLivreur("L3", "Binta", "620000013", std::nullopt);
    BoutiqueLivreursSectionState state(till(), shop());
    // The view can turn to the list before all rows are in, so the row count is part of the
    // condition; the rows are read by number below.
    ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return state.view() == View::list && state.list()->rowCount() == 3; }, "the list"));
    EXPECT_EQ(state.countText(), trParams("public_website_livreurs_count", {{"count", "3"}}));
    QStringList names;
    for (int row = 0; row < 3; ++row) names << state.livreurAt(row)->nom;
    // The order uses the name as stored, blanks included: the leading space puts " alpha " ahead
    // of "Binta", while the card shows the name trimmed.
    EXPECT_EQ(names, (QStringList{" alpha ", "Binta", "Sory"})) << "by the stored name";
    QueryListModel* m = state.list();
    EXPECT_EQ(m->index(0).data(Qt::DisplayRole).toString(), "alpha");
    EXPECT_EQ(m->index(0).data(QueryListModel::BadgeRole).toString(), T("status_inactive"));
    EXPECT_EQ(m->index(1).data(QueryListModel::BadgeRole).toString(), T("status_active")) << "no actif stored reads as active";
    EXPECT_EQ(m->index(2).data(QueryListModel::SubtitleRole).toString(), "620000011");
    EXPECT_TRUE(m->index(2).data(QueryListModel::MenuRole).toBool());
    // The letter is taken after trimming and put in upper case; a name of blanks only falls back
    // to a question mark.
    EXPECT_EQ(BoutiqueLivreursSectionState::avatarLetter(" alpha "), "A");
    EXPECT_EQ(BoutiqueLivreursSectionState::avatarLetter("   "), "?");

    // Switched from the card: the unset flag writes false, the list follows.
    state.toggle(*state.livreurAt(1));
    // Two waits, because the stored document and the card change separately: first the write, then
    // the row that follows it.
    ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return stored("L3").value("actif") == Value(false); }, "the toggle"));
    EXPECT_TRUE(waitUntil(world.clock, 2000, [&] { return m->index(1).data(QueryListModel::BadgeRole).toString() == T("status_inactive"); },
                          "the card"));
    // True means the removal was accepted. The row leaves the list later, taking it from 3 to 2.
    EXPECT_TRUE(state.remove(*state.livreurAt(0)));
    EXPECT_TRUE(waitUntil(world.clock, 2000, [&] { return m->rowCount() == 2; }, "the removal"));
}

TEST_F(BoutiqueLivreursFixture, NoPeopleOrAListenerErrorShowTheEmptyState) {
    BoutiqueLivreursSectionState none(till(), shop());
    ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return none.view() == View::empty; }, "the empty list"));
    EXPECT_EQ(none.countText(), T("public_website_livreurs_empty"));

    putLivreur("L1", "Sory", "620000011");
    // Set before the second section is built, since a section starts listening on its own when
    // constructed.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error("permission-denied", "refused"));
    BoutiqueLivreursSectionState failing(till(), shop());
    ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return failing.list()->status() == QueryListModel::Status::failed; }, "the failure"));
    // One person is stored, yet the section looks empty: the failure is visible only in the list's
    // status, while the view and the count text treat it as no people.
    EXPECT_EQ(failing.view(), View::empty);
    EXPECT_EQ(failing.countText(), T("public_website_livreurs_empty"));
}

TEST_F(BoutiqueLivreursFixture, WithoutTheStorefrontsRightNoButtonAndNoWrite) {
    putLivreur("L1", "Sory", "620000011");
    // The cashier's role may still read the list; what it lacks is the right to change it.
    BoutiqueLivreursSectionState state(till(RoleNames::caissier), shop());
    ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return state.view() == View::list; }, "the list"));
    EXPECT_FALSE(state.mayManage());
    EXPECT_FALSE(state.list()->index(0).data(QueryListModel::MenuRole).toBool());
    QStringList toasts;
    QObject::connect(&state, &BoutiqueLivreursSectionState::toast, [&](bool, const QString& m, const QString&) { toasts << m; });
    // The refusal of a toggle is seen through its toast, while remove() also answers false. Each
    // attempt gives one toast, hence two in the list.
    state.toggle(*state.livreurAt(0));
    EXPECT_FALSE(state.remove(*state.livreurAt(0)));
    EXPECT_EQ(toasts, (QStringList{T("access_denied"), T("access_denied")}));
    BoutiqueLivreurFormState form(till(RoleNames::caissier), shop());
    // Name and number are both valid here, so the failure comes from the role and not from the
    // form's rules.
    EXPECT_EQ(form.submit("Alpha", "620000012"), Outcome::failed);
    settle();
    // Still one document and still active, so neither the form, the removal nor the toggle got
    // through.
    EXPECT_EQ(await(world.db().collection("boutique_livreurs").get()).docs().size(), 1u);
    EXPECT_TRUE(stored("L1").value("actif").toBool());
}

TEST_F(BoutiqueLivreursFixture, TheFormsRulesThenTheSubmitRule) {
    const QString min2 = trParams("field_min_length", {{"count", "2"}});
    const QString min8 = trParams("field_min_length", {{"count", "8"}});
    // One text is tried as both name and number. An empty optional means the field has no
    // complaint.
    struct Field {
        const char* text;
        std::optional<QString> nom, telephone;
    };
    // Lengths count the text as typed, blanks included, while a text of blanks only counts as
    // missing. So " A" has two characters and passes as a name, and "620 00 0" has eight and
    // passes as a number with only six digits.
    const std::vector<Field> fields = {
        {"", T("name_required"), T("phone_required")},
        {"   ", T("name_required"), T("phone_required")},
        {"A", min2, min8},
        {" A", std::nullopt, min8},
        {"620 00 0", std::nullopt, std::nullopt},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(BoutiqueLivreurFormState::nomError(f.text), f.nom);
        EXPECT_EQ(BoutiqueLivreurFormState::telephoneError(f.text), f.telephone);
    }

    BoutiqueLivreurFormState add(till(), shop());
    QStringList toasts;
    QObject::connect(&add, &BoutiqueLivreurFormState::toast, [&](bool, const QString& m, const QString&) { toasts << m; });
    EXPECT_EQ(add.titleKey(), "public_website_livreur_add");
    // Field errors stop the submit before any toast.
    EXPECT_EQ(add.submit("A", "620000011"), Outcome::invalidFields);
    EXPECT_TRUE(toasts.isEmpty());
    // A blank and a letter pass the fields and are refused by the submit rule.
    EXPECT_EQ(add.submit(" A", "620000011"), Outcome::refused);
    // Long enough for the field rule, but not a number the submit rule takes.
    EXPECT_EQ(add.submit("Sory", "+33 6 12 34 56 78"), Outcome::refused);
    EXPECT_EQ(toasts, (QStringList{T("public_website_livreur_invalid"), T("public_website_livreur_invalid")}));
    // Both values are cleaned before they are stored: the name loses its outer blanks, and " +224
    // 620 00 00 11 " becomes 620000011 without blanks or country prefix.
    EXPECT_EQ(add.submit("  Sory Camara ", " +224 620 00 00 11 "), Outcome::saved);
    EXPECT_EQ(toasts.last(), T("public_website_livreur_added"));
    settle();
    const docdb::QuerySnapshot snap = await(world.db().collection("boutique_livreurs").get());
    // One document after four submits: the three turned down wrote nothing.
    ASSERT_EQ(snap.docs().size(), 1u);
    const Map m = snap.docs().front().data();
    EXPECT_EQ(m.value("nom"), Value("Sory Camara"));
    EXPECT_EQ(m.value("telephone"), Value("620000011"));

    // Given an existing person, the same form edits: it starts from the stored number and changes
    // its title and its success message.
    BoutiqueLivreurFormState edit(till(), shop(), BoutiqueLivreur::fromJson(snap.docs().front().id(), m));
    QObject::connect(&edit, &BoutiqueLivreurFormState::toast, [&](bool, const QString& msg, const QString&) { toasts << msg; });
    EXPECT_EQ(edit.titleKey(), "edit");
    EXPECT_EQ(edit.initialTelephone(), "620000011");
    // The leading zero is dropped, so 0620000022 is stored as 620000022.
    EXPECT_EQ(edit.submit("Sory C.", "0620000022"), Outcome::saved);
    EXPECT_EQ(toasts.last(), T("public_website_livreur_updated"));
    settle();
    // Read under the id of the first save, which shows that the edit changes that document.
    const Map after = await(world.db().collection("boutique_livreurs").doc(snap.docs().front().id()).get()).data();
    EXPECT_EQ(after.value("nom"), Value("Sory C."));
    EXPECT_EQ(after.value("telephone"), Value("620000022"));
}
