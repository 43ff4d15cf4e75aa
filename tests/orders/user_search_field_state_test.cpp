#include "orders/user_search_field_state.h"

#include "support/test_util.h"
#include "support/test_world.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

void spin() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

Boutique shop(std::optional<BoutiqueType> type = std::nullopt, const QString& id = "b1") {
    Boutique b;
    b.id = id;
    b.nom = "Chez Vuz";
    if (type) b.typeActivite = BoutiqueTypes::label(*type);
    return b;
}

void storeClient(const QString& id, const QString& nom, const QString& telephone, const QString& boutiqueId = "b1") {
    Map m{{"nom", nom}, {"boutique", Map{{"id", boutiqueId}}}};
    if (!telephone.isEmpty()) m.insert("telephone", telephone);
    await(Customer::doc(id).set(m));
}

QStringList names(const std::vector<Customer>& list) {
    QStringList out;
    for (const Customer& c : list) out << c.nom;
    return out;
}

TEST(UserSearchFieldState, SuggestsTheFirst12WhenEmptyElseContainmentOnNameOrPhone) {
    TestWorld world;
    for (int i = 0; i < 14; ++i) storeClient(QString("c%1").arg(i, 2, 10, QChar('0')), QString("Client %1").arg(i), QString("62000%1").arg(i, 2, 10, QChar('0')));
    storeClient("x1", "Mariama Diallo", "");
    storeClient("x2", "Awa Bah", "+224 611 22 33");
    storeClient("other", "Mariama Autre", "", "b2");  // another shop's customer is never offered

    UserSearchFieldState state(shop(), false);
    EXPECT_FALSE(state.noneFound());  // nothing known yet: no "no customer" verdict either
    state.start();
    spin();
    ASSERT_TRUE(state.loaded());
    EXPECT_EQ(state.customers().size(), 16u);
    EXPECT_EQ(state.suggestions().size(), size_t(UserSearchFieldState::kEmptySearchRows));

    struct Case {
        QString typed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"MARIAMA", {"Mariama Diallo"}},         // capitals find small letters
        {"iallo", {"Mariama Diallo"}},           // a fragment from the middle
        {"611 22", {"Awa Bah"}},                 // digits find the phone by any part
        {"6200013", {"Client 13"}},
        {" bah", {"Awa Bah"}},                   // a typed blank is part of the search
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        state.setText(c.typed);
        EXPECT_EQ(names(state.suggestions()), c.expected) << c.typed.toStdString();
        EXPECT_EQ(state.noneFound(), c.expected.isEmpty()) << c.typed.toStdString();
    }

    // A small shop shows all of its customers.
    storeClient("s1", "Seul", "1", "b3");
    UserSearchFieldState small(shop(std::nullopt, "b3"), false);
    small.start();
    spin();
    EXPECT_EQ(names(small.suggestions()), QStringList{"Seul"});
}

TEST(UserSearchFieldState, OnlyAChoiceOrTheClearButtonReportsAndTheTextShowsNameAndPhone) {
    TestWorld world;
    UserSearchFieldState state(shop(), false);
    QSignalSpy reported(&state, &UserSearchFieldState::clientChanged);
    Customer awa;
    awa.id = "c1";
    awa.nom = "Awa";
    awa.telephone = "620";
    Customer sans;
    sans.id = "c2";
    sans.nom = "Sans";
    state.setCustomers({awa, sans});

    state.choose(awa);
    EXPECT_EQ(state.text(), "Awa (620)");
    state.setText("Awa (62");  // typing after a choice does not change it
    state.choose(sans);
    EXPECT_EQ(state.text(), "Sans ()");
    state.clear();
    EXPECT_EQ(state.text(), "");
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported.at(0).at(0).value<std::optional<Customer>>()->id, "c1");
    EXPECT_EQ(reported.at(1).at(0).value<std::optional<Customer>>()->id, "c2");
    EXPECT_FALSE(reported.at(2).at(0).value<std::optional<Customer>>().has_value());
}

TEST(UserSearchFieldState, TheRecipientSectionByKindOfShopAndHostOption) {
    TestWorld world;
    struct Case {
        std::optional<BoutiqueType> type;
        bool allowCargoRecipient;
        bool expected;
    };
    const std::vector<Case> cases = {
        {BoutiqueType::entrepriseLivraison, false, true},  // a delivery business always asks
        {BoutiqueType::entrepriseLivraison, true, true},
        {BoutiqueType::entrepriseCargo, true, true},       // cargo: as the host asks
        {BoutiqueType::entrepriseCargo, false, false},
        {BoutiqueType::commerceGenerale, true, false},
        {std::nullopt, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserSearchFieldState(shop(c.type), c.allowCargoRecipient).needsRecipientSection(), c.expected)
            << int(c.type.value_or(BoutiqueType::commerceGenerale)) << c.allowCargoRecipient;
}

TEST(UserSearchFieldState, RegisteringWritesTheShopsCustomerChoosesItAndShowsItAtOnce) {
    TestWorld world;
    world.reach->setReachable(false);
    UserSearchFieldState state(shop(BoutiqueType::entrepriseCargo), true);
    state.start();
    spin();
    QSignalSpy reported(&state, &UserSearchFieldState::clientChanged);

    // Refused: nothing written, the missing fields named.
    UserSearchFieldState::Registration r;
    r.nom = "  ";
    EXPECT_EQ(state.validate(r).keys(), (QList<QString>{"nom", "nom_destinataire", "telephone", "telephone_destinataire"}));
    EXPECT_FALSE(state.registerClient(r));
    EXPECT_EQ(reported.size(), 0);

    r.nom = " Fanta Camara ";
    r.telephone = "+224620112233";
    r.nomDestinataire = "Ibrahima";
    r.telephoneDestinataire = "0033 6 11";
    const std::optional<Customer> created = state.registerClient(r);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->nom, "Fanta Camara");
    EXPECT_EQ(created->carteReduction, 0);
    EXPECT_EQ(state.text(), "Fanta Camara (+224620112233)");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<std::optional<Customer>>()->id, created->id);

    spin();
    const Map stored = await(Customer::find(created->id)).data();
    EXPECT_EQ(stored.value("boutique").toMap().value("id").toString(), "b1");
    EXPECT_EQ(stored.value("nom_destinataire").toString(), "Ibrahima");
    EXPECT_FALSE(stored.contains("carte_reduction"));
    ASSERT_TRUE(stored.value("search_terme").isArray());
    EXPECT_FALSE(stored.value("search_terme").toArray().empty());
    state.setText("fanta");
    EXPECT_EQ(names(state.suggestions()), QStringList{"Fanta Camara"});

    // Without the recipient section no recipient is stored, even if one was typed.
    UserSearchFieldState plain(shop(BoutiqueType::entrepriseCargo), false);
    const std::optional<Customer> other = plain.registerClient(r);
    ASSERT_TRUE(other);
    spin();
    EXPECT_FALSE(await(Customer::find(other->id)).data().contains("nom_destinataire"));
}

}  // namespace
