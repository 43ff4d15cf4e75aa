// The employees page on screen: cards with the detail pane and the table, the counts, the
// buttons each right shows, the empty view's actions, at desktop and phone widths in both
// languages.
#include "hr_ui_fixture.h"
#include "foundation/local_keys.h"
#include "hr/ui/employes_table_delegate.h"
#include "support/fake_http_client.h"
#include "ui/card_delegate.h"
#include "ui/pos_table_ui.h"
#include "foundation/query_list_model.h"
#include "hr/employes_page_state.h"
#include "hr/ui/employes_page.h"
#include "platform/key_value_store.h"
#include "ui/model_status_view.h"

#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace {
// Opens the employees page and waits until it has settled, either with the fixture's own sources
// or with sources a test has put together, as the photo test does.
class EmployesPageTest : public HrUiFixture {
protected:
    std::unique_ptr<EmployesPage> page(QSize size) { return page(size, uiSources()); }
    // Waits for the list and the counts together, because a list that has loaded does not mean the
    // counts have. An empty list ends the wait too, so a page without employees can be opened.
    std::unique_ptr<EmployesPage> page(QSize size, HrUiSources sources) {
        auto p = std::make_unique<EmployesPage>(sources, shop(), nav);
        showAt(*p, size);
        EmployesPageState& s = p->state();
        waitOrFail(
            [&] {
                if (s.list()->status() == QueryListModel::Status::loading) return false;
                // A count without a value is still on its way; one such count keeps the wait
                // going.
                for (const auto& c : s.counts())
                    if (!c.value) return false;
                return true;
            },
            "the employees and their counts");
        settlePosted();
        return p;
    }
    // Three employees with three different statuses. Binta's null poste makes the page draw
    // someone without a job title.
    void seed() {
        add("Ali Camara", "actif", {{"departement", "Ventes"}});
        add("Aminata Sow", "conge");
        add("Binta Diallo", "suspendu", {{"poste", docdb::Value()}});
    }
    // A widget that does not exist counts as not visible, so an EXPECT_FALSE on this accepts both
    // a hidden widget and one that was not built.
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
};
}  // namespace

TEST_F(EmployesPageTest, Renders) {
    seed();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Written anew on each pass: the desktop pass ends in the table, and the next page
            // must start with cards again.
            TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "grid");
            auto p = page(size);
            const QStringList counts{tr("total"), tr("active"), tr("inactive"), tr("on_leave")};
            renders::Expect cards{counts + QStringList{tr("employees"), "Ali Camara", tr("status_conge")},
                                  {"employesSearch", "employesCards", "employesAdd", "moduleList"}, {}};
            cards.lists = {"moduleList"};
            shoot(*p, "employes_cards_" + tag, cards);
            // The pane beside the cards must be there at desktop width and absent on the phone.
            EXPECT_EQ(p->detailPaneShown(), size == renders::desktop);
            if (size == renders::desktop) {
                p->tapRow(0);
                settlePosted();
                shoot(*p, "employes_selected_" + tag, {{"Ali Camara"}, {"employerDetail", "employerEdit", "employerDelete"}, {}});
                p->state().toggleLayout();
                settlePosted();
                shoot(*p, "employes_table_" + tag,
                      {counts + QStringList{"Ali Camara", tr("name").toUpper(), tr("actions").toUpper()},
                       {"employesTableCard"}, {}});
            }
        }
    }
}

TEST_F(EmployesPageTest, APhoneShowsCardsWithoutToggleNorPaneWhateverIsStored) {
    seed();
    // The stored choice is the table. On the phone the state still reports it, yet cards are
    // shown; the desktop page opened afterwards shows the table, so the phone has not overwritten
    // the choice.
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "table");
    auto p = page(renders::phone);
    EXPECT_TRUE(p->state().tableView());
    EXPECT_TRUE(visible(p.get(), "employesCards"));
    EXPECT_FALSE(visible(p.get(), "employesTableCard"));
    EXPECT_FALSE(visible(p.get(), "employesLayout"));
    EXPECT_FALSE(p->detailPaneShown());
    auto wide = page(renders::desktop);
    EXPECT_TRUE(visible(wide.get(), "employesTableCard"));
    EXPECT_TRUE(visible(wide.get(), "employesLayout"));
}

TEST_F(EmployesPageTest, WithoutTheRightsNothingThatChangesEmployeesShows) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "table");
    grantOnly({UserAction::consulterLesEmployes});
    auto p = page(renders::desktop);
    // The buttons are looked up without asking whether they are visible: without the rights they
    // must not exist at all.
    EXPECT_FALSE(p->findChild<QToolButton*>("employesExport"));
    EXPECT_FALSE(p->findChild<QPushButton*>("employesAdd"));
    settlePosted();
    const QString findings = QString::fromStdString(renders::findingsIn(p.get(), {{"Ali Camara", tr("status").toUpper()}, {}, {}}));
    EXPECT_EQ(findings, "");
    // The status heading is there but the actions heading must be on no label, since there is
    // nothing this person may do to a row.
    for (QLabel* l : p->findChildren<QLabel*>()) EXPECT_NE(l->text(), tr("actions").toUpper());
    p->state().clearFilters();
    // No seeded name contains "zz", so the list empties and shows its empty view, which must not
    // offer to add an employee either.
    p->state().setSearchText("zz");
    waitOrFail([&] { return p->state().list()->status() == QueryListModel::Status::empty; }, "the empty list");
    settlePosted();
    EXPECT_FALSE(p->findChild<QPushButton*>("employesEmptyAdd"));
}

