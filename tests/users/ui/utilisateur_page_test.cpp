// The users page's widgets over its state: the list and its search, the table's actions, the
// add sheet, the credit keypad and the reset sheet.
#include "users_ui_fixture.h"

#include "foundation/write_guard_service.h"
#include "shell/ui/module_page_frame.h"
#include "users/invoice_hook.h"
#include "users/ui/user_sheets.h"
#include "users/ui/utilisateur_page.h"
#include "users/ui/users_table_view.h"
#include "users/users_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/message_box_dialog.h"
#include "ui/phone_field.h"
#include "support/render_dir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using docdb::Map;
using docdb::Value;

namespace {
// Accepts a null parent and then gives null, as when a sheet could not be found.
QPushButton* button(QWidget* in, const QString& name) { return in ? in->findChild<QPushButton*>(name) : nullptr; }
}  // namespace

// The root member is the manager given to the page, and sms collects what the page would have sent
// by telephone. A test that needs a manager with fewer rights replaces root before calling page().
class UsersPageTest : public UsersUiTest {
protected:
    void SetUp() override {
        UsersUiTest::SetUp();
        root = addUser("224620000001", "Patron Diallo", "Administrateur", "", true);
        signIn(root);
        // The back end makes a new user only in a shop of the manager's own enterprise.
        await(docdb::Database(db).doc("boutiques/b1").set(Map{{"nom", "Kaloum"}, {"entreprise", entreprise()}}));
    }
    // Wires the page to the test's database, back end and clock. Only the SMS sender is a
    // stand-alone recorder; credit payments go through the real committer with the world's write
    // guard, so their effect can be read from the database.
    std::unique_ptr<UtilisateurPage> page(const Boutique& s, QSize size = QSize(1280, 800)) {
        UsersService::Deps deps;
        // Records the message and reports success, so a generated password can be checked without
        // any message leaving the machine.
        deps.sendSms = [this](QString phone, QString message) -> QCoro::Task<bool> {
            sms.append({phone, message});
            co_return true;
        };
        deps.credit = UsersService::CreditWrite{docdb::Database(db), LedgerCommitter(world.guard())};
        auto p = std::make_unique<UtilisateurPage>(
            s, root, UsersSources{docdb::Database(db), world.roles(), [this] { return world.auth().idToken(); }, world.clock, world.http(), world.guard()}, toasts, world.country(), nav, deps);
        p->resize(size);
        p->show();
        settle();
        return p;
    }
    // Asks the state for its model each time, because a search can put another model in place of
    // the one seen before.
    static bool loaded(UtilisateurPage& p) { return p.state().users()->isLoaded(); }
    Map stored(const QString& uid) { return await(docdb::Database(db).doc("utilisateurs/" + uid).get()).data(); }

    Utilisateur root;
    QList<QPair<QString, QString>> sms;
};

TEST_F(UsersPageTest, SearchNeedsThreeLettersAndEmptyingClears) {
    addUser("224620000002", "Awa Camara", "Caissier", "000002");
    addUser("224620000003", "Binta Sow", "Caissier", "000003");
    auto p = page(shop());
    // The manager counts too: three rows are the root user and the two cashiers.
    ASSERT_TRUE(until([&] { return loaded(*p) && p->state().users()->rowCount() == 3; }));
    auto* search = p->findChild<QLineEdit*>("terme");
    ASSERT_TRUE(search);
    // The pointer is kept to compare identity: two letters must leave the very same model in
    // place, not merely one with equal rows.
    QueryListModel* before = p->state().users();
    search->setText("aw");
    EXPECT_EQ(p->state().users(), before) << "two letters change nothing";
    search->setText("awa");
    // The search goes by the stored prefixes of the name. "awa" is a prefix of Awa Camara alone,
    // so one row of the three stays.
    ASSERT_TRUE(until([&] { return loaded(*p) && p->state().users()->rowCount() == 1; }));
    EXPECT_EQ(p->state().users()->data(p->state().users()->index(0)).toString(), "Awa Camara");
    search->setText("");
    ASSERT_TRUE(until([&] { return loaded(*p) && p->state().users()->rowCount() == 3; }));
}

