/*
 * Checks the picker's searchable list of employees for company E1: a test stores records, builds a
 * state over the same sources, and reads the row labels back once the list has settled.
 */
#include "employer_fixture.h"
#include "foundation/query_list_model.h"
#include "hr/employer_picker_state.h"

using docdb::Map;

namespace {
class EmployerPickerStateTest : public EmployerFixture {
protected:
    QStringList shown(const EmployerPickerState& s) {
        waitFor([&] { return s.list()->isLoaded() && !s.list()->answering(); }, "the picker's list");
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->data(s.list()->index(r), Qt::DisplayRole).toString();
        // Sorted, so the expectations name who is listed and do not depend on the order of the
        // rows.
        out.sort();
        return out;
    }
};
}  // namespace

TEST_F(EmployerPickerStateTest, TheListFollowsEveryKeystrokeAsTyped) {
    EmployerService service(sources());
    await(service.create(shop(), Map{{"nom", "Ali Camara"}, {"poste", "Vendeur"}}));
    await(service.create(shop(), Map{{"nom", "Binta Sow"}}));
    EmployerPickerState s(sources(), "E1");
    EXPECT_EQ(shown(s), (QStringList{"Ali Camara", "Binta Sow"}));
    s.setSearchText("Ali");
    EXPECT_EQ(s.term(), QString("ali"));
    EXPECT_EQ(shown(s), QStringList{"Ali Camara"});
    s.setSearchText("");
    EXPECT_FALSE(s.term().has_value());
    EXPECT_EQ(shown(s).size(), 2);
}

TEST_F(EmployerPickerStateTest, EmployeesWhoseShopCarriesNoCompanyAreNotListed) {
    set("employes/x1", Map{{"nom", "Ali Camara"}, {"boutique", Map{{"id", "B9"}}}, {"entreprise", Map{{"id", "E1"}}},
                           {"search_terme", docdb::Array{docdb::Value("ali")}}});
    EmployerPickerState s(sources(), "E1");
    // x1 names E1 as its own company, but its boutique map holds just the id B9, and that own
    // company is not enough.
    EXPECT_TRUE(shown(s).isEmpty());
}