TEST_F(EmployesPageTest, ASearchWithoutMatchOffersToClearTheFilters) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "grid");
    auto p = page(renders::phone);
    p->state().setSearchText("zz");
    waitOrFail([&] { return p->state().list()->status() == QueryListModel::Status::empty; }, "the empty list");
    settlePosted();
    shoot(*p, "employes_empty_fr_FR_390", {{tr("no_employee_found"), tr("clear_filters")}, {}, {}});
    auto* clear = p->findChild<QPushButton*>("employesClearFilters");
    ASSERT_TRUE(clear);
    clear->click();
    // Three rows are all the seeded employees, so the click has removed the search and not just
    // repeated it.
    waitOrFail([&] { return p->state().list()->rowCount() == 3; }, "the whole list again");
    EXPECT_FALSE(p->state().filtersSet());
}

namespace {
// The photo is this one flat colour, so finding it in a row's avatar proves that the photo was
// drawn there.
const QColor kEpPhoto(0xC6, 0x28, 0x28);

// PNG keeps colours exactly, and a single flat colour stays the same however the image is scaled
// or cropped, so the tests can compare pixels for equality.
QByteArray epPhotoPng() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(kEpPhoto);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour well inside a row's avatar, clear of the initials' glyphs.
QColor epAvatarColor(QListView* view, int row, bool table) {
    // visualRect is in the viewport's coordinates, the same as those of the picture grabbed below.
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QPoint inside;
    if (table) {
        // The table has no separate rectangle for the avatar, so the point is taken from the first
        // column: 6 to the right of its left edge and 9 below its middle.
        const QRect name = PosTableUi::tableColumns(r, EmployesTableDelegate::flexes(true)).at(0);
        inside = QPoint(name.left() + 6, name.center().y() + 9);
    } else {
        const QRect tile = CardDelegate::leadingRect(r);
        // On a card the point lies 11 left of and 12 below the tile's centre. A change to the
        // avatar's size or place may require moving it.
        inside = tile.center() + QPoint(-11, 12);
    }
    // Reads the point as a pixel of the grabbed image, which holds at a device pixel ratio of 1.
    return view->viewport()->grab().toImage().pixelColor(inside);
}
}  // namespace

TEST_F(EmployesPageTest, AnEmployeesPhotoIsDrawnOnItsCardAndItsTableRowOnceItArrives) {
    // This test's own network: the photo comes when it says.
    FakeHttpClient http;
    // The client and the loader are declared before the pages that use them, so they are destroyed
    // after them.
    ProduitImageLoader photos{http, QString()};
    HrUiSources withPhotos{sources(), TestWorld::kv(), nullptr, photos, picker, toasts, http};
    add("Ali Camara", "actif", {{"photo", "https://photos.test/ali.png"}});
    add("Binta Diallo", "actif");
    TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "grid");
    auto phone = page(renders::phone, withPhotos);
    auto* cards = phone->findChild<QListView*>("moduleList");
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->model()->rowCount(), 2);
    // The order of the two employees is not assumed. With two rows, 1 - ali is the other one.
    const int ali = cards->model()->index(0, 0).data().toString() == "Ali Camara" ? 0 : 1;
    // The request has not been answered yet, so the avatar must not have the photo's colour.
    EXPECT_NE(epAvatarColor(cards, ali, false), kEpPhoto) << "the initial while the photo is on its way";
    ASSERT_EQ(http.waiting(), 1) << "only the employee with a photo asks for one";
    platform::HttpResponse reply;
    reply.status = 200;
    reply.body = epPhotoPng();
    http.answer(reply);
    waitOrFail([&] { return epAvatarColor(cards, ali, false) == kEpPhoto; }, "the photo on the card");
    // Binta has no photo, so her avatar must not take on Ali's when it arrives.
    EXPECT_NE(epAvatarColor(cards, 1 - ali, false), kEpPhoto);
    shoot(*phone, "employes_photo_cards_390", {{"Ali Camara", "Binta Diallo"}, {"employesCards"}, {}});
    // The phone's page goes away while the loader stays, so the desktop pages below can draw the
    // photo it has kept.
    phone.reset();

    for (const QString& mode : {QStringLiteral("grid"), QStringLiteral("table")}) {
        const bool table = mode == "table";
        TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, mode);
        auto desk = page(renders::desktop, withPhotos);
        auto* view = desk->findChild<QListView*>(table ? "employesTable" : "moduleList");
        ASSERT_TRUE(view) << mode.toStdString();
        const int row = view->model()->index(0, 0).data().toString() == "Ali Camara" ? 0 : 1;
        // No further reply is given to the client, so the photo can reach these rows only from
        // what the loader already has.
        waitOrFail([&] { return epAvatarColor(view, row, table) == kEpPhoto; }, "the kept photo in the row");
        EXPECT_NE(epAvatarColor(view, 1 - row, table), kEpPhoto) << mode.toStdString();
        shoot(*desk, "employes_photo_" + mode + "_1280", {{"Ali Camara", "Binta Diallo"}, {}, {}});
    }
    // Three pages have drawn the photo by now, the phone's and two at desktop width, on a single
    // request.
    EXPECT_EQ(http.requests.size(), 1u) << "the photo is fetched once for every list";
}