TEST_F(UsersPageTest, TableActionsFollowTheRight_DeleteAsksFirst) {
    const Utilisateur awa = addUser("224620000002", "Awa Camara", "Caissier", "000002");
    auto p = page(shop());
    ASSERT_TRUE(until([&] { return loaded(*p) && p->state().users()->rowCount() == 2; }));
    auto* table = p->findChild<UsersTableView*>();
    ASSERT_TRUE(table);
    // A manager gets reset, edit and delete; the delete of the row asks before it goes.
    EXPECT_EQ(UsersTable::actions({false, true}).size(), 3);
    EXPECT_EQ(UsersTable::actions({false, false}), QList<UsersTable::Action>{UsersTable::Action::Reset});
    // With two rows the cashier is either first or second; looking at the first document avoids
    // relying on the order of the list.
    int row = p->state().users()->document(0).id() == awa.id ? 0 : 1;
    // The signal is emitted directly, so the test reaches the page's handler without depending on
    // where the action is drawn in the row.
    emit table->actionTapped(row, UsersTable::Action::Delete);
    settle();
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(dialog);
    ModalOverlay::closeTop(QVariant(), p.get());  // dismissed: nothing goes
    settle();
    // Checked in the database and not in the list, since the list alone would not show whether the
    // record was touched.
    EXPECT_TRUE(await(docdb::Database(db).doc("utilisateurs/" + awa.id).get()).exists());
    emit table->actionTapped(row, UsersTable::Action::Delete);
    settle();
    dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    // The dialog dismissed earlier is closed, so the second tap must bring up another one, and its
    // buttons are searched again.
    ASSERT_TRUE(dialog);
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QPushButton* yes = nullptr;
    for (QPushButton* b : buttons)
        if (b->text() == AppTranslations::tr("yes")) yes = b;
    ASSERT_TRUE(yes);
    yes->click();
    // The row goes when the deletion reaches the list's model, so this waits on the list before
    // reading the database.
    ASSERT_TRUE(until([&] { return p->state().users()->rowCount() == 1; }));
    EXPECT_FALSE(await(docdb::Database(db).doc("utilisateurs/" + awa.id).get()).exists());

    // Tapping a row selects its user and opens his detail.
    emit table->rowTapped(0);
    settle();
    ASSERT_TRUE(p->state().selected());
    EXPECT_EQ(p->state().selected()->id, root.id);
    auto* sheet = qobject_cast<BottomSheet*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "userSheet");
}

TEST_F(UsersPageTest, AddSheet_GeneratedPasswordGoesBySms_FormClearedAfterSuccess) {
    auto p = page(shop());
    // The role names are awaited before the sheet opens because "Caissier" is looked up in its
    // role box right after.
    ASSERT_TRUE(until([&] { return !p->state().roleNames().isEmpty(); }));
    BottomSheet* sheet = UserSheets::openAddEdit(p.get(), p->state(), toasts, std::nullopt);
    settle();
    EXPECT_FALSE(sheet->findChild<QLineEdit*>("commission")) << "the shop pays no commission";
    sheet->findChild<QLineEdit*>("nom")->setText("Coumba Bah");
    auto* phone = sheet->findChild<PhoneField*>();
    // The country comes first, since the number is typed without its prefix: 224 followed by
    // 620000055 gives the account 224620000055 checked below.
    phone->state()->setCountry("GN");
    QTest::keyClicks(phone->numberEdit(), "620000055");
    auto* role = sheet->findChild<QComboBox*>("role");
    ASSERT_TRUE(role);
    const int cashier = role->findData(QStringLiteral("Caissier"));
    ASSERT_GE(cashier, 0);
    role->setCurrentIndex(cashier);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to stand for that choice.
    emit role->activated(cashier);
    button(sheet, "save")->click();
    // No password was typed, so one is generated and must reach the user by SMS. When the wait
    // fails, the last toast tells what the page reported.
    ASSERT_TRUE(until([&] { return !sms.isEmpty(); })) << lastToast().toStdString();
    // The message is recorded before the form is emptied, so the clearing needs a wait of its own.
    ASSERT_TRUE(until([&] { return sheet->findChild<QLineEdit*>("nom")->text().isEmpty(); }));
    EXPECT_TRUE(sms[0].second.startsWith("Bonjour Coumba Bah, votre mot de passe"));
    EXPECT_TRUE(sheet->isOpen()) << "ready for the next user";
    EXPECT_TRUE(admin->byEmail("224620000055@dorvik.test").has_value());

    // A failure keeps what was typed.
    sheet->findChild<QLineEdit*>("nom")->setText("Deux Fois");
    // The same number as the user just made, which the back end must refuse because the account
    // exists.
    QTest::keyClicks(phone->numberEdit(), "620000055");
    // The role is chosen again because the successful save cleared the form for the next user.
    role->setCurrentIndex(cashier);
    emit role->activated(cashier);
    sheet->findChild<QLineEdit*>("password")->setText("typed-1");
    button(sheet, "save")->click();
    ASSERT_TRUE(until([&] { return lastToast() == AppTranslations::tr("account_already_exists_phone"); }));
    EXPECT_EQ(sheet->findChild<QLineEdit*>("nom")->text(), "Deux Fois");

    // With the flag the commission is asked.
    ModalOverlay::closeTop(QVariant(), p.get());
    // A second page is built for a shop with the commission flag, as the flag belongs to the shop
    // the page was given.
    auto paying = page(shop(true));
    BottomSheet* second = UserSheets::openAddEdit(paying.get(), paying->state(), toasts, std::nullopt);
    EXPECT_TRUE(second->findChild<QLineEdit*>("commission"));
}

