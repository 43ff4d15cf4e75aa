/*
 * Exercises the state that keeps a filtered list of movements and its summary figures in step. The
 * fixture seeds two shops with a category and a product each, and three movements between them.
 * Tests that build a state wait for the list and then the figures to arrive before checking
 * either. The faulty client counts and delays query reads, which shows that figures wait for the
 * list's first page and that overtaken answers are dropped.
 */
#include "foundation/app_translations.h"
#include "stock/mouvement_journal.h"
#include "stock/mouvement_journal_state.h"
#include "stock_fixture.h"
#include "support/wait_until.h"

namespace {

using docdb::Array;
using docdb::Map;

class JournalStateTest : public StockFixture {
protected:
    JournalStateTest() {
        // Fixed because one test compares an error text with its French wording.
        AppTranslations::setLocale(QStringLiteral("fr_FR"));
        for (const auto& [id, shop] : {std::pair{"B1", "Kaloum"}, std::pair{"B2", "Matoto"}})
            set(QStringLiteral("categories/C") + id, Map{{"nom", "Divers"}, {"boutique", Map{{"id", id}}}});
        item("P1", "B1", "Riz");
        item("P2", "B2", "Huile");
        movement("m1", "B1", "Kaloum", Mouvement::entree, "Arrivage du port", "Riz", "2025-03-01 09:00:00.000");
        movement("m2", "B1", "Kaloum", Mouvement::sortie, "Casse", "Riz", "2025-03-02 09:00:00.000");
        movement("m3", "B2", "Matoto", Mouvement::entree, "", "Huile", "2025-03-03 09:00:00.000");
    }
    // A product names its shop through its category, which carries the shop's id, and has no shop
    // field of its own.
    void item(const QString& id, const QString& shop, const QString& nom) {
        set("produits/" + id, Map{{"nom", nom}, {"categorie", Map{{"id", "C" + shop}, {"boutique", Map{{"id", shop}}}}}});
    }
    // Each movement has a single line of 3 units, so expected units are three times the number of
    // movements. The product's name also serves as its id in the line and in produit_ids.
    void movement(const QString& id, const QString& shop, const QString& nom, const QString& type, const QString& note,
                  const QString& produit, const QString& date) {
        set("mouvements/" + id,
            Map{{"date", date}, {"type_mouvement", type}, {"note", note},
                {"boutique", Map{{"id", shop}, {"nom", nom}, {"entreprise", Map{{"id", "E1"}}}}},
                {"lignes", Array{Map{{"id", produit}, {"produit", Map{{"nom", produit}, {"stock", 4}}}, {"stock", 3}}}},
                {"produit_ids", Array{produit}}});
    }
    static std::vector<Boutique> shops() {
        std::vector<Boutique> out;
        for (const auto& [id, nom] : {std::pair{"B1", "Kaloum"}, std::pair{"B2", "Matoto"}}) {
            Boutique b;
            b.id = id;
            b.nom = nom;
            out.push_back(b);
        }
        return out;
    }
    // Follows the rows in list order, so comparing the result checks the sorting as well as the
    // content.
    static QStringList ids(const MouvementJournalState& s) {
        QStringList out;
        for (int i = 0; i < s.list()->rowCount(); ++i) out << s.movementAt(i)->id;
        return out;
    }
    // Waiting for the list alone would be too early, since the figures are read only after its
    // first page.
    void settle(MouvementJournalState& s) { pumpUntil([&] { return s.loaded() && !s.statsLoading(); }); }
};

TEST_F(JournalStateTest, FiltersNarrowTheListAndItsFiguresAndTheSearchStaysOnTheClient) {
    MouvementJournalState s(sources(), owner());
    settle(s);
    EXPECT_EQ(ids(s), (QStringList{"m3", "m2", "m1"}));  // newest first
    EXPECT_EQ(s.stats()->movements, 3);

    // Outer spaces and case are ignored, so this finds "Arrivage du port", the note of m1. The
    // figures follow the search: one movement of 3 units.
    s.setSearch(QStringLiteral("  PORT "));
    settle(s);
    EXPECT_EQ(ids(s), QStringList{"m1"});
    EXPECT_EQ(s.stats()->movements, 1);
    EXPECT_EQ(s.stats()->units, 3);

    s.setSearch(QString());
    s.setArticle(QStringLiteral("P1"));  // no shop chosen: ignored
    EXPECT_FALSE(s.filters().produitId.has_value());
    s.setType(Mouvement::entree);
    settle(s);
    EXPECT_EQ(ids(s), (QStringList{"m3", "m1"}));
    EXPECT_EQ(s.activeFiltersCount(), 1);
    // Clearing everything counts as a single change.
    const int before = s.changeCounter();
    s.clearAll();
    EXPECT_EQ(s.changeCounter(), before + 1);
    EXPECT_EQ(s.activeFiltersCount(), 0);
}

// The figures read the whole journal of the filters: only once the list's first page is in,
// at the opening and after a filter, and they are the same figures.
TEST_F(JournalStateTest, TheFiguresAreReadAfterTheFirstPage) {
    // Drops the calls made while seeding, so the counts below belong to the state alone.
    world.faulty->resetCalls();
    MouvementJournalState s(sources(), owner());
    EXPECT_TRUE(s.statsLoading());
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::QueryRead), 0) << "no figure read before the list has answered";
    settle(s);
    EXPECT_EQ(ids(s).size(), 3);
    ASSERT_TRUE(s.stats().has_value());
    EXPECT_EQ((std::vector<qint64>{s.stats()->movements, s.stats()->entries, s.stats()->exits, s.stats()->lines, s.stats()->units}),
              (std::vector<qint64>{3, 2, 1, 3, 9}));
    // One read once both list and figures are in: the list's own page is not counted under this
    // kind, which lets the count stand for the figures.
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::QueryRead), 1);
    s.setType(Mouvement::entree);
    // The figures are marked as loading as soon as the filter changes, while their read still
    // waits for the new first page, so the count stays at 1.
    EXPECT_TRUE(s.statsLoading());
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::QueryRead), 1);
    settle(s);
    ASSERT_TRUE(s.stats().has_value());
    EXPECT_EQ((std::vector<qint64>{s.stats()->movements, s.stats()->entries, s.stats()->exits, s.stats()->units}),
              (std::vector<qint64>{2, 2, 0, 6}));
}

