// How a shop's transfers read on the page and in the detail sheet: the counts and the tabs of
// the live lists, the search, and what each side may do.
#include "stock_control/transfert_detail_state.h"
#include "stock_control/transfert_page_state.h"
#include "stock_control/transfert_presentation.h"
#include "transfert_fixture.h"

#include "foundation/app_translations.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
namespace TP = TransfertPresentation;

// Writes transfers between chosen shops in a chosen status, then reads the page's live lists back
// as ordered ids, so one comparison checks both the content and the sort of a tab.
class TransfertPageStateTest : public TransfertFixture {
protected:
    // A null status leaves the field out of the document instead of storing a null, which is how a
    // record without "status" is made. srcEntreprise changes the sender's enterprise alone; the
    // destination stays in E1.
    void stored(const QString& id, const QString& src, const QString& dest, const Value& status, const QString& date, int lignes = 1,
                const QString& srcEntreprise = "E1") {
        Array ls;
        for (int i = 0; i < lignes; ++i) ls.push_back(Value(Map{{"id", "p" + QString::number(i)}, {"produit", Map{{"nom", "Riz"}}}, {"quantite", 1}}));
        Map m{{"date", date}, {"boutiqueSrc", shopMap(src, srcEntreprise)}, {"boutiqueDest", shopMap(dest)}, {"lignes", ls}};
        if (!status.isNull()) m.insert("status", status);
        set("transferts_boutiques/" + id, m);
    }
    static QStringList ids(const TransfertListModel* m) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->at(r).id;
        return out;
    }
    // The tabs' lists load separately, so a test that went on after the first answer could read
    // counts or tabs still missing rows. A list that stays unanswered fails the test here.
    void waitLoaded(const TransfertPageState& s) {
        waitOrFail([&] {
            for (int i = 0; i < TransfertPageState::kTabs; ++i)
                if (!s.liveList(i)->loaded()) return false;
            return true;
        }, "the lists' first answers");
    }
};

}  // namespace

TEST(TransfertPresentationTest, CountsSidesAndStatusesReadAsTheScreensShowThem) {
    // Carries neither "lignes" nor "status": the cases below add the field they vary to a copy,
    // and the checks on the bare record rely on the defaults it reads with.
    Map doc{{"boutiqueSrc", Map{{"id", "B1"}, {"nom", "Kaloum"}}}, {"boutiqueDest", Map{{"id", "B2"}, {"nom", "Madina"}}},
            {"date", "2024-03-05 14:07:09.123"}};
    struct Case {
        int lignes;
        QString card, detail;
    };
    // Zero takes the singular as in French, so the plural starts at 2. The card writes the noun in
    // lower case, the detail with a capital.
    for (const Case& c : {Case{0, "0 produit", "0 Produit"}, Case{1, "1 produit", "1 Produit"}, Case{2, "2 produits", "2 Produits"},
                          Case{3, "3 produits", "3 Produits"}}) {
        Array ls;
        // The lines share the id "p", so the expected text counts lines, not distinct products:
        // three of them read "3 produits".
        for (int i = 0; i < c.lignes; ++i) ls.push_back(Value(Map{{"id", "p"}, {"produit", Map{{"nom", "Riz"}}}, {"quantite", 1}}));
        Map m = doc;
        m.insert("lignes", ls);
        const TransfertBoutique t = TransfertBoutique::fromJson("t", m);
        EXPECT_EQ(TP::produits(t), c.card);
        EXPECT_EQ(TP::nombreProduits(t), c.detail);
    }
    const TransfertBoutique t = TransfertBoutique::fromJson("t", doc);
    // The day comes first, and seconds and milliseconds are cut: 14:07:09.123 shows as 14:07.
    EXPECT_EQ(TP::date(t), "05/03/2024 14:07");
    // One record reads differently by the shop passed in: the title names the other side, so B1,
    // the source, sees Madina and B2 sees Kaloum.
    EXPECT_EQ(TP::titre(t, "B1"), "Vers: Madina");
    EXPECT_EQ(TP::titre(t, "B2"), "De: Kaloum");
    EXPECT_EQ(TP::sens(t, "B1"), "Transfert sortant");
    EXPECT_EQ(TP::sens(t, "B2"), "Transfert entrant");

    struct StatusCase {
        QString status;
        TP::Famille famille;
        QString libelle;
        TP::Actions source, destination;
    };
    // A pending transfer can be cancelled by its source, and rejected or confirmed by its
    // destination; the closed statuses offer nothing to either. The last case is a status the
    // presentation has no label for: its raw text is shown, in the blue family, without actions.
    for (const StatusCase& c : {StatusCase{"en_attente", TP::Famille::orange, "En attente", TP::Actions::annuler, TP::Actions::rejeterOuConfirmer},
                                StatusCase{"confirme", TP::Famille::vert, "Confirmé", TP::Actions::aucune, TP::Actions::aucune},
                                StatusCase{"rejete", TP::Famille::rouge, "Rejeté", TP::Actions::aucune, TP::Actions::aucune},
                                StatusCase{"annule", TP::Famille::gris, "Annulé", TP::Actions::aucune, TP::Actions::aucune},
                                StatusCase{"en_route", TP::Famille::bleu, "en_route", TP::Actions::aucune, TP::Actions::aucune}}) {
        Map m = doc;
        m.insert("status", c.status);
        const TransfertBoutique s = TransfertBoutique::fromJson("t", m);
        EXPECT_EQ(TP::statut(s.status).famille, c.famille) << c.status.toStdString();
        EXPECT_EQ(TP::statut(s.status).libelle, c.libelle);
        EXPECT_EQ(TP::actions(s, "B1"), c.source) << c.status.toStdString();
        EXPECT_EQ(TP::actions(s, "B2"), c.destination) << c.status.toStdString();
    }
    // Without "status" the record reads pending, and offers the pending actions.
    EXPECT_EQ(TP::actions(t, "B2"), TP::Actions::rejeterOuConfirmer);
}

