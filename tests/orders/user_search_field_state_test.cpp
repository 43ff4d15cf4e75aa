/*
 * Drives the state behind a customer picker without any widget. Tests build a PickerWorld,
 * construct UserSearchFieldState from its session, a shop, the database, a guard and a flag for
 * the cargo recipient, then feed it through start() and stored documents or directly through
 * setCustomers(). Results are read back from suggestions(), text(), entries() and the
 * clientChanged signal. Deliveries from the database arrive through posted events, so
 * settlePosted() has to run between a write and a look at the live list.
 */
#include "orders/user_search_field_state.h"

#include "catalogue/boutique_queries.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_world.h"
#include "docdb/local_client.h"
#include "roles/default_role_permissions.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

using docdb::Map;

// The default id matches the default boutiqueId of storeClient, so customers stored without naming
// a shop belong to this one. Without a type, typeActivite is left untouched, which is the case of
// a shop whose kind is unknown.
Boutique shop(std::optional<BoutiqueType> type = std::nullopt, const QString& id = "b1") {
    Boutique b;
    b.id = id;
    b.nom = "Chez Vuz";
    if (type) b.typeActivite = BoutiqueTypes::label(*type);
    return b;
}

// Writes the raw map instead of a Customer, because a test needs a "nom" that is not text. An
// empty phone leaves the field out of the document altogether instead of storing a blank.
void storeClient(const docdb::Database& db, const QString& id, const docdb::Value& nom, const QString& telephone, const QString& boutiqueId = "b1") {
    Map m{{"nom", nom}, {"boutique", Map{{"id", boutiqueId}}}};
    if (!telephone.isEmpty()) m.insert("telephone", telephone);
    await(Customer::doc(db, id).set(m));
}

Customer customer(const QString& id, const QString& nom, std::optional<QString> telephone = std::nullopt) {
    Customer c;
    c.id = id;
    c.nom = nom;
    c.telephone = std::move(telephone);
    return c;
}

// Keeps the order of the list, so comparing with a QStringList checks the order of suggestions as
// well as their content.
QStringList names(const std::vector<Customer>& list) {
    QStringList out;
    for (const Customer& c : list) out << c.nom;
    return out;
}

// A signed-in administrator unless a role is given.
struct PickerWorld {
    explicit PickerWorld(TestWorld::Options o = {}) : world(o) {
        useSession(world);
        signInCatalogueUser(std::nullopt);
    }
    TestWorld world;
};

TEST(UserSearchFieldState, TheLiveListFollowsTheShopAndSkipsWhatTheReaderRefuses) {
    PickerWorld w;
    for (int i = 0; i < 3; ++i) storeClient(w.world.db(), QString("c%1").arg(i), QString("Client %1").arg(i), "620");
    storeClient(w.world.db(), "bad", 12, "620");  // a "nom" edited by hand into a number
    // Belongs to "b2" while the state is opened for "b1", so it must stay out of the list even
    // though the record itself is well formed.
    storeClient(w.world.db(), "other", "Autre boutique", "620", "b2");

    UserSearchFieldState state(w.world.session(), shop(), w.world.db(), w.world.guard(), false);
    EXPECT_TRUE(state.suggestions().empty());  // nothing until the first delivery
    state.start();
    settlePosted();
    ASSERT_TRUE(state.loaded());
    EXPECT_EQ(names(state.suggestions()), (QStringList{"Client 0", "Client 1", "Client 2"}));  // a small shop: all

    // Stored after start(), with no second start: it can reach entries() only through the running
    // subscription. The count goes from 3 to 4, so the unreadable record and the other shop's
    // customer are still left out.
    storeClient(w.world.db(), "c9", "Nouvelle", "");
    settlePosted();
    EXPECT_EQ(state.entries().size(), 4u);
    EXPECT_EQ(state.entries().back().customer.id, "c9");
}

