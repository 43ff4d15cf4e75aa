// The roles editor's screens over its state: access, the list and the editor side by side or
// one after the other, the create sheet, a refused duplicate and a dismissed delete.
#include "users_ui_fixture.h"

#include "roles/permission_labels.h"
#include "shell/ui/module_page_frame.h"
#include "users/role_editor_state.h"
#include "users/ui/role_editor_view.h"
#include "users/ui/role_permission_page.h"
#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "support/render_dir.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using docdb::Map;

// The owner member is both the signed-in user and the manager handed to the page, so a test that
// puts another user there before calling page() gets the screen with that user's rights.
class RolePermissionPageTest : public UsersUiTest {
protected:
    // The base set-up comes first because addUser and signIn need its server and database. The
    // last argument marks the user as root, so these tests start with full rights.
    void SetUp() override {
        UsersUiTest::SetUp();
        owner = addUser("224620000001", "Patron Diallo", "Administrateur", "", true);
        signIn(owner);
    }
    // Builds the page for whatever owner holds at the time of the call. The size is set before
    // show(), so the first layout already happens at the tested width; settle() then runs the
    // posted events.
    std::unique_ptr<RolePermissionPage> page(const Boutique& s, QSize size = QSize(1280, 800)) {
        auto p = std::make_unique<RolePermissionPage>(s, owner, world.roles(), toasts, nav);
        p->resize(size);
        p->show();
        settle();
        return p;
    }
    // Loading must have ended, at least one role must be there and the list widget must exist;
    // selecting a row earlier would act on an empty list.
    static bool ready(RolePermissionPage& p) { return !p.state().loading() && !p.state().roles().empty() && p.rolesList(); }
    // Gives -1 when no role has that name. The tests wait on this in both directions: a result of
    // 0 or more means a created role has arrived, a negative one that a deleted role has gone.
    static int rowOf(RolePermissionPage& p, const QString& nom) {
        const auto roles = p.state().roles();
        for (size_t i = 0; i < roles.size(); ++i)
            if (roles[i].nom == nom) return int(i);
        return -1;
    }
    // Looks through all descendants by object name and gives null when there is none, which is how
    // the tests check that a button is absent.
    static QPushButton* button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(name); }
    Utilisateur owner;
};

TEST_F(RolePermissionPageTest, NoRight_AccessDeniedOnly) {
    const Utilisateur cashier = addUser("224620000002", "Awa Camara", "Caissier", "000002");
    signIn(cashier);
    // Must precede page(), which passes owner to the constructor.
    owner = cashier;
    auto p = page(shop());
    auto* denied = p->findChild<QLabel*>("accessDenied");
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->text(), "Accès refusé");
    EXPECT_FALSE(p->findChild<QToolButton*>("refresh"));
    EXPECT_FALSE(p->findChild<QPushButton*>("newRole"));
}

TEST_F(RolePermissionPageTest, Wide_SystemRoleKeepsItsNameAndHasNoDelete_GroupBoxSelectsTheGroup) {
    auto p = page(shop());
    ASSERT_TRUE(until([&] { return ready(*p); }));
    EXPECT_FALSE(p->compact());
    ASSERT_TRUE(p->state().selected()) << "the first role is selected";
    const int row = rowOf(*p, "Caissier");
    ASSERT_GE(row, 0);
    p->selectRow(row);
    ASSERT_TRUE(p->editor());
    EXPECT_TRUE(p->state().selected()->isSystem);
    EXPECT_TRUE(p->editor()->nameEdit()->isReadOnly());
    EXPECT_FALSE(button(p.get(), "delete"));
    EXPECT_FALSE(p->findChild<QWidget*>("group_hr")) << "no HR module";
    EXPECT_FALSE(p->findChild<QWidget*>("group_kitchen")) << "not a hospitality shop";
    // Half a group: the mixed box; pressing it takes the whole group.
    QWidget* sales = p->findChild<QWidget*>("group_" + p->state().visibleGroups().front().key);
    ASSERT_TRUE(sales);
    auto* box = sales->findChild<QCheckBox*>("groupBox");
    const PermissionGroup& first = p->state().visibleGroups().front();
    // The selection is emptied in the state itself, not through the boxes, so sync() is called to
    // bring the editor into line before a box is clicked.
    p->state().deselectAll();
    p->editor()->sync();
    sales->findChild<QCheckBox*>(UserActions::name(first.actions.front()))->click();
    // In a group of a single action one click already selects the whole group, so the mixed state
    // is expected only from two actions up.
    if (first.actions.size() > 1) EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(p->state().groupSelected(first), int(first.actions.size()));
    // Copied before saving: the same id afterwards shows that the save changed this role and did
    // not make another one.
    const QString id = *p->state().selected()->id;
    button(p.get(), "save")->click();
    ASSERT_TRUE(until([&] { return !lastToast().isEmpty(); }));
    EXPECT_EQ(lastToast(), AppTranslations::tr("role_saved_success"));
    // Everything was deselected before, so the saved role must hold exactly the actions of the
    // first group. The toast may come before the list has the new record, hence the second wait.
    ASSERT_TRUE(until([&] { return p->state().selected() && p->state().selected()->permissions.size() == int(first.actions.size()); }));
    EXPECT_EQ(*p->state().selected()->id, id);
    EXPECT_TRUE(p->state().selected()->isSystem);
}

