/*
 * Exercises the customer search field together with its registration sheet, against a test
 * database holding fifteen customers of one shop. Text in the field filters a suggestion list, a
 * chosen suggestion or a newly registered customer is written into the field, and the choice goes
 * out through the clientChanged signal. The tests also cover the layout at wide and narrow widths
 * and save pictures of the field and the sheet in two languages. The locale is process-wide, so
 * the fixture restores it after a test.
 */
#include "catalogue/boutique_queries.h"
#include "catalogue/catalogue_world.h"
#include "foundation/app_translations.h"
#include "orders/ui/user_search_field.h"
#include "orders/user_search_field_state.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "ui/bottom_sheet.h"
#include "ui/toast_layer.h"
#include "ui/field_box.h"
#include "ui/phone_field.h"
#include "ui_theme_once.h"
#include "support/render_check.h"
#include "support/render_picture.h"
#include "support/wait_until.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// The window is saved and checked as a whole; a visible popup is then checked separately against
// its own expectations. A null or hidden popup is skipped.
void renderField(QWidget* window, const QString& name, QWidget* popup = nullptr, const renders::Expect& expect = {},
            const renders::Expect& inPopup = {}) {
    const QString dir = renders::renderDir("orders");
    QPixmap shot = window->grab();
    if (popup && popup->isVisible()) {
        // The suggestions are a window of their own: draw them where they stand.
        QPainter p(&shot);
        // The popup's origin goes to screen coordinates and then into the window's, because the
        // picture is drawn in window coordinates.
        p.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    shot.save(dir + "/" + name + ".png");
    EXPECT_EQ(renders::findingsIn(window, expect), "") << name.toStdString();
    EXPECT_EQ(renders::pictureFindingsIn(window), "") << name.toStdString();
    if (popup && popup->isVisible()) {
        EXPECT_EQ(renders::findingsIn(popup, inPopup), "") << name.toStdString();
    }
}

Boutique shop(std::optional<BoutiqueType> type = std::nullopt) {
    Boutique b;
    b.id = "b1";
    b.nom = "Chez Vuz";
    if (type) b.typeActivite = BoutiqueTypes::label(*type);
    return b;
}

// Null means the form has no such field, which the tests use to check that a field is absent.
// Callers that type into the result need it to exist.
QLineEdit* fieldEdit(QWidget* in, const QString& name) {
    QWidget* f = in->findChild<QWidget*>("field_" + name);
    return f ? f->findChild<QLineEdit*>() : nullptr;
}

class UserSearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        useSession(world);
        signInCatalogueUser(std::nullopt);
        // Ids run from c00 to c13, padded to two digits. With Mariama Diallo below that makes 15
        // customers, more than the 12 offered on focus, and the counts expected in the tests rest
        // on this number.
        for (int i = 0; i < 14; ++i)
            await(Customer::doc(world.db(), QString("c%1").arg(i, 2, 10, QChar('0')))
                      .set(Map{{"nom", QString("Client %1").arg(i)}, {"telephone", QString("62000%1").arg(i)}, {"boutique", Map{{"id", "b1"}}}}));
        // This customer has no phone number, which leaves empty brackets in the field text once
        // she is chosen.
        await(Customer::doc(world.db(), "m1").set(Map{{"nom", "Mariama Diallo"}, {"boutique", Map{{"id", "b1"}}}}));
        window.setObjectName("renderHost");
        window.setStyleSheet("#renderHost { background: #F4F6F8; }");
        auto* l = new QVBoxLayout(&window);
        l->setContentsMargins(20, 20, 20, 20);
        host = l;
    }
    void TearDown() override { AppTranslations::setLocale(saved); }
    // Adding the field to the layout puts it under the window, and events are settled before it is
    // returned, so its geometry can be read at once.
    UserSearchField* place(UserSearchField* f, int width) {
        host->addWidget(f);
        host->addStretch(1);
        window.resize(width, 800);
        window.show();
        settlePosted();
        return f;
    }
    // Members are destroyed in reverse order: the window goes before the toast centre and the
    // world, so the fields and sheets under it are gone while the objects they were given still
    // exist.
    TestWorld world;
    ToastCenter toasts{world.clock};
    QWidget window;
    QVBoxLayout* host = nullptr;
    const QString saved = AppTranslations::locale();
};

TEST_F(UserSearchFieldTest, SideBySideWhenWideStackedWhenNarrowAndMovesOnResize) {
    auto* f = place(new UserSearchField(world.session(), shop(), world.db(), world.guard(), false, toasts, world.country()), 1280);
    EXPECT_TRUE(f->registerButton()->text().isEmpty());
    EXPECT_EQ(f->registerButton()->toolTip(), AppTranslations::tr("register_new_client"));
    // Side by side means the button starts right of the edit and above its bottom edge. The narrow
    // layout further down puts it under the edit, at the same width and with a text label.
    EXPECT_GT(f->registerButton()->x(), f->edit()->geometry().right());
    EXPECT_LT(f->registerButton()->y(), f->edit()->geometry().bottom());
    window.resize(390, 800);
    settlePosted();
    EXPECT_EQ(f->registerButton()->text(), AppTranslations::tr("register_new_client"));
    EXPECT_GT(f->registerButton()->y(), f->edit()->geometry().bottom());
    EXPECT_EQ(f->registerButton()->width(), f->edit()->width());
}