TEST(UserSearchFieldState, SuggestionsAreTheFirst12WhenEmptyElseUpTo50ContainingNameOrPhone) {
    PickerWorld w;
    UserSearchFieldState state(w.world.session(), shop(), w.world.db(), w.world.guard(), false);
    std::vector<Customer> many;
    // The phone of number 29 becomes "6210029", which no other customer's contains; the last
    // search case relies on that.
    for (int i = 0; i < 30; ++i) many.push_back(customer(QString("c%1").arg(i), QString("Client %1").arg(i), QString("62100%1").arg(i)));
    many.push_back(customer("o", "Omar Sylla"));
    many.push_back(customer("p", "Sans nom", "+224622000000"));
    many.push_back(customer("b", "Binta bah", "+224 611 22 33"));
    state.setCustomers(many);
    // The list holds 33 customers, more than an empty search may show, so the size proves the cap
    // and the first id proves that the cut keeps the head of the list.
    ASSERT_EQ(state.suggestions().size(), size_t(UserSearchFieldState::kEmptySearchRows));
    EXPECT_EQ(state.suggestions().front().id, "c0");

    struct Case {
        QString typed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"MAR", {"Omar Sylla"}},           // capitals find small letters, inside the name
        {"220", {"Sans nom"}},             // digits find any part of the phone
        {"611 22", {"Binta bah"}},
        {" bah", {"Binta bah"}},           // a typed blank is part of the search
        {"bah ", {}},
        {"zzz", {}},                       // nothing matches: no list
        {"6210029", {"Client 29"}},
    };
    // The customers stay the same throughout; setText() alone has to bring suggestions() up to
    // date, including back to a result after a search that found nothing.
    for (const Case& c : cases) {
        state.setText(c.typed);
        EXPECT_EQ(names(state.suggestions()), c.expected) << c.typed.toStdString();
    }

    // One letter over a big shop: the first 50 matches, in list order.
    std::vector<Customer> crowd;
    // Ids are padded to three digits, k000 to k299, so they sort as text in the same order as they
    // are counted. All 300 names contain an "a", and the fiftieth match is therefore k049.
    for (int i = 0; i < 300; ++i) crowd.push_back(customer(QString("k%1").arg(i, 3, 10, QChar('0')), QString("Awa %1").arg(i)));
    state.setCustomers(crowd);
    state.setText("a");
    ASSERT_EQ(state.suggestions().size(), size_t(UserSearchFieldState::kMaxMatches));
    EXPECT_EQ(state.suggestions().front().id, "k000");
    EXPECT_EQ(state.suggestions().back().id, "k049");
}

TEST(UserSearchFieldState, OnlyAChoiceOrTheClearButtonReportsAndTheTextShowsNameAndPhone) {
    PickerWorld w;
    UserSearchFieldState state(w.world.session(), shop(), w.world.db(), w.world.guard(), false);
    // Attached before the first choice, so the positions in the spy follow the steps below: 0 for
    // awa, 1 for binta, 2 for the clearing.
    QSignalSpy reported(&state, &UserSearchFieldState::clientChanged);
    const Customer awa = customer("c1", "Awa");
    const Customer binta = customer("c2", "Binta", "620");
    state.setCustomers({awa, binta});

    state.choose(awa);
    // A customer without a phone still gets the brackets, left empty.
    EXPECT_EQ(state.text(), "Awa ()");
    state.setText("Awa (6");  // typing after a choice does not change it
    state.setText("Bin");
    // Two edits have followed the choice and the count is still one: whoever listens keeps the
    // chosen customer while the person types.
    EXPECT_EQ(reported.size(), 1);
    state.choose(binta);
    EXPECT_EQ(state.text(), "Binta (620)");
    state.clear();
    EXPECT_EQ(state.text(), "");
    // Has to be an ASSERT, since the lines below index into the spy and would read past its end if
    // a report were missing.
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported.at(0).at(0).value<std::optional<Customer>>()->id, "c1");
    EXPECT_EQ(reported.at(1).at(0).value<std::optional<Customer>>()->id, "c2");
    // Clearing is reported as an empty optional, which lets a listener tell "no customer" from a
    // customer with blank fields.
    EXPECT_FALSE(reported.at(2).at(0).value<std::optional<Customer>>().has_value());
}