// Read a page at a time after a cursor, the figures are those of the whole journal, searched or
// not; a stopped read ends before its next page.
TEST_F(JournalStateTest, TheFiguresReadAPageAtATimeAreThoseOfTheWholeJournal) {
    using MouvementJournal::Stats;
    // Gives the order of the expected values: movements, entries, exits, lines, units.
    const auto figures = [](const Stats& s) { return std::vector<qint64>{s.movements, s.entries, s.exits, s.lines, s.units}; };
    struct Case {
        QString search;
        std::vector<qint64> expected;
    };
    for (const Case& c : {Case{QString(), {3, 2, 1, 3, 9}}, Case{QStringLiteral("casse"), {1, 0, 1, 1, 3}}}) {
        // Sizes 1 and 2 split the three movements over several pages, 3 fills one page exactly,
        // and 500 leaves it mostly empty. An exact fill is the case where a further page may turn
        // out empty.
        for (int pageSize : {1, 2, 3, 500}) {
            MouvementJournal::Filters f;
            f.search = c.search;
            const Stats s = await(MouvementJournal::loadStatistics(world.db(), owner(), f, {}, pageSize));
            EXPECT_EQ(figures(s), c.expected) << c.search.toStdString() << " pages of " << pageSize;
        }
    }
    // Asked before each page and after it: true from the third ask, once the first page is in.
    int asks = 0;
    // With pages of one movement, asks 1 and 2 surround the first page and return false. Ask 3
    // comes before the second page and stops the read, so the result holds the one movement
    // already counted.
    const Stats stopped = await(MouvementJournal::loadStatistics(world.db(), owner(), {}, [&] { return ++asks > 2; }, 1));
    EXPECT_EQ(stopped.movements, 1);
}