TEST_F(RolePermissionPageTest, CreateSheet_DuplicateRefused_DismissedDeleteKeepsTheRole) {
    auto p = page(shop());
    ASSERT_TRUE(until([&] { return ready(*p); }));
    BottomSheet* sheet = p->openCreateSheet();
    settle();
    auto* name = sheet->findChild<QLineEdit*>("role_name");
    ASSERT_TRUE(name);
    name->setText("Caissier");
    button(sheet, "save")->click();
    ASSERT_TRUE(until([&] { return lastToast() == AppTranslations::tr("role_name_exists"); }));
    EXPECT_TRUE(sheet->isOpen());
    // The spaces around the name are typed on purpose: the role is then looked up as "Vendeur
    // terrain", so they must be trimmed on the way.
    name->setText(" Vendeur terrain ");
    button(sheet, "save")->click();
    ASSERT_TRUE(until([&] { return rowOf(*p, "Vendeur terrain") >= 0; }));
    // The new role must be the selected one before "delete" is pressed, since that button acts on
    // the selection.
    ASSERT_TRUE(until([&] { return p->state().selected() && p->state().selected()->nom == "Vendeur terrain"; }));
    ASSERT_TRUE(button(p.get(), "delete"));
    button(p.get(), "delete")->click();
    settle();
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(dialog);
    // An empty value closes the dialog without an answer, which must count as a refusal: the role
    // is still listed afterwards.
    ModalOverlay::closeTop(QVariant(), p.get());  // dismissed
    settle();
    EXPECT_GE(rowOf(*p, "Vendeur terrain"), 0);
    button(p.get(), "delete")->click();
    settle();
    dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    // The dialog's buttons are told apart by their translated text, so this depends on the locale
    // set by the fixture.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("delete")) b->click();
    ASSERT_TRUE(until([&] { return rowOf(*p, "Vendeur terrain") < 0; }));
    ASSERT_TRUE(until([&] { return lastToast() == AppTranslations::tr("role_deleted_success"); }));
}

TEST_F(RolePermissionPageTest, Compact_ListThenEditor_BackReturnsToTheList) {
    auto p = page(shop(false, "Restauration"), QSize(390, 844));
    ASSERT_TRUE(until([&] { return ready(*p); }));
    EXPECT_TRUE(p->compact());
    EXPECT_FALSE(p->editor());
    // At this width no editor exists until a row is chosen; it then takes the place of the list.
    p->selectRow(rowOf(*p, "Caissier"));
    ASSERT_TRUE(p->editor());
    EXPECT_TRUE(p->findChild<QWidget*>("group_kitchen")) << "a hospitality shop";
    EXPECT_FALSE(p->findChild<QToolButton*>("refresh")->isVisible());
    // Back is handled inside the page here. The recording navigator would hold a route if the page
    // had asked to leave.
    p->findChild<QToolButton*>("backButton")->click();
    EXPECT_FALSE(p->editor());
    EXPECT_TRUE(nav.routes.isEmpty()) << "the page stays";
}

TEST_F(RolePermissionPageTest, Renders) {
    // The trade and the two module flags widen what the editor can show; group_kitchen, for one,
    // is absent in the default shop.
    const Boutique s = shop(false, "Restauration", entreprise(Map{{"module_rh", true}, {"module_vitrine", true}}));
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page is built, so that its texts are made in this language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(s, size);
            ASSERT_TRUE(until([&] { return ready(*p); }));
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/roles_" + tag + ".png"));
            // On a wide page the editor already stands beside the list in the first picture, so a
            // picture of its own is needed only in the compact layout.
            if (p->compact()) {
                p->selectRow(rowOf(*p, "Caissier"));
                settle();
                EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/roles_editor_" + tag + ".png"));
            }
            p->openCreateSheet();
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/roles_create_sheet_" + tag + ".png"));
            ModalOverlay::closeTop(QVariant(), p.get());
        }
    }
}
