// The purchase-order list without a window: the opening day, the day buttons and the reset, the
// counts under the filters, the suggestions, the layout choice, the status changes; and how an
// order reads on its card or row.
#include "purchase_orders/bon_commande_page_state.h"
#include "purchase_orders/bon_commande_presentation.h"
#include "../suppliers/suppliers_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/query_list_model.h"

using namespace docdb;
namespace P = BonCommandePresentation;

namespace {

// Works on a fixed clock, because the list opens on the current day: 10 March 2024 is "today"
// throughout, and orders meant to show at first must be dated that day.
class BonCommandePageStateTest : public SuppliersFixture {
protected:
    BonCommandePageStateTest() { world.clock.setNow(QDateTime(QDate(2024, 3, 10), QTime(11, 0))); }

    PurchaseOrderSources sources() { return PurchaseOrderSources{world.db(), TestWorld::kv(), world.clock, session, world.guard()}; }
    // date and date_only come from the same day and must agree. The supplier's id serves as its
    // name too, which is enough for tests that tell orders apart by id.
    void order(const QString& id, const QDate& day, const QString& statut, const QString& fournisseur = "f1") {
        set("bons_commande/" + id,
            Map{{"numero", "BC-" + id}, {"date", Value(QDateTime(day, QTime(9, 0)))}, {"date_only", Dates::dayKey(day)}, {"statut", statut},
                {"lignes", Array()}, {"fournisseur", Map{{"id", fournisseur}, {"nom", fournisseur}}}, {"boutique", shopCopy()},
                {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}, {"total", 1000}, {"search_terme", Array{Value("bc")}}});
    }
    // A filter change starts a new read, so this waits until the list is loaded and no longer
    // loading. The ids are sorted: tests compare which orders are shown, not their order on
    // screen.
    QStringList shown(BonCommandePageState& s) {
        pumpUntil([&] { return s.list()->isLoaded() && s.list()->status() != QueryListModel::Status::loading; });
        QStringList ids;
        for (int i = 0; i < s.list()->rowCount(); ++i) ids << s.list()->document(i).id();
        ids.sort();
        return ids;
    }
    // Waits until no status is still loading, then lists the values in the order of P::statuts():
    // pending, validated, received, cancelled.
    std::vector<qint64> counts(BonCommandePageState& s) {
        pumpUntil([&] {
            for (StatutBonCommande st : P::statuts())
                if (s.count(st).loading) return false;
            return true;
        });
        std::vector<qint64> out;
        for (StatutBonCommande st : P::statuts()) out.push_back(s.count(st).value);
        return out;
    }
    // Joins the start date and the end time for comparison. It reads the range without a check, so
    // one must be set.
    static QString day(const BonCommandePageState& s) { return s.dateRange()->first.toString("yyyy-MM-dd") + "/" + s.dateRange()->second.toString("HH:mm:ss"); }
};

}  // namespace

TEST_F(BonCommandePageStateTest, OpensOnTodayAndTheDayButtonsMoveToOneWholeDay) {
    order("today", QDate(2024, 3, 10), "enAttente");
    order("yesterday", QDate(2024, 3, 9), "valide");
    BonCommandePageState s(sources(), shop());
    EXPECT_EQ(shown(s), QStringList{"today"});
    const QString today = AppTranslations::tr("du") + " " + QLocale(QLocale::French).toString(QDate(2024, 3, 10), "d MMM yyyy");
    EXPECT_EQ(s.title(), AppTranslations::tr("purchase_orders") + " — " + today);
    EXPECT_EQ(s.title(false), today) << "a phone's card, under a bar that names the list";

    // range is what the user had before pressing a day button, nullopt meaning no range, and days
    // is the step.
    struct Case {
        std::optional<std::pair<QDate, QDate>> range;
        int days;
        QString want;
    };
    // The step is taken from the start of the range, not its end: from 1 to 10 March, one day on
    // is 2 March and one day back is 29 February. Without a range it starts from today, 10 March.
    // The 8 o'clock times are replaced, so that the result runs from midnight to 23:59:59.
    for (const Case& c : std::vector<Case>{{std::pair{QDate(2024, 3, 1), QDate(2024, 3, 10)}, 1, "2024-03-02/23:59:59"},
                                           {std::pair{QDate(2024, 3, 1), QDate(2024, 3, 10)}, -1, "2024-02-29/23:59:59"},
                                           {std::nullopt, -1, "2024-03-09/23:59:59"},
                                           {std::nullopt, 1, "2024-03-11/23:59:59"}}) {
        if (c.range) s.setDateRange(std::pair{QDateTime(c.range->first, QTime(8, 0)), QDateTime(c.range->second, QTime(8, 0))});
        else s.setDateRange(std::nullopt);
        s.updateDateRange(c.days);
        EXPECT_EQ(day(s), c.want);
        EXPECT_EQ(s.dateRange()->first.time(), QTime(0, 0));
    }
    s.updateDateRange(0);
    s.reset();
    // After a reset no range is left, so orders of both days appear and the title loses its date.
    EXPECT_EQ(shown(s), (QStringList{"today", "yesterday"}));
    EXPECT_EQ(s.title(), AppTranslations::tr("purchase_orders"));
    EXPECT_EQ(s.title(false), AppTranslations::tr("purchase_orders"));
}

