// The operation form's state: the kind's first category, the shop's own categories, a category
// typed under "autre", the amount in the shop's currency, the date's range, and what a save
// refuses, records and answers.
#include "trucks/camion_operation_form_state.h"

#include "foundation/app_translations.h"
#include "trucks_fixture.h"

#include <QSignalSpy>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class CamionOperationFormStateTest : public TrucksFixture {
protected:
    TruckSources sources() { return TruckSources{world.db(), world.clock, session, world.guard()}; }
    // Starts the form and waits until the shop's own categories are loaded, so a test never looks
    // at a list still being filled. A unique_ptr is returned because a QObject can be neither
    // copied nor moved. A test that needs certain rights must sign in before calling it.
    std::unique_ptr<CamionOperationFormState> form(const Camion& c, CamionOperationType type, Boutique b = shop()) {
        auto f = std::make_unique<CamionOperationFormState>(sources(), std::move(b), c, type);
        f->start();
        waitOrFail([&] { return !f->loadingCategories(); }, "the shop's categories");
        return f;
    }
    // The one operation stored, as a map.
    Map onlyOperation() {
        // Call settleWrites() first, or the operation may not be there yet. The count uses EXPECT
        // because ASSERT cannot be used in a function that returns a value; a wrong count then
        // gives an empty map instead of reaching for a first document that may not exist.
        const docdb::QuerySnapshot snap = await(world.db().collection("camion_operations").get());
        EXPECT_EQ(snap.size(), 1u);
        return snap.size() == 1 ? snap.docs().front().data() : Map();
    }
};

}  // namespace

TEST_F(CamionOperationFormStateTest, EachKindOpensOnItsFirstCategoryWithTheShopsOwnBeforeAutre) {
    service().addCustomCategory(shop(), "Lavage", CamionOperationType::depense);
    // The category must be stored before the form opens, since the form loads the list when it
    // starts.
    settleWrites();
    const Camion truck = addTruck("AB-123");
    auto expense = form(truck, CamionOperationType::depense);
    EXPECT_EQ(expense->categorie(), "carburant");
    EXPECT_EQ(expense->headerKey(), "camion_add_depense");
    const QStringList cats = expense->categories();
    // With the seven built-in expense categories the list has nine entries, so mid(7) gives the
    // last two: the shop's own, then autre.
    EXPECT_EQ(cats.mid(cats.size() - 2), (QStringList{"Lavage", "autre"}));
    EXPECT_EQ(expense->label("Lavage"), "Lavage");
    auto income = form(truck, CamionOperationType::recette);
    EXPECT_EQ(income->categorie(), "transport");
    // Lavage was added for expenses and must not leak into the income list.
    EXPECT_EQ(income->categories(), (QStringList{"transport", "location", "livraison", "autre"}));
}

TEST_F(CamionOperationFormStateTest, ANewCategoryUnderAutreIsRecordedAndOfferedNextTime) {
    const Camion truck = addTruck("AB-123");
    auto f = form(truck, CamionOperationType::depense);
    QSignalSpy recorded(f.get(), &CamionOperationFormState::recorded);
    QSignalSpy toast(f.get(), &CamionOperationFormState::toast);
    f->selectCategorie("autre");
    f->setAutreText(" Lavage ");
    // Moving to a built-in category and back must not lose the text typed under autre.
    f->selectCategorie("peage");
    EXPECT_FALSE(f->isAutre());
    f->selectCategorie("autre");
    EXPECT_EQ(f->autreText(), " Lavage ") << "the typed text comes back";
    // The blank used to group thousands is accepted while typing: "35 000" gives 35000. A stored
    // text with such a blank reads as 0 instead, so the form has to hand over a number.
    f->setMontantText("35 000");
    f->setNote("  ");
    f->save();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(toast.last().at(1).toString(), "Dépense enregistrée");
    EXPECT_EQ(toast.last().at(2).toString(), AppTranslations::tr("operation_successful"));
    f->save();
    EXPECT_EQ(recorded.size(), 1) << "a second tap records nothing";
    settleWrites();
    const Map op = onlyOperation();
    // The form trims the typed category, so the operation and the shop's list hold the same text.
    EXPECT_EQ(op.value("categorie"), Value("Lavage"));
    EXPECT_EQ(op.value("montant"), Value(35000));
    EXPECT_FALSE(op.has("note"));
    EXPECT_EQ(field("camion_settings/B1", "depense_custom"), Value(Array{Value("Lavage")}));
    // A second form is opened because the list is loaded at start; this one shows that the new
    // category was really stored.
    auto next = form(truck, CamionOperationType::depense);
    EXPECT_TRUE(next->categories().contains("Lavage"));
}