// Names, categories and stocks come from the product copied into the line; no store is involved
// here, so the figures are those of the moment the copy was made.
TEST(TransfertPresentationTest, LinesShowTheCopyTheSourceMade) {
    // The first line holds its quantity as text, the second has a category map without a name;
    // both must still give a complete row.
    const Map doc{{"boutiqueSrc", Map{{"id", "B1"}}},
                  {"boutiqueDest", Map{{"id", "B2"}}},
                  {"lignes", Array{Value(Map{{"id", "p1"}, {"produit", Map{{"nom", "Riz"}, {"stock", 40}, {"categorie", Map{{"nom", "Céréales"}}}}}, {"quantite", "3"}}),
                                   Value(Map{{"id", "p2"}, {"produit", Map{{"nom", "Huile"}, {"stock", 7}, {"categorie", Map{}}}}, {"quantite", 2}})}}};
    const std::vector<TP::Ligne> lignes = TP::lignes(TransfertBoutique::fromJson("t", doc));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0], (TP::Ligne{"p1", "Riz", "Céréales", 3, 40})) << "a numeric text quantity shows its number";
    EXPECT_EQ(lignes[1], (TP::Ligne{"p2", "Huile", "Sans catégorie", 2, 7}));
}

// Dates rise with the ids, so newest first means t5 down to t1. The five transfers of E1 cover the
// four statuses, with pending twice.
TEST_F(TransfertPageStateTest, CardsCountEveryStatusButCancelledAndTabsListTheirOwn) {
    stored("t1", "B1", "B2", Value("en_attente"), "2026-01-15 09:00:00.000");
    stored("t2", "B2", "B1", Value("confirme"), "2026-01-16 09:00:00.000");
    stored("t3", "B1", "B2", Value("rejete"), "2026-01-17 09:00:00.000");
    stored("t4", "B1", "B2", Value("annule"), "2026-01-18 09:00:00.000");
    // B1 is on both sides, so this record matches as sent and as received; adding the two sides up
    // without removing duplicates would make the pending count 3 instead of 2.
    stored("t5", "B1", "B1", Value("en_attente"), "2026-01-19 09:00:00.000");  // a shop to itself, once
    // Addressed to B1 and the newest of all, yet expected in no tab or count, because its source
    // shop belongs to enterprise E2.
    stored("tx", "X1", "B1", Value("en_attente"), "2026-01-20 09:00:00.000", 1, "E2");
    TransfertPageState s(controlSources(), shopOf("B1"));
    waitLoaded(s);
    const TransfertPageState::Counts c = s.counts();
    EXPECT_TRUE(c.loaded);
    // t1 and t5. The cancelled t4 has no card of its own and is left out of the three figures.
    EXPECT_EQ(c.pending, 2);
    EXPECT_EQ(c.confirmed, 1);
    EXPECT_EQ(c.rejected, 1);
    EXPECT_EQ(ids(s.list(0)), (QStringList{"t5", "t4", "t3", "t2", "t1"})) << "newest first, the cancelled one under all only";
    EXPECT_EQ(ids(s.list(1)), (QStringList{"t5", "t1"}));
    EXPECT_EQ(ids(s.list(2)), QStringList{"t2"});
    EXPECT_EQ(ids(s.list(3)), QStringList{"t3"});

    // Live: a confirmation elsewhere moves it between tabs and counts.
    update("transferts_boutiques/t1", Map{{"status", "confirme"}});
    // The wait watches the confirmed tab alone; the pending tab and the counts are read right
    // after it, so they must have followed by then. Confirmed goes from t2 to t2 and t1.
    waitOrFail([&] { return ids(s.list(2)).size() == 2; }, "the confirmed tab to follow");
    EXPECT_EQ(ids(s.list(1)), QStringList{"t5"});
    EXPECT_EQ(s.counts().confirmed, 2);
}