TEST_F(UsersPageTest, CreditKeypad_PaysInFull_RefusesZeroAndMore) {
    const Utilisateur awa = addUser("224620000002", "Awa Camara", "Caissier", "000002");
    // The figures agree with each other: two units at 10000 make 20000, of which 15000 is paid and
    // 5000 remains as credit. The cashier's id ties the order to the user selected below.
    await(docdb::Database(db).doc("commandes/c1").set(
        Map{{"montant_total", 20000}, {"montant_payer", 15000}, {"credit", 5000}, {"caissier", Map{{"id", awa.id}}},
            {"lignes", docdb::Array{Value(Map{{"produit", Map{{"nom", "Riz"}, {"prix_vente", 10000}}}, {"quantite", 2}})}}}));
    auto p = page(shop());
    // Selecting the user is what makes his orders load, so the wait for one row must follow it.
    p->state().select(awa);
    ASSERT_TRUE(until([&] { return p->state().orders()->rowCount() == 1; }));
    EXPECT_EQ(p->state().orders()->data(p->state().orders()->index(0), QueryListModel::TrailingRole).toString(),
              "Crédit: 5 000 FG");
    const Commande order = p->state().orderAt(0);

    BottomSheet* lines = UserSheets::openOrder(p.get(), p->state(), toasts, order);
    EXPECT_TRUE(button(lines, "payCredit"));
    EXPECT_FALSE(button(lines, "invoice")) << "hidden until the documents area installs its generator";
    ModalOverlay::closeTop(QVariant(), p.get());
    // The generator is shared by the whole program, not owned by the sheet. It is installed before
    // the sheet is opened again, and emptied afterwards so that later tests start without it.
    PdfInvoiceApi::setGenerator([](Commande) -> QCoro::Task<void> { co_return; });
    lines = UserSheets::openOrder(p.get(), p->state(), toasts, order);
    EXPECT_TRUE(button(lines, "invoice"));
    PdfInvoiceApi::setGenerator({});
    ModalOverlay::closeTop(QVariant(), p.get());

    // Types an amount key by key: "5001" clicks key_5, key_0, key_0 and key_1.
    const auto press = [](BottomSheet* s, const QString& digits) {
        for (QChar d : digits) button(s, QStringLiteral("key_") + d)->click();
    };
    BottomSheet* keypad = UserSheets::openCredit(p.get(), p->state(), toasts, order);
    auto* preview = keypad->findChild<QLabel*>("keypadPreview");
    EXPECT_EQ(preview->text(), "0 FG");
    button(keypad, "validate")->click();  // nothing typed: refused
    ASSERT_TRUE(until([&] { return !lastToast().isEmpty(); }));
    EXPECT_EQ(lastToast(), UsersText::creditZero);
    EXPECT_TRUE(keypad->isOpen());
    // One franc more than the credit of 5000, the smallest amount that must be refused as too
    // high.
    press(keypad, "5001");
    EXPECT_EQ(preview->text(), "5 001 FG");
    button(keypad, "validate")->click();
    ASSERT_TRUE(until([&] { return lastToast() == UsersText::creditTooHigh; }));
    ModalOverlay::closeTop(QVariant(), p.get());
    // Opened anew so that typing starts from an empty amount; the refused 5001 would otherwise
    // still stand in the keypad.
    keypad = UserSheets::openCredit(p.get(), p->state(), toasts, order);
    // The sheet may be destroyed once it closes. QPointer turns null in that case, so the wait
    // below accepts either a closed sheet or a deleted one.
    QPointer<BottomSheet> open(keypad);
    press(keypad, "5000");
    button(keypad, "validate")->click();
    ASSERT_TRUE(until([&] { return !open || !open->isOpen(); }));
    ASSERT_TRUE(until([&] {
        // The model follows the database, so the trailing text disappears only once the payment is
        // stored and has come back to the list.
        return p->state().orders()->data(p->state().orders()->index(0), QueryListModel::TrailingRole).isNull();
    })) << "a credit paid in full shows none";
    // Read from the database to check both sides of the payment: the credit falls from 5000 to 0
    // and the paid amount rises from 15000 to 20000.
    const Commande after = Commande::fromJson("c1", await(docdb::Database(db).doc("commandes/c1").get()).data(), world.clock);
    EXPECT_EQ(after.credit, 0);
    EXPECT_EQ(after.montantPayer, 20000);
}

