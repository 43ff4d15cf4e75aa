/*
 * Checks the journal's rules without storing any movement: which filters count, what a search
 * matches, how a row is worded and how figures are added up. These run on maps and records built
 * by hand, with odd values among them. Two small models are covered as well: the view mode, which
 * keeps its choice in the key-value store, and the new movement sheet, whose next call checks the
 * current step before moving on to the following one.
 */
#include "stock/mouvement_journal.h"
#include "stock/new_mouvement_sheet.h"

#include "foundation/app_translations.h"
#include "test_util.h"
#include "test_world.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using namespace MouvementJournal;

namespace {

// The quantity is a Value so that tests can pass text as well as numbers. An empty name leaves the
// field out altogether, and before is the stock shown in brackets in a row.
Map journalLine(const QString& nom, Value qty, qint64 before = 4) {
    Map p{{"id", nom}, {"stock", before}};
    if (!nom.isEmpty()) p.insert("nom", nom);
    return Map{{"id", nom}, {"produit", p}, {"stock", qty}};
}

Mouvement movement(const QString& type, const Array& lignes, const QString& note = {}) {
    return Mouvement::fromJson("m1", Map{{"type_mouvement", type}, {"lignes", lignes}, {"note", note},
                                         {"boutique", Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}}}});
}

Utilisateur user(const QString& role, const QString& shopId) {
    Utilisateur u;
    u.id = "u1";
    u.role = role;
    u.boutique = Map{{"id", shopId}};
    return u;
}

Boutique shop(const QString& id) {
    return Boutique::fromJson(id, Map{{"nom", "Shop " + id}, {"entreprise", Map{{"id", "E1"}}}});
}

}  // namespace

TEST(MouvementJournal, ActiveFiltersCountOnlyWhatNarrowsTheList) {
    Filters f;
    // Blank text and an empty shop id are set but narrow nothing, so neither counts as a filter.
    f.search = "   ";
    f.boutiqueId = QString();
    EXPECT_EQ(activeFiltersCount(f), 0);
    const QDateTime now(QDate(2026, 1, 15), QTime(10, 0));
    // Seven days including today: from 9 January at midnight to 15 January at 23:59:59.
    f.range = presetRange(7, now);
    f.boutiqueId = "B1";
    f.typeMouvement = Mouvement::sortie;
    f.produitId = "p1";
    f.search = "riz";
    EXPECT_EQ(activeFiltersCount(f), 5);
    EXPECT_EQ(f.range->first, QDateTime(QDate(2026, 1, 9), QTime(0, 0)));
    EXPECT_EQ(f.range->second, QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59)));
    EXPECT_TRUE(isPresetSelected(f, 7, now));
    // A preset is recognised by working its range out again for the given day. A day later it
    // would run from 10 to 16 January and no longer match.
    EXPECT_FALSE(isPresetSelected(f, 7, now.addDays(1)));  // the range stays, the chip does not
    EXPECT_FALSE(isPresetSelected(f, 1, now));
    const Mouvement::Filtre q = queryFilter(f);
    EXPECT_EQ(q.jours->first, QDate(2026, 1, 9));
    EXPECT_EQ(q.produitId, QString("p1"));
}

TEST(MouvementJournal, TheSearchLooksAtTheNoteShopTypeAndProductNames) {
    // The line that is not a map must be passed over without hiding the readable one.
    const Mouvement m = movement(Mouvement::entree, Array{journalLine("Riz brisé", 3), Value("junk")}, "Livraison du lundi");
    for (const char* hit : {"", "  ", "LUNDI", "kaloum", "entrée", "riz b"}) EXPECT_TRUE(matchesSearch(m, hit)) << hit;
    EXPECT_FALSE(matchesSearch(m, "sortie"));
}

TEST(MouvementJournal, ARowShowsFiveLinesThenHowManyMore) {
    TestWorld world;
    Array lignes;
    for (int i = 0; i < 7; ++i) lignes.push_back(journalLine(i == 1 ? QString() : QStringLiteral("P%1").arg(i), i == 2 ? Value("5") : Value(i)));
    const ArticlesCell cell = articlesCell(movement(Mouvement::sortie, lignes));
    ASSERT_EQ(cell.lines.size(), 5);
    // An exit is written with the true minus sign, U+2212, not a hyphen, and keeps it even for 0.
    EXPECT_EQ(cell.lines[0], QString("• P0: \u22120 (%1)").arg(trParams("stock_before_movement", {{"stock", "4"}})));
    EXPECT_TRUE(cell.lines[1].startsWith(QString("• —: \u22121")));
    EXPECT_TRUE(cell.lines[2].startsWith(QString("• P2: \u22125")));
    EXPECT_EQ(cell.more, trParams("and_x_more_products", {{"count", "2"}}));
    EXPECT_FALSE(articlesCell(movement(Mouvement::entree, Array{journalLine("A", 2)})).more);
    EXPECT_TRUE(articlesCell(movement(Mouvement::entree, Array{journalLine("A", 2)})).lines[0].startsWith("• A: +2"));
}