// Each count answers "how many would this status show", so it must ignore the status chosen but
// obey the other filters. Choosing received leaves 1, 0, 2, 1 as it was; choosing supplier f2
// leaves orders c and d, hence 0, 0, 1, 1.
TEST_F(BonCommandePageStateTest, CountsFollowEveryFilterButTheStatus) {
    order("a", QDate(2024, 3, 10), "enAttente");
    order("b", QDate(2024, 3, 10), "recu");
    order("c", QDate(2024, 3, 10), "recu", "f2");
    order("d", QDate(2024, 3, 10), "annule", "f2");
    BonCommandePageState s(sources(), shop());
    EXPECT_EQ(counts(s), (std::vector<qint64>{1, 0, 2, 1}));
    s.chooseStatut(StatutBonCommande::recu);
    EXPECT_EQ(shown(s), (QStringList{"b", "c"}));
    EXPECT_EQ(counts(s), (std::vector<qint64>{1, 0, 2, 1}));
    Fournisseur f2;
    f2.id = "f2";
    f2.nom = "Kaba";
    s.chooseFournisseur(f2);
    EXPECT_EQ(counts(s), (std::vector<qint64>{0, 0, 1, 1}));
    EXPECT_EQ(shown(s), QStringList{"c"});
}

TEST_F(BonCommandePageStateTest, SuggestionsLayoutAndStatusChanges) {
    for (const auto& [id, nom] : std::vector<std::pair<QString, QString>>{{"f1", "Kaba Frères"}, {"f2", "Sow Import"}, {"f3", "Bakary"}})
        set("fournisseurs/" + id, Map{{"nom", nom}, {"boutique", shopCopy()}});
    BonCommandePageState s(sources(), shop());
    // The suggestions are drawn from the suppliers loaded here, so this comes first.
    await(s.loadChoices());
    QStringList noms;
    for (const Fournisseur& f : s.fournisseurSuggestions("KA")) noms << f.nom;
    // The text may stand anywhere in the name, as in Bakary, and case is ignored. The result is in
    // order of name, not of id.
    EXPECT_EQ(noms, (QStringList{"Bakary", "Kaba Frères"}));

    // A phone never shows the table nor writes the choice; the toggle stores it.
    set("utilisateurs/u1", Map{{"nom", "Awa"}});
    EXPECT_FALSE(s.showTable(true));
    EXPECT_FALSE(get("utilisateurs/u1").data().contains("viewTypeBonCommande"));
    s.toggleLayout();
    EXPECT_TRUE(s.showTable(false));
    // The choice is written in the background, so the test waits for the field.
    waitForField("utilisateurs/u1", "viewTypeBonCommande", Value("table"));

    order("x", QDate(2024, 3, 10), "annule");
    // The stored order is cancelled, but this copy still says pending, like a card drawn before
    // someone else changed the order.
    const BonCommande stale = BonCommande::fromJson("x", [&] {
        Map m = get("bons_commande/x").data();
        m.insert("statut", "enAttente");
        return m;
    }());
    QStringList toasts;
    QObject::connect(&s, &BonCommandePageState::toast, [&](bool, const QString& m) { toasts << m; });
    // Kept from before the attempt, to show that a refused change also gives the list a new key.
    const QString key = s.listKey();
    EXPECT_FALSE(await(s.valider(stale)));
    EXPECT_EQ(toasts, QStringList{AppTranslations::tr("purchase_order_status_changed")});
    EXPECT_NE(s.listKey(), key);
    // The stored status wins: validating from the outdated copy must not bring a cancelled order
    // back.
    EXPECT_EQ(field("bons_commande/x", "statut"), Value("annule"));
}

