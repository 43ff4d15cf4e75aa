/*
 * Drives the employee page's state without widgets, against the fixture's test world. Employees
 * are mostly stored through EmployerService, then a page built on the same sources and key-value
 * store is watched until its list and its counts show them. Both arrive through the event loop, so
 * settle() comes before the checks that read rows. Rights, reachability and injected failures are
 * changed on the shared world, and they must be set before the page or the call they are meant to
 * affect.
 */
#include "employer_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/employes_list_pdf.h"
#include "hr/employes_page_state.h"
#include "pdf_page_check.h"
#include "platform/key_value_store.h"
#include "recording_print_service.h"
#include "render_dir.h"

#include <QFile>

using docdb::Map;

namespace {

class EmployesPageStateTest : public EmployerFixture {
protected:
    // Each call builds a fresh page over the one shared key-value store, so a second page sees
    // what the first one saved, as after a restart.
    std::unique_ptr<EmployesPageState> page() {
        return std::make_unique<EmployesPageState>(EmployesPageSources{sources(), TestWorld::kv()}, shop());
    }
    // Through the service, so that the search terms are the stored ones.
    QString add(const QString& nom, const QString& status, Map extra = {}) {
        // The extra fields are inserted after the defaults, which lets a test replace one of them,
        // for instance the phone number by a null value.
        Map data{{"nom", nom}, {"status", status}, {"telephone", "62000000"}, {"poste", "Vendeur"}, {"salaire_base", 100000}};
        for (const auto& [k, v] : extra) data.insert(k, v);
        return await(EmployerService(sources()).create(shop(), data)).id();
    }
    // Sorted, so that a comparison doesn't depend on the order in which the page lists its rows.
    static QStringList names(const EmployesPageState& s) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->data(s.list()->index(r), Qt::DisplayRole).toString();
        out.sort();
        return out;
    }
    // The order is total, active, inactive, on leave. A count without a value reads as -1, which
    // can't match an expected number, so settle() keeps waiting for it.
    static QList<qint64> counts(const EmployesPageState& s) {
        QList<qint64> out;
        for (const auto& c : s.counts()) out << c.value.value_or(-1);
        return out;
    }
    // Waits for the rows and the counts together, because a status filter changes the first and
    // leaves the second alone: a wait on one of them would say nothing about the other.
    void settle(EmployesPageState& s, int rows, QList<qint64> expected) {
        waitFor([&] { return s.list()->isLoaded() && s.list()->rowCount() == rows && counts(s) == expected; }, "the list and the counts");
    }
};

}  // namespace

TEST_F(EmployesPageStateTest, TheSearchNarrowsListAndCountsTheFilterOnlyTheList) {
    add("Ali Camara", "actif");
    add("Aminata Sow", "conge");
    add("Binta Diallo", "suspendu");
    add("Moussa Keita", "inactif");
    auto s = page();
    settle(*s, 4, {4, 1, 1, 1});  // the suspended employee is in the total only

    // Case is ignored, and "Cam" finds the employee by the start of the second word of the name.
    for (const QString typed : {"ALI", "ali", "Cam"}) {
        SCOPED_TRACE(typed.toStdString());
        s->setSearchText(typed);
        settle(*s, 1, {1, 1, 0, 0});
        EXPECT_EQ(names(*s), QStringList{"Ali Camara"});
    }
    // A term matches from the start of a word: "a" finds Ali and Aminata, but not Binta Diallo or
    // Moussa Keita, whose names only contain the letter.
    s->setSearchText("a");
    settle(*s, 2, {2, 1, 0, 1});
    s->setStatusFilter(EmployerStatus::conge);
    // The list falls to one row while the counts keep the figures of the search, two in total.
    settle(*s, 1, {2, 1, 0, 1});
    EXPECT_EQ(names(*s), QStringList{"Aminata Sow"});
}

TEST_F(EmployesPageStateTest, ClearingTheFiltersRestoresTheWholeList) {
    add("Ali Camara", "actif");
    add("Aminata Sow", "conge");
    auto s = page();
    settle(*s, 2, {2, 1, 0, 1});
    EXPECT_FALSE(s->filtersSet());
    const QString firstKey = s->listKey();
    s->setStatusFilter(EmployerStatus::actif);
    s->setSearchText("zz");
    // The zeros come from the search, since the status filter doesn't touch the counts.
    settle(*s, 0, {0, 0, 0, 0});
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::empty);
    EXPECT_NE(s->listKey(), firstKey);
    // A search typed and then erased still counts as set.
    s->setSearchText("");
    EXPECT_TRUE(s->filtersSet());
    // Unlike erasing the text, this also drops the status filter and makes filtersSet() false
    // again.
    s->clearFilters();
    EXPECT_FALSE(s->filtersSet());
    EXPECT_FALSE(s->statusFilter().has_value());
    settle(*s, 2, {2, 1, 0, 1});
}