TEST_F(CamionOperationFormStateTest, ABuiltInCategoryTypedUnderAutreIsRecordedAsTypedAndAddsNothing) {
    const Camion truck = addTruck("AB-123");
    auto f = form(truck, CamionOperationType::depense);
    f->selectCategorie("autre");
    // Differs from the built-in code only by its capital. The operation keeps the typed text, but
    // the shop's list takes no double of a built-in category.
    f->setAutreText("Carburant");
    f->setMontantText("1000");
    f->save();
    settleWrites();
    EXPECT_EQ(onlyOperation().value("categorie"), Value("Carburant"));
    // The settings document is created by the first category added, so its absence shows that
    // nothing was added.
    EXPECT_FALSE(get("camion_settings/B1").exists());
}

TEST_F(CamionOperationFormStateTest, BlankFieldsAndAZeroAmountAreRefusedWithNothingWritten) {
    const Camion truck = addTruck("AB-123");
    auto f = form(truck, CamionOperationType::recette);
    QSignalSpy toast(f.get(), &CamionOperationFormState::toast);
    f->selectCategorie("autre");
    f->setAutreText("  ");
    // Both fields are checked in one go, so the user sees the two errors together.
    f->save();
    EXPECT_EQ(f->error("categorie_autre"), "Saisissez la catégorie");
    EXPECT_EQ(f->error("montant"), AppTranslations::tr("compte_client_amount_required"));
    EXPECT_TRUE(toast.isEmpty()) << "the errors stand under the fields";
    // Leaving autre lifts the need for a typed category, so the next save can fail on the amount
    // alone.
    f->selectCategorie("transport");
    // Zero is an amount, so it passes the required check and is refused as invalid, this time by a
    // toast. The single toast counted below also proves that the first save gave none.
    f->setMontantText("0");
    f->save();
    ASSERT_EQ(toast.size(), 1);
    EXPECT_EQ(toast.last().at(1).toString(), AppTranslations::tr("compte_client_invalid_amount"));
    EXPECT_FALSE(toast.last().at(0).toBool());
    settleWrites();
    EXPECT_EQ(count("camion_operations"), 0);
}

// The dollar is stored in hundredths: 12,50 becomes 12.50 x 100 = 1250, with a comma or a point
// alike. The fixture shop's currency has no smaller unit here, so 150000 stays 150000.
TEST_F(CamionOperationFormStateTest, TheAmountIsInTheCurrencysStoredUnit) {
    const Camion truck = addTruck("AB-123");
    Boutique dollars = shop();
    dollars.devise = "USD";
    struct Case {
        // The shop travels with each case because its currency decides the scale.
        Boutique shop;
        QString typed;
        qint64 stored;
    };
    for (const Case& c : {Case{dollars, "12,50", 1250}, Case{dollars, "12.50", 1250}, Case{shop(), "150000", 150000}}) {
        SCOPED_TRACE((c.shop.devise + " " + c.typed).toStdString());
        auto f = form(truck, CamionOperationType::recette, c.shop);
        f->setMontantText(c.typed);
        EXPECT_EQ(f->montant(), c.stored);
    }
}

TEST_F(CamionOperationFormStateTest, TheDateRunsFrom2020ToTomorrowAndAnUntouchedDateIsTheOpeningMoment) {
    // The clock is set before the form is built, since the form takes its opening moment from it.
    world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
    const Camion truck = addTruck("AB-123");
    auto f = form(truck, CamionOperationType::depense);
    EXPECT_EQ(CamionOperationFormState::firstDate(), QDate(2020, 1, 1));
    // One day past the clock's day: 10 March gives 11 March.
    EXPECT_EQ(f->lastDate(), QDate(2026, 3, 11));
    // Until a day is picked the time is kept, 14:30 here.
    EXPECT_EQ(f->date(), QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
    // A day before the range is moved to its first day, not refused.
    f->pickDate(QDate(2019, 6, 1));
    EXPECT_EQ(f->date(), QDateTime(QDate(2020, 1, 1), QTime(0, 0))) << "held inside the range";
    f->pickDate(QDate(2026, 3, 1));
    EXPECT_EQ(f->date(), QDateTime(QDate(2026, 3, 1), QTime(0, 0))) << "the day without its time";
}

TEST_F(CamionOperationFormStateTest, AnIncomeOnlyUserIsRefusedAnExpense) {
    // The truck is added before the session is narrowed to rights that do not cover adding one.
    const Camion truck = addTruck("AB-123");
    signInWith({"consulterCamions", "gererCamionRecettes"});
    // The form opens and loads without the right to record expenses; only the save is refused.
    auto expense = form(truck, CamionOperationType::depense);
    QSignalSpy toast(expense.get(), &CamionOperationFormState::toast);
    expense->setMontantText("5000");
    expense->save();
    EXPECT_EQ(toast.last().at(1).toString(), "Accès refusé");
    EXPECT_FALSE(expense->saved());
    auto income = form(truck, CamionOperationType::recette);
    income->setMontantText("5000");
    income->save();
    EXPECT_TRUE(income->saved());
    settleWrites();
    // onlyOperation() also checks that a single operation is stored, so the refused expense left
    // no trace.
    EXPECT_EQ(onlyOperation().value("type"), Value("recette"));
}
