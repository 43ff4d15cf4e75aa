// The amendment form without its widgets: what the chosen employee's file fills in, the type's
// duration and end, the checks, the salary as money of the shop's currency, and one save at a time.
#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "hr/avenant_form_state.h"
#include "hr/contrat_employer.h"
#include "hr/employer_service.h"
#include "foundation/money_field.h"


using docdb::Map;
using docdb::Value;
using AfsKind = AvenantFormState::Outcome::Kind;

TEST(AvenantFormNormalizing, TheEmployeesTypeAndWorkingTime) {
    // A missing, empty or unknown type such as "Freelance" becomes CDI. Lower-case "cdd" is
    // recognised, and older words map to the form's own values: "interim" to CTT, "apprentissage"
    // to Stage.
    const std::pair<std::optional<QString>, QString> types[] = {
        {std::nullopt, "CDI"}, {"", "CDI"},           {"CDD", "CDD"},    {"cdd", "CDD"},  {"interim", "CTT"},
        {"CTT", "CTT"},        {"apprentissage", "Stage"}, {"stage", "Stage"}, {"Freelance", "CDI"},
    };
    for (const auto& [in, out] : types) EXPECT_EQ(AvenantFormState::normalizeTypeContrat(in), out) << in.value_or("none").toStdString();
    // The short word "partiel" is matched in any letter case. A text like "Travail de nuit" is
    // kept as it is, and what is not recognised, or missing, becomes full time.
    const std::pair<std::optional<QString>, QString> temps[] = {
        {std::nullopt, "Temps plein"},          {"PARTIEL", "Temps partiel"},   {"Partiel", "Temps partiel"},
        {"Temps Partiel", "Temps plein"},       {"Travail de nuit", "Travail de nuit"}, {"plein", "Temps plein"},
    };
    for (const auto& [in, out] : temps) EXPECT_EQ(AvenantFormState::normalizeTempsTravail(in), out) << in.value_or("none").toStdString();
}

namespace {
class AvenantFormStateTest : public EmployerFixture {
protected:
    // Hires through the real service and reads the employee back, so the form works on stored
    // data. A hire also writes a first contract, which is why the contract counts below start at
    // one and not at zero.
    Employer hire(Map data) {
        const docdb::DocumentReference ref = await(employers.create(shop(), std::move(data)));
        return *await(employers.find(ref.id()));
    }
    // The same shop with a currency that has cents; the fixture's own shop uses GNF, where a
    // stored amount is already the whole amount.
    Boutique usdShop() {
        Boutique b = shop();
        b.devise = QStringLiteral("USD");
        return b;
    }
    Map amendment(const QString& id) { return stored("contrats_employes/" + id); }
    EmployerService employers{sources()};
};
}  // namespace

TEST_F(AvenantFormStateTest, TheEmployeesFileFillsTheTermsAndTheTypeDecidesTheDuration) {
    // Stored in older spellings, so choosing the employee must also normalise them: "interim" to
    // CTT and "partiel" to "Temps partiel".
    const Employer ali = hire(Map{{"nom", "Ali Camara"}, {"salaire_base", 1500000}, {"poste", "Vendeur"}, {"type_contrat", "interim"},
                                  {"temps_travail", "partiel"}, {"duree_contrat", 6}});
    AvenantFormState s(sources(), shop());
    EXPECT_EQ(s.type(), "CDI");
    EXPECT_FALSE(s.showsDuration());
    s.chooseEmployee(ali);
    EXPECT_EQ(s.type(), "CTT");
    EXPECT_EQ(s.tempsTravail(), "Temps partiel");
    EXPECT_EQ(s.poste(), "Vendeur");
    EXPECT_EQ(s.dureeText(), "6");
    EXPECT_EQ(s.salaryText(), MoneyField::textOfStored(1500000, 0)) << "GNF has no cents";
    s.setDate(QDate(2025, 3, 15));
    // The end is counted in calendar months: 15 March plus six gives 15 September, at midnight.
    EXPECT_EQ(s.endDate(), QDateTime(QDate(2025, 9, 15), QTime(0, 0)));
    // A CDI hides the duration and has no end date, but the typed months are kept, so a later
    // switch to CDD finds them again.
    s.setType("CDI");
    EXPECT_FALSE(s.showsDuration());
    EXPECT_FALSE(s.endDate());
    s.setType("CDD");
    EXPECT_TRUE(s.showsDuration());
    EXPECT_EQ(s.dureeText(), "6") << "the earlier duration comes back";
    s.setType("");
    EXPECT_EQ(s.type(), "CDI");

    // A cents currency shows the stored cents as money.
    const Employer usd = hire(Map{{"nom", "Binta Diallo"}, {"salaire_base", 150050}});
    AvenantFormState dollars(sources(), usdShop());
    dollars.chooseEmployee(usd);
    EXPECT_TRUE(dollars.salaryText().endsWith(",50")) << dollars.salaryText().toStdString();
    // Shown and parsed back, the amount must be the same number of cents: a form saved untouched
    // must not change the salary.
    EXPECT_EQ(MoneyField::parse(dollars.salaryText(), "USD"), 150050) << "the stored cents, read back as they are shown";
    EXPECT_EQ(dollars.dureeText(), "") << "no duration in the file";
}