// The documents are written in full because the search needs shop names that differ, while shopMap
// derives the name from the id.
TEST_F(TransfertPageStateTest, TheSearchMatchesEitherShopAnywhereWhileTheCardsCountAll) {
    set("transferts_boutiques/t1", Map{{"date", "2026-01-15 09:00:00.000"}, {"boutiqueSrc", Map{{"id", "B1"}, {"nom", "Kaloum Centre"}, {"entreprise", Map{{"id", "E1"}}}}},
                                       {"boutiqueDest", Map{{"id", "B2"}, {"nom", "Madina Marché"}}}, {"status", "en_attente"}});
    set("transferts_boutiques/t2", Map{{"date", "2026-01-16 09:00:00.000"}, {"boutiqueSrc", Map{{"id", "B3"}, {"nom", "Ratoma"}, {"entreprise", Map{{"id", "E1"}}}}},
                                       {"boutiqueDest", Map{{"id", "B1"}, {"nom", "Kaloum Centre"}}}, {"status", "en_attente"}});
    TransfertPageState s(controlSources(), shopOf("B1"));
    waitLoaded(s);
    // Matching ignores case and may start inside a word: "MARCH" finds Madina Marché in t1, "atom"
    // finds Ratoma in t2. "kaloum" is the source of t1 and the destination of t2, so both sides
    // are searched. The empty text at the end brings both rows back.
    for (const auto& [search, expected] : std::vector<std::pair<QString, QStringList>>{
             {"MARCH", {"t1"}}, {"atom", {"t2"}}, {"kaloum", {"t2", "t1"}}, {"Conakry", {}}, {"", {"t2", "t1"}}}) {
        s.setSearch(search);
        EXPECT_EQ(ids(s.list(0)), expected) << search.toStdString();
        EXPECT_EQ(ids(s.list(1)), expected) << search.toStdString();
        EXPECT_EQ(s.counts().pending, 2) << "the cards count everything";
    }
}

// The store query and the record's own reading differ here: a filter on "status" cannot match a
// missing field, while the parsed record falls back to pending and so offers the destination its
// actions.
TEST_F(TransfertPageStateTest, AStoredTransferWithoutStatusIsListedButCountedOnlyAsTheRecordReadsIt) {
    stored("t1", "B1", "B2", Value(), "2026-01-15 09:00:00.000");
    TransfertPageState s(controlSources(), shopOf("B2"));
    waitLoaded(s);
    EXPECT_EQ(ids(s.list(0)), QStringList{"t1"});
    EXPECT_TRUE(ids(s.list(1)).isEmpty()) << "the pending tab asks \"status\" of the store";
    EXPECT_EQ(TP::actions(s.list(0)->at(0), "B2"), TP::Actions::rejeterOuConfirmer);
}

TEST_F(TransfertPageStateTest, WithoutAnEnterpriseNoQueryIsBuilt) {
    Utilisateur u = owner();
    u.entreprise.reset();
    // The session user must be replaced before the page state is built, since the enterprise is
    // needed to build its queries.
    LocalSession::setSessionUser(world.kv(), u);
    // This transfer would match B1 for a user of E1, so the empty list below comes from the
    // missing enterprise and not from an empty store.
    stored("t1", "B1", "B2", Value("en_attente"), "2026-01-15 09:00:00.000");
    TransfertPageState s(controlSources(), shopOf("B1"));
    // Checked without waitLoaded, which would wait for answers to queries that were not built.
    EXPECT_FALSE(s.hasEnterprise());
    EXPECT_FALSE(s.counts().loaded);
    EXPECT_EQ(s.list(0)->rowCount(), 0);
}