TEST(UserSearchFieldState, LayoutBadgeAndTheRecipientSectionByKindOfShopAndHost) {
    PickerWorld w;
    struct Case {
        std::optional<BoutiqueType> type;
        bool allowCargoRecipient;
        bool expected;
    };
    const std::vector<Case> cases = {
        {BoutiqueType::entrepriseLivraison, false, true},  // a delivery business always asks
        {BoutiqueType::entrepriseLivraison, true, true},
        {BoutiqueType::entrepriseCargo, true, true},       // cargo: the selling screen asks
        {BoutiqueType::entrepriseCargo, false, false},     // the checkout and free invoice do not
        {BoutiqueType::commerceGenerale, true, false},
        {std::nullopt, true, false},
    };
    // A fresh state is built for each row, as the shop and the flag are given at construction. In
    // the failure text a shop without a type prints the same number as commerceGenerale, because
    // of value_or.
    for (const Case& c : cases)
        EXPECT_EQ(UserSearchFieldState(w.world.session(), shop(c.type), w.world.db(), w.world.guard(), c.allowCargoRecipient).needsRecipientSection(), c.expected)
            << int(c.type.value_or(BoutiqueType::commerceGenerale)) << c.allowCargoRecipient;

    // With false as the first argument the limit is inclusive: 520 is wide enough and 519 is not.
    // With true the width no longer matters, as the 1280 case shows.
    EXPECT_TRUE(UserSearchFieldState::sideBySide(false, 520));
    EXPECT_TRUE(UserSearchFieldState::sideBySide(false, std::numeric_limits<int>::max()));  // unbounded counts as wide
    EXPECT_FALSE(UserSearchFieldState::sideBySide(false, 519));
    EXPECT_FALSE(UserSearchFieldState::sideBySide(true, 1280));
    EXPECT_EQ(UserSearchFieldState::badgeOf("awa"), "A");
    // The capital has to come from Unicode case rules; changing ASCII letters alone would leave
    // "é" small.
    EXPECT_EQ(UserSearchFieldState::badgeOf("émile"), "É");
    EXPECT_EQ(UserSearchFieldState::badgeOf(""), "?");
}

TEST(UserSearchFieldState, ARegistrationNeedsANameAndAPhoneAndNothingIsWrittenWithout) {
    PickerWorld w;
    UserSearchFieldState state(w.world.session(), shop(BoutiqueType::entrepriseCargo), w.world.db(), w.world.guard(), true);
    QSignalSpy reported(&state, &UserSearchFieldState::clientChanged);
    UserSearchFieldState::Registration r;
    r.nom = "  ";
    const QMap<QString, QString> errors = state.validate(r);
    // All four fields are missing: the name is nothing but blanks and the rest were never set.
    // QMap returns its keys sorted, so the expected list is alphabetical and not in the order of
    // the form.
    EXPECT_EQ(errors.keys(), (QList<QString>{"nom", "nom_destinataire", "telephone", "telephone_destinataire"}));
    EXPECT_EQ(errors.value("telephone"), "phone_required");
    r.nom = "Fanta";
    r.nomDestinataire = "Ibrahima";
    r.telephoneDestinataire = "611";
    // A blank phone counts as missing. The other three fields are now filled, so exactly one error
    // remains, and "611" is enough for the recipient.
    r.telephone = " ";
    EXPECT_EQ(state.validate(r).keys(), QList<QString>{"telephone"});
    // registerClient() applies the same rules itself and returns an empty optional, so a caller
    // that skips validate() still writes nothing. The query on the database below confirms it.
    EXPECT_FALSE(state.registerClient(r));
    settlePosted();
    EXPECT_EQ(reported.size(), 0);
    EXPECT_TRUE(await(BoutiqueQueries::getClients(w.world.db(), "b1").get()).empty());
}