TEST(BonCommandePresentation, PaymentStateLinesAndActionsByRightsAndStatus) {
    using F = P::Famille;
    // The first amount is what was paid, the second what is left. With nothing paid the wording is
    // the same either way, and the colour tells whether something is owed: green for 0 left, red
    // for 100.
    EXPECT_EQ(P::paiement(0, 0), (P::Etiquette{"Non payé", F::vert}));
    EXPECT_EQ(P::paiement(0, 100), (P::Etiquette{"Non payé", F::rouge}));
    EXPECT_EQ(P::paiement(500, 0), (P::Etiquette{"Payé", F::vert}));
    EXPECT_EQ(P::paiement(500, 100), (P::Etiquette{"Partiellement payé", F::orange}));
    // Zero takes the singular, as French does.
    EXPECT_EQ((QStringList{P::articles(0), P::articles(1), P::articles(3)}), (QStringList{"0 article", "1 article", "3 articles"}));

    using A = P::Action;
    struct Case {
        StatutBonCommande statut;
        std::vector<UserAction> rights;
        std::vector<A> want;
    };
    // Rights and status both decide. The right to modify brings sharing at any status listed here,
    // but validating needs a pending order and receiving a validated one. The right to delete
    // offers cancelling while the order is pending and no longer once it is validated. Payments
    // show even without rights. The lists are compared in order, so the order of the buttons is
    // fixed too.
    const std::vector<Case> cases{
        {StatutBonCommande::enAttente, {UserAction::modifierBonCommande}, {A::paiements, A::partager, A::valider}},
        {StatutBonCommande::enAttente, {UserAction::imprimante, UserAction::supprimerBonCommande}, {A::imprimer, A::paiements, A::annuler}},
        {StatutBonCommande::valide, {UserAction::modifierBonCommande, UserAction::supprimerBonCommande}, {A::paiements, A::partager, A::recevoir}},
        {StatutBonCommande::annule, {UserAction::modifierBonCommande, UserAction::supprimerBonCommande}, {A::paiements, A::partager}},
        {StatutBonCommande::recu, {}, {A::paiements}},
    };
    // Grants exactly the actions in held and ignores the other arguments, so each case controls
    // the rights by itself.
    class Rights : public RolePermissions {
    public:
        std::vector<UserAction> held;
        bool can(UserAction a, const QString&, bool, const std::optional<QString>&) const override {
            return std::find(held.begin(), held.end(), a) != held.end();
        }
    } rights;
    Utilisateur u;
    u.id = "u2";
    u.nom = "Moussa";
    u.code = "1234";
    u.role = "Achats";
    // The session is given a pointer to rights, so changing held inside the loop takes effect
    // without a new session; rights must outlive it.
    const FixedSessionUserSource session(u, &rights);
    for (const Case& c : cases) {
        rights.held = c.rights;
        BonCommande b;
        b.statut = c.statut;
        EXPECT_EQ(P::actions(b, session), c.want) << BonCommande::statutCode(c.statut).toStdString();
    }
}

TEST_F(BonCommandePageStateTest, ThePhonesFoldedFiltersCountWhatNarrowsTheList) {
    BonCommandePageState s(sources(), shop());
    EXPECT_FALSE(s.filtersExpanded()) << "folded at first";
    EXPECT_EQ(s.activeFilters(), 1) << "today's range";
    s.setNumeroText("  ");
    EXPECT_EQ(s.activeFilters(), 1) << "blanks narrow nothing";
    s.setNumeroText("BC-1");
    s.chooseStatut(StatutBonCommande::valide);
    s.chooseFournisseur(Fournisseur::fromJson("f1", Map{{"nom", "Sow Import"}, {"boutique", shopCopy()}}));
    // Day, number, status and supplier each count once.
    EXPECT_EQ(s.activeFilters(), 4);
    s.toggleFilters();
    EXPECT_TRUE(s.filtersExpanded());
    s.reset();
    // The reset drops the opening day as well, so the count goes to 0 and not back to 1.
    EXPECT_EQ(s.activeFilters(), 0);
    EXPECT_TRUE(s.filtersExpanded()) << "clearing keeps the fields open";
}