TEST_F(UserSearchFieldTest, RendersSideBySideAndStackedWithTheSuggestionsOpen) {
    host->addStretch(1);
    for (const char* locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        const QString lang = QString(locale).left(2);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto* f = new UserSearchField(world.session(), shop(), world.db(), world.guard(), false, toasts, world.country());
            host->insertWidget(0, f);
            window.resize(size);
            window.show();
            settlePosted();
            const bool wide = size.width() >= UserSearchFieldState::kSideBySideFrom;
            const QString name = QString("user_search_field_%1_%2_%3").arg(wide ? "side" : "stacked", lang).arg(size.width());
            renders::Expect closed;
            closed.objectNames = {"userSearchEdit", "registerNewClient"};
            // The button carries its text in the stacked layout; side by side its text is empty,
            // so expecting it there would fail.
            if (!wide) closed.texts = {AppTranslations::tr("register_new_client")};
            renderField(&window, name, nullptr, closed);

            f->edit()->setFocus();
            QTest::keyClicks(f->edit(), "i");
            settlePosted();
            QWidget* popup = f->completer()->popup();
            ASSERT_TRUE(popup->isVisible()) << locale << size.width();
            // Every customer name contains an i, so all 15 are listed: the limit of 12 seen on
            // focus does not apply to a typed filter.
            EXPECT_EQ(f->suggestionTexts().size(), 15);
            // The offscreen screen is 800 wide and the completer keeps its list on it: lay the
            // list out under the field, as on a screen that holds the window.
            const QRect field = f->edit()->rect();
            popup->setGeometry(QRect(f->edit()->mapToGlobal(field.bottomLeft() + QPoint(0, 1)), QSize(field.width(), popup->height())));
            settlePosted();
            renders::Expect open;
            open.objectNames = {"userSearchEdit", "userSearchClear"};
            renders::Expect rows;
            rows.texts = {"Client 0", "Client 5"};
            renderField(&window, name + "_suggestions", popup, open, rows);
            // The field is removed so that the next pass builds a new one in its own locale and
            // size, with a single field in the window.
            delete f;
        }
    }
}

TEST_F(UserSearchFieldTest, FocusOffersTheFirst12TypingFiltersAndAChoiceFillsTheField) {
    auto* f = place(new UserSearchField(world.session(), shop(), world.db(), world.guard(), false, toasts, world.country()), 1280);
    QSignalSpy reported(f, &UserSearchField::clientChanged);
    EXPECT_FALSE(f->clearButton()->isVisible());
    f->edit()->setFocus();
    settlePosted();
    EXPECT_EQ(f->suggestionTexts().size(), 12);
    EXPECT_TRUE(f->completer()->popup()->isVisible());

    QTest::keyClicks(f->edit(), "zzz");
    settlePosted();
    EXPECT_TRUE(f->suggestionTexts().isEmpty());
    EXPECT_FALSE(f->completer()->popup()->isVisible());  // nothing matches: no list
    EXPECT_EQ(reported.size(), 0);  // typing never changes the choice

    f->edit()->clear();
    // Capitals find Diallo, so the filter ignores case.
    QTest::keyClicks(f->edit(), "DIALLO");
    settlePosted();
    ASSERT_EQ(f->suggestionTexts(), QStringList{"Mariama Diallo"});
    EXPECT_TRUE(f->completer()->popup()->isVisible());
    // Emitting activated stands for picking the first row of the popup. The index comes from
    // completionModel, which holds the rows the completer offers.
    emit f->completer()->activated(f->completer()->completionModel()->index(0, 0));
    settlePosted();
    EXPECT_EQ(f->edit()->text(), "Mariama Diallo ()");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<std::optional<Customer>>()->id, "m1");
    EXPECT_TRUE(f->clearButton()->isVisible());

    f->clearButton()->click();
    settlePosted();
    EXPECT_EQ(f->edit()->text(), "");
    // Clearing is reported as a second signal with an empty optional, so a receiver can tell that
    // the choice was withdrawn.
    ASSERT_EQ(reported.size(), 2);
    EXPECT_FALSE(reported.at(1).at(0).value<std::optional<Customer>>().has_value());
    EXPECT_FALSE(f->clearButton()->isVisible());
}