TEST_F(UsersPageTest, ResetSheet_MismatchRefusedOnTheForm) {
    const Utilisateur awa = addUser("224620000002", "Awa Camara", "Caissier", "000002");
    auto p = page(shop());
    BottomSheet* sheet = UserSheets::openReset(p.get(), p->state(), toasts, awa);
    sheet->findChild<QLineEdit*>("password")->setText("newpw1");
    sheet->findChild<QLineEdit*>("password_confirmation")->setText("newpw2");
    button(sheet, "confirm")->click();
    settle();
    EXPECT_TRUE(sheet->isOpen());
    // The refused form must have had no effect on the account: the first of the two typed
    // passwords does not sign in.
    EXPECT_FALSE(signsIn("224620000002@dorvik.test", "newpw1"));
    // Only the confirmation is corrected. The sheet stayed open with the password still in it, so
    // this is enough to pass.
    sheet->findChild<QLineEdit*>("password_confirmation")->setText("newpw1");
    button(sheet, "confirm")->click();
    ASSERT_TRUE(until([&] { return lastToast() == UsersText::resetDone; }));
    EXPECT_TRUE(signsIn("224620000002@dorvik.test", "newpw1"));
}

TEST_F(UsersPageTest, WithoutTheRight_OnlyResetAndNoStatusSwitch) {
    const Utilisateur cashier = addUser("224620000004", "Fanta Keita", "Caissier", "000004");
    signIn(cashier);
    // Replaced before page() so that the page gets a manager without the right to manage users.
    root = cashier;  // the page's manager
    auto p = page(shop());
    EXPECT_FALSE(p->state().canManage());
    // The cashier opens his own detail, and even there the reset is the only action of the three
    // he is offered.
    p->state().select(cashier);
    settle();
    p->openUserSheet();
    settle();
    auto* sheet = qobject_cast<BottomSheet*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<QToolButton*>("resetUser"));
    EXPECT_FALSE(sheet->findChild<QToolButton*>("editUser"));
    EXPECT_FALSE(sheet->findChild<QToolButton*>("deleteUser"));
    EXPECT_FALSE(sheet->findChild<SwitchButton*>("status"));
}

