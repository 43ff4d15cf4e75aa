// The contracts page without its widgets: the period, the texts and the file name of a contract,
// the company's list under the employee filter, and the cards-or-table choice.
#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/contrat_employer.h"
#include "hr/contrat_employer_service.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/employer_service.h"
#include "platform/key_value_store.h"

using docdb::Map;
using docdb::Value;

namespace {
// The start is fixed at 15 March 2025, 10:00, and no end is stored, so the labels below rest on
// the computed end. The default copy carries the employee's name; pass another map to test a
// contract without one.
ContratEmployer cepContract(std::optional<QString> type, std::optional<qint64> months, Map copy = Map{{"nom", "Awa Camara"}}) {
    ContratEmployer c;
    c.id = QStringLiteral("abc");
    c.dateEffet = QDateTime(QDate(2025, 3, 15), QTime(10, 0));
    c.typeContrat = std::move(type);
    c.dureeMois = months;
    c.employer = std::move(copy);
    return c;
}
}  // namespace

// The label takes one of four shapes: start and end, start and the open-ended text for CDI, start
// with the duration in brackets when that duration gives no end, or the start alone when there is
// no duration. Six months from 15/03/2025 give 15/09/2025, while 0 months give the bracketed form.
TEST(ContratsEmployesPageTexts, ThePeriodOfAContract) {
    // Fetched through the translations, so the expected labels follow the language the tests run
    // in.
    const QString open = AppTranslations::tr(QStringLiteral("indefinite_duration"));
    const QString months = AppTranslations::tr(QStringLiteral("months_short"));
    struct Case {
        const char* name;
        std::optional<QString> type;
        std::optional<qint64> months;
        QString label;
    } cases[] = {
        {"a CDD of six months", "CDD", 6, "15/03/2025 → 15/09/2025"},
        {"a CDI has no end, whatever its duration", "CDI", 12, "15/03/2025 → " + open},
        {"a CTT of 0 months", "CTT", 0, "15/03/2025 (0 " + months + ")"},
        {"without duration", "Stage", std::nullopt, "15/03/2025"},
        {"cdi is not CDI", "cdi", 1, "15/03/2025 → 15/04/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContratsEmployesPageState::periodLabel(cepContract(c.type, c.months)), c.label);
    }
    ContratEmployer stored = cepContract("CDD", 6);
    stored.dateFinPrevue = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    EXPECT_EQ(ContratsEmployesPageState::periodLabel(stored), "15/03/2025 → 01/06/2025") << "the stored end wins";
}

// The file name uses the name in the contract's employee copy, spaces included, and falls back on
// the contract's id. A null name and a missing copy end the same way; on screen a missing text
// becomes a dash.
TEST(ContratsEmployesPageTexts, TheNamesAndTheFileName) {
    const ContratEmployer named = cepContract("CDD", 6);
    EXPECT_EQ(ContratsEmployesPageState::pdfFileName(named), "contrat_Awa Camara.pdf");
    EXPECT_EQ(ContratsEmployesPageState::employeeName(named), "Awa Camara");
    const ContratEmployer anonymous = cepContract(std::nullopt, std::nullopt, Map{{"nom", Value()}});
    EXPECT_EQ(ContratsEmployesPageState::pdfFileName(anonymous), "contrat_abc.pdf");
    EXPECT_EQ(ContratsEmployesPageState::employeeName(anonymous), "—");
    EXPECT_EQ(ContratsEmployesPageState::typePoste(anonymous), "— • —");
    ContratEmployer noCopy = anonymous;
    noCopy.employer.reset();
    noCopy.poste = QStringLiteral("Vendeur");
    noCopy.typeContrat = QStringLiteral("CDI");
    EXPECT_EQ(ContratsEmployesPageState::pdfFileName(noCopy), "contrat_abc.pdf");
    EXPECT_EQ(ContratsEmployesPageState::typePoste(noCopy), "CDI • Vendeur");
}

namespace {
class ContratsEmployesPageStateTest : public EmployerFixture {
protected:
    // The key-value store belongs to TestWorld as a whole and not to one page state, so a layout
    // stored by one state is found by the next.
    ContratsEmployesPageSources pageSources() { return ContratsEmployesPageSources{sources(), TestWorld::kv()}; }
    Employer hire(const QString& nom) {
        const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", nom}, {"salaire_base", 900000}}));
        return *await(employers.find(ref.id()));
    }
    // Waits until the list leaves its loading status, whatever comes next; the number of rows has
    // to be checked separately.
    static void waitLoaded(ContratsEmployesPageState& s) {
        waitOrFail([&] { return s.list()->status() != QueryListModel::Status::loading; }, "the contracts");
    }
    EmployerService employers{sources()};
};
}  // namespace

TEST_F(ContratsEmployesPageStateTest, TheCompanysContractsUnderTheEmployeeFilter) {
    const Employer ali = hire("Ali Camara");
    const Employer binta = hire("Binta Diallo");
    ContratsEmployesPageState s(pageSources(), shop());
    EXPECT_EQ(s.entrepriseId(), "E1");
    waitLoaded(s);
    waitOrFail([&] { return s.list()->rowCount() == 2; }, "both first contracts");
    s.setFilter(binta.id, binta.nom);
    // The contract is tested for null before its employee is read, since the list may still be
    // changing while this is polled.
    waitOrFail([&] { return s.list()->rowCount() == 1 && s.contratAt(0) && s.contratAt(0)->employerId == binta.id; }, "Binta's");
    EXPECT_EQ(s.list()->data(s.list()->index(0), Qt::DisplayRole).toString(), "Binta Diallo");
    // The contract made by a hire has no signed copy yet, so its badge is the pending one.
    EXPECT_EQ(s.list()->data(s.list()->index(0), QueryListModel::BadgeRole).toString(),
              AppTranslations::tr(QStringLiteral("pending_signature_status")));
    s.clearFilter();
    waitOrFail([&] { return s.list()->rowCount() == 2; }, "both again");
    (void)ali;

    // A shop without a company lists nothing, not every contract without one.
    Boutique alone = shop();
    alone.entreprise = Map{};
    ContratsEmployesPageState none(pageSources(), alone);
    EXPECT_EQ(none.entrepriseId(), "");
    // An unloaded list may have no rows either, so the zero below means something only after
    // loading has ended.
    waitLoaded(none);
    EXPECT_EQ(none.list()->rowCount(), 0);
}

TEST_F(ContratsEmployesPageStateTest, APhoneBuildFallsBackToCardsUntilToggled) {
    // Stored before the state is built, which opens with this choice.
    TestWorld::kv().write(LocalKeys::viewTypeRhContrats, "table");
    ContratsEmployesPageState s(pageSources(), shop());
    EXPECT_TRUE(s.tableView());
    s.noteBuild(true);
    EXPECT_FALSE(s.tableView());
    s.noteBuild(false);
    EXPECT_FALSE(s.tableView()) << "a wider window keeps the cards";
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeRhContrats).toString(), "table") << "the phone's fallback is not stored";
    s.toggleLayout();
    EXPECT_TRUE(s.tableView());
    // The first toggle stores "table", the value already there; only this second one, with "grid",
    // shows that toggling writes to the store.
    s.toggleLayout();
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeRhContrats).toString(), "grid");
    // A new state opens on the stored "grid", with no build noted.
    EXPECT_FALSE(ContratsEmployesPageState(pageSources(), shop()).tableView());
}

// The same state object answers differently once the rights change, so the right is looked up at
// the call and not kept from construction.
TEST_F(ContratsEmployesPageStateTest, ManagingNeedsItsRight) {
    ContratsEmployesPageState s(pageSources(), shop());
    EXPECT_TRUE(s.canManage());
    grantOnly({UserAction::consulterContratsEmployes});
    EXPECT_FALSE(s.canManage());
}