TEST_F(UserSearchFieldTest, TheRegistrationSheetAsksTheRecipientOnlyWhereItAppliesAndChoosesTheNewCustomer) {
    for (const char* locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        const QString lang = QString(locale).left(2);
        for (const bool recipient : {true, false}) {
            auto* f = new UserSearchField(world.session(), shop(BoutiqueType::entrepriseCargo), world.db(), world.guard(), recipient, toasts, world.country(), &window);
            // The field sits directly under the window, outside the layout, and would show in the
            // sheet's pictures, so it is hidden; the sheet still opens.
            f->hide();
            for (const QSize size : {renders::desktop, renders::phone}) {
                window.resize(size);
                window.show();
                BottomSheet* sheet = f->openRegistration();
                settlePosted();
                // For a cargo business the recipient flag decides whether these fields exist.
                EXPECT_EQ(fieldEdit(sheet, "nom_destinataire") != nullptr, recipient);
                EXPECT_EQ(fieldEdit(sheet, "telephone_destinataire") != nullptr, recipient);
                ASSERT_TRUE(fieldEdit(sheet, "adresse"));
                renders::Expect e;
                e.texts = {AppTranslations::tr("register_client"), AppTranslations::tr("cancel"), AppTranslations::tr("save")};
                if (recipient) e.texts << AppTranslations::tr("sender") << AppTranslations::tr("recipient");
                e.objectNames = {"field_nom", "field_telephone", "field_adresse"};
                renderField(&window, QString("client_registration_%1_%2_%3").arg(recipient ? "recipient" : "plain", lang).arg(size.width()),
                       nullptr, e);
                sheet->close();
                settlePosted();
            }
            delete f;
        }
    }

    AppTranslations::setLocale("fr_FR");
    auto* f = place(new UserSearchField(world.session(), shop(BoutiqueType::entrepriseLivraison), world.db(), world.guard(), false, toasts, world.country()), 390);
    QSignalSpy reported(f, &UserSearchField::clientChanged);
    BottomSheet* sheet = f->openRegistration();
    settlePosted();
    ASSERT_TRUE(fieldEdit(sheet, "nom_destinataire"));  // a delivery business always asks
    auto* save = sheet->findChild<QPushButton*>("sheetActionsConfirm");
    ASSERT_TRUE(save);
    save->click();
    settlePosted();
    EXPECT_TRUE(sheet->isOpen());  // refused: the errors show, nothing chosen
    EXPECT_TRUE(sheet->findChild<QLabel*>("phoneError")->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>("phoneError")->text(), AppTranslations::tr("phone_required"));
    EXPECT_EQ(reported.size(), 0);
    renderField(&window, "client_registration_refused_fr_390");

    QTest::keyClicks(fieldEdit(sheet, "nom"), "Fanta Camara");
    QTest::keyClicks(sheet->findChild<PhoneField*>()->numberEdit(), "620112233");
    QTest::keyClicks(fieldEdit(sheet, "nom_destinataire"), "Ibrahima");
    // The three digits of the recipient's phone do not hold back the save.
    QTest::keyClicks(fieldEdit(sheet, "telephone_destinataire"), "611");
    save->click();
    settlePosted();
    EXPECT_FALSE(sheet->isOpen());
    ASSERT_EQ(reported.size(), 1);
    const Customer chosen = *reported.at(0).at(0).value<std::optional<Customer>>();
    EXPECT_EQ(chosen.nom, "Fanta Camara");
    // The end of the number is compared, so digits placed before it, such as a country code, make
    // no difference here.
    EXPECT_TRUE(chosen.telephone->endsWith("620112233"));
    EXPECT_EQ(f->edit()->text(), chosen.searchText());
    settlePosted();
    // The new customer is also found by the filter, so the field's list has taken it in without
    // the field being rebuilt.
    f->state().setText("fanta");
    EXPECT_EQ(f->suggestionTexts(), QStringList{"Fanta Camara"});
}

TEST_F(UserSearchFieldTest, ARefusedRegistrationSaysSoAndKeepsTheSheet) {
    // This replaces the sign-in from SetUp with a role that may not register customers. The sheet
    // still opens, and the refusal comes on saving.
    signInCatalogueUser(QString("Collaborateur"));
    auto* f = place(new UserSearchField(world.session(), shop(), world.db(), world.guard(), false, toasts, world.country()), 1280);
    QSignalSpy reported(f, &UserSearchField::clientChanged);
    BottomSheet* sheet = f->openRegistration();
    settlePosted();
    QTest::keyClicks(fieldEdit(sheet, "nom"), "Fanta Camara");
    QTest::keyClicks(sheet->findChild<PhoneField*>()->numberEdit(), "620112233");
    sheet->findChild<QPushButton*>("sheetActionsConfirm")->click();
    settlePosted();
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(fieldEdit(sheet, "nom")->text(), "Fanta Camara");  // nothing typed is lost
    EXPECT_EQ(reported.size(), 0);
    const auto shown = toasts.visible();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().message, AppTranslations::tr("action_not_permitted"));
    // The shop still has the 14 numbered clients and Mariama Diallo, so the refused registration
    // added no customer.
    EXPECT_EQ(await(BoutiqueQueries::getClients(world.db(), "b1").get()).size(), 15u);
}

}  // namespace