TEST_F(TransfertPageStateTest, TheDetailOffersItsSidesActionsOnlyWithTheRightAndEndsWithTheToastsText) {
    const Map riz = sourceProduct("p1", "Riz", 10, "Céréales");
    // This copy is kept for the whole test and goes on saying pending with a stock of 10 while the
    // store changes beneath it.
    const TransfertBoutique t = storeTransfer("t1", Array{ligne(riz, 3)});
    EXPECT_EQ(TransfertDetailState(controlSources(), t, shopOf("B1")).actions(), TP::Actions::annuler);
    EXPECT_EQ(TransfertDetailState(controlSources(), t, shopOf("B2")).actions(), TP::Actions::rejeterOuConfirmer);

    TransfertDetailState src(controlSources(), t, shopOf("B1"));
    EXPECT_FALSE(await(src.run(TransfertDetailState::Action::confirmer))) << "the source never confirms its own transfer";
    EXPECT_EQ(statusOf("t1"), "en_attente");
    TransfertDetailState dest(controlSources(), t, shopOf("B2"));
    QStringList toasts;
    QObject::connect(&dest, &TransfertDetailState::done, [&](bool ok, const QString& m) { toasts << (ok ? "ok: " : "ko: ") + m; });
    // Cancelled by the source meanwhile: the destination's confirmation is refused, nothing moves.
    update("transferts_boutiques/t1", Map{{"status", "annule"}});
    // The state still holds a pending copy, so the refusal has to come from the status now in the
    // store. Once that is put back, the same state can run the action again.
    EXPECT_FALSE(await(dest.run(TransfertDetailState::Action::confirmer)));
    update("transferts_boutiques/t1", Map{{"status", "en_attente"}});
    EXPECT_TRUE(await(dest.run(TransfertDetailState::Action::confirmer)));
    EXPECT_EQ(toasts, (QStringList{"ko: Erreur lors de la confirmation du transfert: " + AppTranslations::tr("transfer_not_pending"),
                                   "ok: Transfert confirmé avec succès"}));
    // 10 in stock less the 3 of the line. The refused attempt took nothing, otherwise this would
    // read 4.
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_FALSE(dest.busy());

    // A detail opened after the move shows the stock as it is now, not the copy's 10.
    TransfertDetailState after(controlSources(), t, shopOf("B1"));
    int changed = 0;
    QObject::connect(&after, &TransfertDetailState::stocksChanged, [&] { ++changed; });
    EXPECT_EQ(after.lignes().front().stock, 10) << "the copy's until the read is in";
    await(after.loadStocks());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(after.lignes().front().stock, 7);

    signInWith({"voirProduit"});
    // The copy passed in is still pending and B2 is its destination, so the missing right is what
    // removes the actions.
    EXPECT_EQ(TransfertDetailState(controlSources(), t, shopOf("B2")).actions(), TP::Actions::aucune) << "hidden without transfererEntrepot";
}

TEST(TransfertPresentationTest, APendingTransferSaysToItsSourceWhichShopMustAct) {
    const Map doc{{"boutiqueSrc", Map{{"id", "B1"}, {"nom", "Kaloum"}}}, {"boutiqueDest", Map{{"id", "B2"}, {"nom", "Madina"}}}};
    struct Case {
        const char* status;
        const char* shop;
        bool waits;
    };
    // A waiting text exists for one combination, pending seen from the source. The destination has
    // to act itself, and a closed transfer waits for nobody.
    for (const Case& c : {Case{"en_attente", "B1", true}, Case{"en_attente", "B2", false}, Case{"confirme", "B1", false},
                          Case{"rejete", "B1", false}, Case{"annule", "B1", false}}) {
        Map m = doc;
        m.insert("status", c.status);
        const std::optional<QString> text = TP::attente(TransfertBoutique::fromJson("t", m), c.shop);
        EXPECT_EQ(text.has_value(), c.waits) << c.status << " seen from " << c.shop;
        if (text) {
            EXPECT_TRUE(text->contains("Madina")) << text->toStdString();
            // The shop's name must have replaced the placeholder of the translated sentence.
            EXPECT_FALSE(text->contains("@shop"));
        }
    }
}