TEST(UserSearchFieldState, RegisteringWithTheServerAwayChoosesTheNewCustomerAndListsItAtOnce) {
    TestWorld::Options o;
    o.faulty = true;
    PickerWorld w(o);
    // Cut off before start(), so both the live list and the registration have to work without an
    // answer from the server.
    w.world.faulty->setReachable(false);
    UserSearchFieldState state(w.world.session(), shop(BoutiqueType::entrepriseCargo), w.world.db(), w.world.guard(), true);
    state.start();
    settlePosted();
    QSignalSpy reported(&state, &UserSearchFieldState::clientChanged);

    UserSearchFieldState::Registration r;
    r.nom = " Fanta Camara ";
    r.telephone = "620 11 22 33";  // typed as dialled at home
    r.nomDestinataire = "Ibrahima";
    r.telephoneDestinataire = "0033 6 11";
    QStringList order;
    // These listeners and the callback passed to registerClient() append to one list, which
    // records their relative order.
    QObject::connect(&state, &UserSearchFieldState::textChanged, [&] { order << "text"; });
    QObject::connect(&state, &UserSearchFieldState::clientChanged, [&] { order << "chosen"; });
    const std::optional<Customer> created = state.registerClient(r, [&] { order << "written"; });
    ASSERT_TRUE(created);
    // The write callback runs first, then the text changes, then the choice is reported. A
    // listener of clientChanged can therefore already read the new text().
    EXPECT_EQ(order, (QStringList{"written", "text", "chosen"}));
    EXPECT_EQ(created->nom, "Fanta Camara");
    EXPECT_EQ(created->nomDestinataire, "Ibrahima");
    EXPECT_EQ(created->carteReduction, 0);
    // The blanks are dropped and the country prefix is added: "620 11 22 33" becomes
    // "+224620112233". The returned customer must carry this form, the same as the stored
    // document.
    EXPECT_EQ(created->telephone.value_or(QString()), "+224620112233") << "the order embeds the stored form";
    EXPECT_EQ(state.text(), "Fanta Camara (+224620112233)");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<std::optional<Customer>>()->id, created->id);

    settlePosted();
    state.setText("fanta");
    EXPECT_EQ(names(state.suggestions()), QStringList{"Fanta Camara"});
    // The write is still waiting for the server, yet the customer was just found by name: the live
    // list shows local writes before they are confirmed.
    EXPECT_EQ(w.world.faulty->pendingCommits(), 1);
    const Map stored = await(w.world.local->getDocument("clients/" + created->id, docdb::Source::Default)).data();
    EXPECT_EQ(stored.value("boutique").toMap().value("id").toString(), "b1");
    // The returned customer reports a reduction of 0, while the document has no such field at all.
    EXPECT_FALSE(stored.contains("carte_reduction"));
    EXPECT_EQ(stored.value("telephone"), docdb::Value("+224620112233"));
    EXPECT_EQ(stored.value("telephone_destinataire"), docdb::Value("0033 6 11")) << "no number: kept as typed";
    ASSERT_TRUE(stored.value("search_terme").isArray());

    // Without the recipient section no recipient is stored, even if one was typed.
    UserSearchFieldState plain(w.world.session(), shop(BoutiqueType::entrepriseCargo), w.world.db(), w.world.guard(), false);
    const std::optional<Customer> other = plain.registerClient(r);
    ASSERT_TRUE(other);
    settlePosted();
    EXPECT_FALSE(await(w.world.local->getDocument("clients/" + other->id, docdb::Source::Default)).data().contains("nom_destinataire"));
}

TEST(UserSearchFieldState, ASellerRegistersAtTheTillAndAUserWithoutEitherRightIsRefused) {
    PickerWorld w;
    UserSearchFieldState state(w.world.session(), shop(), w.world.db(), w.world.guard(), false);
    state.start();
    QSignalSpy reported(&state, &UserSearchFieldState::clientChanged);
    UserSearchFieldState::Registration r;
    r.nom = "Awa";
    r.telephone = "+224620";

    // The state was built and started under the administrator. Changing the user afterwards shows
    // that the right is checked when registerClient() runs, not when the picker opens.
    signInCatalogueUser(QString("Collaborateur"));
    bool refused = false;
    try {
        // Name and phone are filled and this shop asks for no recipient, so validation passes and
        // the exception can come only from the missing right. An invalid form would return an
        // empty optional instead of throwing.
        state.registerClient(r);
    } catch (...) {
        // Any exception is caught, but isRefusal() decides: another kind of failure leaves refused
        // false and the test fails.
        refused = CatalogueRights::isRefusal(std::current_exception());
    }
    EXPECT_TRUE(refused);
    settlePosted();
    EXPECT_EQ(reported.size(), 0);
    EXPECT_TRUE(state.entries().empty());

    signInCatalogueUser(RoleNames::commerciale);
    // Same state, same registration, another role: the earlier refusal left nothing behind that
    // blocks a later attempt.
    EXPECT_TRUE(state.registerClient(r));
    settlePosted();
    EXPECT_EQ(state.entries().size(), 1u);
}

}  // namespace