TEST_F(JournalStateTest, ArticleChoicesOvertakenByANewerShopAreDropped) {
    MouvementJournalState s(sources(), owner());
    s.applyShops(shops());
    // The first shop's read is slow: it comes back after the second one's.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 500);
    // The delay applies to a read when it is issued, so this one keeps its 500 although the delay
    // is set back to 0 before the next shop is chosen.
    s.setShop(QStringLiteral("B1"));
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    s.setShop(QStringLiteral("B2"));
    pumpUntil([&] { return !s.produits().empty(); });
    // Moves the fake clock past the 500 so the late answer falls due. Without this step the checks
    // below would pass before it had arrived.
    world.clock.advance(600);
    settleFor(100);  // the first shop's late answer, to be dropped
    ASSERT_EQ(s.produits().size(), 1u);
    EXPECT_EQ(s.produits().front().id, QStringLiteral("P2"));
    s.setArticle(QStringLiteral("P2"));
    EXPECT_EQ(s.produitName("P2"), QStringLiteral("Huile"));
    s.setShop(std::nullopt);  // "show all": no article filter and no choices
    EXPECT_FALSE(s.filters().produitId.has_value());
    EXPECT_TRUE(s.produits().empty());
}

TEST_F(JournalStateTest, AQueryThatCannotRunShowsAShortTextInPlaceOfTheList) {
    Utilisateur noEnterprise = owner();
    // Without an enterprise no query can be built, so the error is there as soon as the state is
    // constructed and needs no waiting.
    noEnterprise.entreprise.reset();
    MouvementJournalState s(sources(), noEnterprise);
    ASSERT_TRUE(s.listError().has_value());
    EXPECT_EQ(*s.listError(), QStringLiteral("Impossible de charger les mouvements"));
    // Loading has to end here too, or the strip would wait for figures that are not coming.
    pumpUntil([&] { return !s.statsLoading(); });
    EXPECT_FALSE(s.stats().has_value());  // the strip shows nothing
}

// The journal of an enterprise and of a manager's shop, and their figures' pages, are read in
// order from the journal's composite indexes.
TEST_F(JournalStateTest, TheJournalIsReadFromItsCompositeIndexes) {
    Utilisateur manager = owner();
    manager.role = QStringLiteral("Manager");
    manager.code = QStringLiteral("4821");
    manager.boutique = Map{{"id", "B1"}};
    struct Case {
        Utilisateur user;
        QStringList ids;
    };
    for (const Case& c : {Case{owner(), {"m3", "m2", "m1"}}, Case{manager, {"m2", "m1"}}}) {
        // The counter runs on across both cases, so only the difference from this point is
        // compared.
        const qint64 before = world.local->compositeScanCount();
        MouvementJournalState s(sources(), c.user);
        settle(s);
        EXPECT_EQ(ids(s), c.ids);
        ASSERT_TRUE(s.stats().has_value());
        EXPECT_EQ(s.stats()->movements, c.ids.size());
        EXPECT_GE(world.local->compositeScanCount() - before, 2) << "the list and the figures' page";
    }
}

TEST_F(JournalStateTest, AManagerOnlyEverSeesHisOwnShop) {
    Utilisateur manager = owner();
    manager.role = QStringLiteral("Manager");
    manager.code = QStringLiteral("4821");
    manager.boutique = Map{{"id", "B2"}};
    MouvementJournalState s(sources(), manager);
    // Both shops are offered, but the choice is cut down to the manager's own. The list needs no
    // shop filter to show only m3, the one movement of B2.
    s.applyShops(shops());
    ASSERT_EQ(s.shops().size(), 1u);
    EXPECT_EQ(s.shops().front().id, QStringLiteral("B2"));
    settle(s);
    EXPECT_EQ(ids(s), QStringList{"m3"});
}

}  // namespace