TEST_F(EmployesPageStateTest, RightsDecideTheActions) {
    // Added before the loop narrows the rights, because the write goes through the service.
    add("Ali Camara", "actif");
    struct Case {
        std::set<UserAction> rights;
        bool edit, remove;
    };
    for (const Case& c : std::vector<Case>{{{UserAction::consulterLesEmployes}, false, false},
                                           {{UserAction::ajouterModifierEmployes}, true, false},
                                           {{UserAction::ajouterModifierEmployes, UserAction::supprimerEmployes}, true, true}}) {
        // Replaces the previous case's rights instead of adding to them, and comes before the page
        // is built.
        grantOnly(c.rights);
        auto s = page();
        settle(*s, 1, {1, 1, 0, 0});
        EXPECT_EQ(s->canEdit(), c.edit);
        EXPECT_EQ(s->canDelete(), c.remove);
    }
}

TEST_F(EmployesPageStateTest, DeletingDropsTheEmployeeAtOnceOfflineTooAndKeepsItsRecords) {
    const QString id = add("Ali Camara", "actif");
    set("absences/a1", Map{{"employer_id", id}, {"motif", "Maladie"}});
    auto s = page();
    settle(*s, 1, {1, 1, 0, 0});
    const std::optional<Employer> ali = s->employerAt(0);
    ASSERT_TRUE(ali);
    // Selected first, so that the check below shows the deletion also clearing the selection.
    s->select(*ali);
    // With the server out of reach, the row and the counts can only drop from what the device
    // itself holds.
    world.faulty->setReachable(false);
    s->remove(*ali);
    settle(*s, 0, {0, 0, 0, 0});
    EXPECT_FALSE(s->selected().has_value());
    EXPECT_TRUE(exists("absences/a1"));
    // The contract that came with the employee's creation stays, like the absence.
    EXPECT_EQ(count("contrats_employes"), 1);
}

TEST_F(EmployesPageStateTest, TheLayoutIsReadFromTheDeviceAndKeptAfterARestart) {
    struct Case {
        std::optional<QString> stored;
        bool table;
    };
    // Only "table" turns the table on; another word or no stored value gives the other layout.
    for (const Case& c : std::vector<Case>{{"table", true}, {"grid", false}, {"liste", false}, {std::nullopt, false}}) {
        SCOPED_TRACE(c.stored.value_or("(none)").toStdString());
        // The key is removed for the last case, which would otherwise read the value left by the
        // case before it.
        if (c.stored) TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, *c.stored);
        else TestWorld::kv().remove(LocalKeys::viewTypeRhEmployes);
        auto s = page();
        EXPECT_EQ(s->tableView(), c.table);
        EXPECT_EQ(s->showTable(false), c.table);
        // With true as its argument the answer is false even when the table is the stored choice.
        EXPECT_FALSE(s->showTable(true));
    }
    // The last case left the key absent, so this page starts without the table and one toggle
    // turns it on.
    auto s = page();
    s->toggleLayout();
    EXPECT_TRUE(s->tableView());
    EXPECT_TRUE(page()->tableView());
}

TEST_F(EmployesPageStateTest, TheExportListsEveryEmployeeOfTheShopWhateverTheSearch) {
    add("Ali Camara", "actif");
    // The null phone and job are what the export has to print as "Non défini".
    add("Binta Diallo", "suspendu", {{"telephone", docdb::Value()}, {"poste", docdb::Value()}});
    add("Chérif Bah", "conge");
    set("employes/other", Map{{"nom", "Autre Boutique"}, {"boutique", Map{{"id", "B2"}}}});
    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    auto s = page();
    // Matches Ali alone, yet the names of all three employees of the shop are expected in the PDF.
    s->setSearchText("ali");
    EXPECT_EQ(await(s->exportList()), QString());
    // Taken out before the first assertion that can end the test, so that the recorder doesn't
    // stay installed for later tests.
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(printer->printed.front().jobName, "liste_employes_Boutique Kaloum.pdf");
    const QByteArray bytes = printer->printed.front().bytes;
    QFile out(renders::renderDir("hr") + "/employes_list.pdf");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const auto findings = renders::checkPage(bytes, 1,
                                             {"Liste des Employés - Boutique Kaloum", "Nom", "Poste", "Département", "Status", "Contact",
                                              "Ali Camara", "Binta Diallo", "Chérif Bah", "Non défini", "Actif",
                                              AppTranslations::tr("status_conge"), AppTranslations::tr("status_suspendu")});
    EXPECT_TRUE(findings.isEmpty()) << renders::report(findings);
}

TEST_F(EmployesPageStateTest, AFailedExportSaysWhy) {
    add("Ali Camara", "actif");
    auto s = page();
    // Set once the page exists, so that it strikes the reads made by the export.
    world.faulty->failWith(HrCall::QueryRead, docdb::Error("permission-denied", "refused"));
    world.faulty->setReachable(true);
    const QString why = await(s->exportList());
    world.faulty->clearFailure(HrCall::QueryRead);
    // The error's own message comes back unchanged as the text to show.
    EXPECT_EQ(why, "refused");
}

TEST_F(EmployesPageStateTest, TheListsPdfIsNamedAfterItsShopAsAPlainFileName) {
    Boutique b = shop();
    // A slash would split the name into a folder and a file, so it becomes an underscore.
    b.nom = "Kaloum/Centre";
    EXPECT_EQ(EmployesListPdf::fileName(b), "liste_employes_Kaloum_Centre.pdf");
    EXPECT_EQ(EmployesListPdf::statusText(EmployerStatus::actif), "Actif");
    EXPECT_EQ(EmployesListPdf::statusText(EmployerStatus::inactif), "Inactif");
}