TEST_F(UsersPageTest, StatusSwitch_NoKeepsTheStatus_YesEndsTheSessions) {
    const Utilisateur awa = addUser("224620000002", "Awa Camara", "Caissier", "000002");
    auto p = page(shop(), QSize(1280, 800));
    p->state().toggleViewMode();  // cards, the detail beside them
    p->state().select(awa);
    settle();
    auto* sw = p->findChild<SwitchButton*>("status");
    ASSERT_TRUE(sw);
    // The record has no status field at this point, as the check after "no" shows, and the switch
    // is nevertheless on: an absent status counts as active.
    ASSERT_TRUE(sw->isChecked());
    // Changing the switch is only a request. The dialog opens first, and the record changes after
    // the answer.
    sw->setChecked(false);
    settle();
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    ASSERT_TRUE(dialog);
    QPushButton* no = nullptr;
    QPushButton* yes = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == AppTranslations::tr("no")) no = b;
        if (b->text() == AppTranslations::tr("yes")) yes = b;
    }
    ASSERT_TRUE(no && yes);
    no->click();
    settle();
    // Refusing must put the switch back on as well as leave the record alone, or the screen would
    // show a status that was never stored.
    EXPECT_TRUE(sw->isChecked());
    EXPECT_FALSE(stored(awa.id).has("status"));
    sw->setChecked(false);
    settle();
    // The switch was turned off again, so this is a new dialog and the button pointers of the
    // first one are not used again.
    dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(p.get()));
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("yes")) b->click();
    // The end of the sessions is read on the server's side, as it happens in the back end and not
    // in the page.
    ASSERT_TRUE(until([&] { return admin->sessionsRevokedAtMs(awa.id).has_value(); }));
    ASSERT_TRUE(until([&] { return !toasts.visible().isEmpty(); }));
    EXPECT_EQ(toasts.visible().last().kind, ToastCenter::Kind::Success);
    EXPECT_FALSE(stored(awa.id).value("status").toBool());
}

TEST_F(UsersPageTest, Renders) {
    addUser("224620000002", "Awa Camara", "Caissier", "000002");
    addUser("224620000003", "Binta Sow", "Manager", "000003");
    // In this test awa holds Fanta Keita, not the Awa Camara added above; the order and the detail
    // pictures belong to her.
    const Utilisateur awa = addUser("224620000004", "Fanta Keita", "Caissier", "000004");
    await(docdb::Database(db).doc("commandes/c1").set(
        Map{{"montant_total", 150000}, {"montant_payer", 100000}, {"credit", 50000}, {"reduction", 5000},
            {"caissier", Map{{"id", awa.id}}}}));
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = locale + "_" + QString::number(size.width());
            for (const bool cards : {false, true}) {
                if (size.width() < 600 && !cards) continue;  // a phone shows cards only
                auto p = page(shop(true), size);
                if (cards) p->state().toggleViewMode();
                // Four rows: the root manager from the set-up and the three users added here.
                ASSERT_TRUE(until([&] { return loaded(*p) && p->state().users()->rowCount() == 4; }));
                // Only the wide layout has room for the detail beside the cards, so a user is
                // selected only there, and the orders get time to arrive before the picture.
                if (cards && size.width() >= 600) {
                    p->state().select(awa);
                    until([&] { return p->state().orders()->rowCount() == 1; });
                }
                settle();
                EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/users_" + (cards ? "cards_" : "table_") + tag + ".png"));
            }
            // The sheets are taken on a page of their own, so the view mode and selection of the
            // pages above do not show behind them.
            auto p = page(shop(true), size);
            until([&] { return !p->state().roleNames().isEmpty(); });
            UserSheets::openAddEdit(p.get(), p->state(), toasts, std::nullopt);
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/users_add_sheet_" + tag + ".png"));
            ModalOverlay::closeTop(QVariant(), p.get());
            p->state().select(awa);
            until([&] { return p->state().orders()->rowCount() == 1; });
            // The order is taken from the loaded list, which is why its row is awaited first. The
            // keys spell 25000, half of the credit of 50000, so the preview shows a part payment.
            BottomSheet* keypad = UserSheets::openCredit(p.get(), p->state(), toasts, p->state().orderAt(0));
            for (const char* k : {"key_2", "key_5", "key_0", "key_0", "key_0"}) keypad->findChild<QPushButton*>(k)->click();
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/users_credit_keypad_" + tag + ".png"));
            // Each sheet is closed before the next one opens, so a picture holds a single sheet.
            ModalOverlay::closeTop(QVariant(), p.get());
            p->openUserSheet();
            settle();
            EXPECT_TRUE(p->grab().save(renders::renderDir("users") + "/users_detail_sheet_" + tag + ".png"));
            ModalOverlay::closeTop(QVariant(), p.get());
        }
    }
}