TEST(MouvementJournal, FiguresCountTypesUnitsAndLinesFromTheStoredMaps) {
    const Map shopMap{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
    // Only whole quantities count. The first movement adds 3 and "4" but not 2.5, giving 7; the
    // second skips "5.0" and the text line but keeps -2. Together that is 5 units. Lines are
    // counted whatever they hold: 3 + 3 + 0 = 6.
    const std::vector<Map> stored{
        Map{{"type_mouvement", Mouvement::entree}, {"boutique", shopMap},
            {"lignes", Array{Map{{"stock", 3}}, Map{{"stock", "4"}}, Map{{"stock", 2.5}}}}},
        Map{{"type_mouvement", Mouvement::sortie}, {"boutique", shopMap}, {"note", "casse"},
            {"lignes", Array{Map{{"stock", "5.0"}}, Map{{"stock", -2}}, Value("x")}}},
        Map{{"boutique", shopMap}, {"lignes", Array{}}}};  // no type: neither an entry nor an exit
    const Stats all = statistics(stored, "");
    EXPECT_EQ(all.movements, 3);
    EXPECT_EQ(all.entries, 1);
    EXPECT_EQ(all.exits, 1);
    EXPECT_EQ(all.units, 7 - 2);
    EXPECT_EQ(all.lines, 6);
    // The search matches the note of the second movement whatever its case, so only that
    // movement's -2 units remain.
    const Stats searched = statistics(stored, "CASSE");
    EXPECT_EQ(searched.movements, 1);
    EXPECT_EQ(searched.units, -2);
    EXPECT_EQ(statistics({}, "").movements, 0);
}

TEST(MouvementJournal, ACompactLayoutShowsCardsAndKeepsTheStoredTable) {
    TestWorld world;
    // Written before the mode is created, so that it starts from a stored choice.
    TestWorld::kv().write(ViewMode::storeKey, "table");
    ViewMode mode(TestWorld::kv());
    EXPECT_TRUE(mode.showTable(false));
    // A compact layout turns the mode itself to cards but leaves the store alone, so the user's
    // choice is not lost.
    EXPECT_FALSE(mode.showTable(true));
    EXPECT_FALSE(mode.showTable(false));  // wide again, still cards until the switch
    EXPECT_EQ(TestWorld::kv().read(ViewMode::storeKey), Value("table"));
    mode.toggle();
    EXPECT_TRUE(mode.showTable(false));
    EXPECT_EQ(TestWorld::kv().read(ViewMode::storeKey), Value("table"));
    // A toggle, unlike a change of layout, is saved. The fresh mode below therefore starts with
    // cards.
    mode.toggle();
    EXPECT_EQ(TestWorld::kv().read(ViewMode::storeKey), Value("grid"));
    EXPECT_FALSE(ViewMode(TestWorld::kv()).showTable(false));
}

TEST(NewMouvementSheetTest, AManagerGetsHisOwnShopChosenAndMustPickAnArticle) {
    NewMouvementSheet sheet;
    // Of the three shops offered only the manager's own is kept, and being the only one it is
    // chosen at once.
    sheet.setShops({shop("B1"), shop("B2"), shop("B3")}, user("Manager", "B2"));
    ASSERT_EQ(sheet.shops().size(), 1u);
    ASSERT_TRUE(sheet.chosenShop());
    EXPECT_EQ(sheet.chosenShop()->id, "B2");
    EXPECT_TRUE(NewMouvementSheet().next() == NewMouvementSheet::Next::missingChoice);
    EXPECT_TRUE(sheet.next() == NewMouvementSheet::Next::missingChoice);  // no type yet
    sheet.setType(Mouvement::sortie);
    // This call also moves the sheet to its second step, which is why the same call now reports a
    // missing article instead of a missing choice.
    EXPECT_TRUE(sheet.next() == NewMouvementSheet::Next::secondStep);
    EXPECT_EQ(sheet.titleKey(), "select_articles_for_transfer");
    EXPECT_TRUE(sheet.next() == NewMouvementSheet::Next::noArticle);
    sheet.setNote("casse");
    sheet.setPicked({Produit::fromJson("p2", Map{{"nom", "Lait"}}), Produit::fromJson("p1", Map{{"nom", "Riz"}})});
    EXPECT_TRUE(sheet.next() == NewMouvementSheet::Next::done);
    const Map r = sheet.request();
    EXPECT_EQ(r.value("type_mouvement").toString(), Mouvement::sortie);
    EXPECT_EQ(r.value("boutique").toMap().value("id").toString(), "B2");
    EXPECT_EQ(r.value("articles").toArray().front().toMap().value("id").toString(), "p2");  // picking order
    EXPECT_EQ(r.value("note").toString(), "casse");

    NewMouvementSheet other;
    // An administrator keeps every shop offered and has to pick one, even though his own is among
    // them.
    other.setShops({shop("B1"), shop("B2")}, user("Administrateur", "B1"));
    EXPECT_EQ(other.shops().size(), 2u);
    EXPECT_FALSE(other.chosenShop());
    NewMouvementSheet lonely;
    // A single shop is chosen for him, though it is not his own.
    lonely.setShops({shop("B1")}, user("Administrateur", "B9"));
    EXPECT_TRUE(lonely.chosenShop());
}