TEST_F(AvenantFormStateTest, TheChecksBeforeAnythingIsWritten) {
    const Employer ali = hire(Map{{"nom", "Ali Camara"}, {"salaire_base", 900000}});
    AvenantFormState s(sources(), shop());
    // No employee has been chosen yet, so this save stops at the required fields.
    const AvenantFormState::Outcome none = await(s.save());
    EXPECT_EQ(none.kind, AfsKind::invalid);
    EXPECT_EQ(none.message, AppTranslations::tr(QStringLiteral("fill_required_fields")));
    EXPECT_EQ(none.title, AppTranslations::tr(QStringLiteral("invalid_form")));
    s.chooseEmployee(ali);
    // An empty duration and a zero are refused alike: a CDD needs a number of months to have an
    // end.
    for (const QString& duration : {QString(), QStringLiteral("0")}) {
        s.setType("CDD");
        s.setDureeText(duration);
        const AvenantFormState::Outcome short_ = await(s.save());
        EXPECT_EQ(short_.kind, AfsKind::invalid);
        EXPECT_EQ(short_.message, AppTranslations::tr(QStringLiteral("contract_duration_required")));
    }
    // A valid duration first, so that the save gets as far as checking the salary.
    s.setDureeText("3");
    s.setSalaryText("abc");
    EXPECT_EQ(await(s.save()).message, AppTranslations::tr(QStringLiteral("invalid_amount"))) << "typed text that is no money";
    EXPECT_EQ(count("contrats_employes"), 1) << "only the first contract";
}

TEST_F(AvenantFormStateTest, ACdiWithoutDurationSavesWithoutEndAndAnEmptySalaryIsTheFilesOwn) {
    const Employer ali = hire(Map{{"nom", "Ali Camara"}, {"salaire_base", 900000}});
    AvenantFormState s(sources(), shop());
    s.chooseEmployee(ali);
    s.setType("CDI");
    // Blanks alone count as no entry, neither as zero nor as an invalid amount, so the 900000 of
    // the employee's file is used.
    s.setSalaryText("  ");
    // The spaces around the typed texts are dropped before they are stored.
    s.setPoste("  Caissier ");
    s.setMotif(" Titularisation ");
    s.setApply(false);
    const AvenantFormState::Outcome saved = await(s.save());
    ASSERT_EQ(saved.kind, AfsKind::saved) << saved.message.toStdString();
    EXPECT_EQ(saved.message, AppTranslations::tr(QStringLiteral("amendment_saved")));
    const Map c = amendment(saved.contratId);
    EXPECT_EQ(c.value("salaire_base"), Value(900000));
    EXPECT_EQ(c.value("type_contrat"), Value("CDI"));
    EXPECT_EQ(c.value("poste"), Value("Caissier"));
    EXPECT_EQ(c.value("motif"), Value("Titularisation"));
    EXPECT_EQ(c.value("cree_par"), Value("u1"));
    EXPECT_TRUE(c.value("duree_mois").isNull());
    // The key itself must be missing, which is stricter than a null value.
    EXPECT_FALSE(c.contains("date_fin_prevue"));
    EXPECT_FALSE(s.saving());
}

TEST_F(AvenantFormStateTest, TheSalaryIsMoneyOfTheShopsCurrencyAndTheFileTakesIt) {
    const Employer binta = hire(Map{{"nom", "Binta Diallo"}, {"salaire_base", 100000}});
    AvenantFormState s(sources(), usdShop());
    s.chooseEmployee(binta);
    s.setType("CDD");
    s.setDureeText("12");
    s.setDate(QDate(2025, 1, 31));
    // The space groups the thousands and the comma starts the cents: 1 500,50 is 150050 cents.
    s.setSalaryText("1 500,50");
    const AvenantFormState::Outcome saved = await(s.save());
    ASSERT_EQ(saved.kind, AfsKind::saved) << saved.message.toStdString();
    const Map c = amendment(saved.contratId);
    EXPECT_EQ(c.value("salaire_base"), Value(150050)) << "in cents, not the digits typed";
    EXPECT_EQ(c.value("duree_mois"), Value(12));
    // Twelve months from 31 January 2025 end on 31 January 2026.
    EXPECT_EQ(c.value("date_fin_prevue").toDateTime(), QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    // Nothing switches off apply here, unlike in the test above, so the new salary and duration
    // also go to the employee's file. That update is waited for, as a finished save does not show
    // that it has arrived.
    waitFor([&] { return stored("employes/" + binta.id).value("salaire_base") == Value(150050); }, "the file's new salary");
    EXPECT_EQ(stored("employes/" + binta.id).value("duree_contrat"), Value(12));
}

TEST_F(AvenantFormStateTest, TwoQuickSavesWriteOneAmendment) {
    const Employer ali = hire(Map{{"nom", "Ali Camara"}, {"salaire_base", 900000}});
    AvenantFormState s(sources(), shop());
    s.chooseEmployee(ali);
    // The first save waits on the server while the second is asked.
    world.faulty->setLatency(HrCall::Commit, 1000);
    // Started but not awaited: it runs up to the delayed commit and stops there, with the saving
    // flag already set.
    auto first = s.save();
    EXPECT_TRUE(s.saving());
    // The second save is dropped, not queued, so nothing more is written once the first one ends.
    EXPECT_EQ(await(s.save()).kind, AfsKind::ignored);
    // The delay runs on the test clock, so the first save can finish only after this step.
    world.clock.advance(1000);
    EXPECT_EQ(await(std::move(first)).kind, AfsKind::saved);
    world.faulty->setLatency(HrCall::Commit, 0);
    // The contract from the hire plus one amendment.
    EXPECT_EQ(count("contrats_employes"), 2);

    grantOnly({UserAction::consulterContratsEmployes});
    // This save fails on the missing right instead of being ignored, which also shows that the
    // first one released the form. The count of two must not move.
    const AvenantFormState::Outcome refused = await(s.save());
    EXPECT_EQ(refused.kind, AfsKind::failed);
    EXPECT_EQ(refused.title, AppTranslations::tr(QStringLiteral("error")));
    EXPECT_EQ(count("contrats_employes"), 2);
}
