// The shops page's widgets: what each layout shows, the star and the taps on painted rows, the
// table scrolling sideways, the wizard's and the deletion dialog's wiring, and the renders.
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "roles/role_permission_service.h"
#include "session/callable_functions.h"
#include "session/local_session.h"
#include "session/session_user_source.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shop_admin/boutique_admin_service.h"
#include "shop_admin/boutique_delete_state.h"
#include "shop_admin/boutique_page_state.h"
#include "shop_admin/boutique_wizard_state.h"
#include "shop_admin/fake_currency_archiver.h"
#include "shop_admin/produit_copy_service.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/ui/boutique_delete_view.h"
#include "shop_admin/ui/boutique_page.h"
#include "support/fake_file_picker.h"
#include "shop_admin/ui/boutique_routes.h"
#include "shop_admin/ui/boutique_rows_delegate.h"
#include "shop_admin/ui/boutique_wizard_view.h"
#include "shop_admin/fake_currency_archive_dialogs.h"
#include "shop_admin/ui/site_web_offre_produits_picker.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/form_dialog.h"
#include "ui/form_state.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"

#include "support/fake_http_client.h"
#include "support/png_bytes.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/render_picture.h"
#include "support/session_world.h"
#include "support/wait_until.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Records navigation instead of doing it, so a test can tell a page pushed from a pane filled in
// place, and count the returns.
struct StackNavigator : Navigator {
    QStringList pushed;
    int backs = 0;
    void push(const QString& route, const Map&) override { pushed << route; }
    void replaceAll(const QString&, const Map&) override {}
    void back() override { ++backs; }
    QObject* topPage() const override { return nullptr; }
};

class NoCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString, Map) override { co_return Map{}; }
};

// An owner by default, with an empty code. Passing a code turns the same person into a coded user,
// whom the deletion test expects to be refused.
Utilisateur owner(const QString& code = QString()) {
    Map m{{"nom", "Awa"}, {"code", code}, {"role", "Administrateur"}, {"entreprise", Map{{"id", "E1"}}},
          {"boutique", Map{{"id", "b1"}}}};
    return Utilisateur::fromJson("u1", m);
}

QByteArray png(const QColor& color) { return pngBytes(color, QSize(64, 64), QImage::Format_ARGB32); }

QString pngBase64() { return QString::fromLatin1(png(QColor(0x0B, 0x8E, 0x36)).toBase64()); }

// Differs from the green of pngBase64(), so a pixel of this colour can only come from the picture
// the fake HTTP client delivered.
const QColor kFetchedLogo(0xC6, 0x28, 0x28);

// Holds the services a shops page needs, with the fakes at the edges: HTTP, file picker,
// navigator, password check and clock. Tests write shops first, then build the page, since page()
// loads and paints it before returning.
class BoutiquePageTest : public ::testing::Test {
protected:
    BoutiquePageTest() {
        testui::installTheme();
        useSession(world);
        LocalSession::setSessionUser(world.kv(), owner());
    }
    // Answers the requests still waiting, closes the overlays and lets queued events run. This
    // happens in the destructor's body, while the members those callbacks may refer to still
    // exist.
    ~BoutiquePageTest() override {
        while (http.waiting() > 0) http.answer({});
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
    }
    // Moves the fake clock and the Qt event loop forward together, as timers and loads may depend
    // on either. The default of 30 turns of 50 makes 1,500 ms of fake time, while each turn
    // handles events for 5 ms at most.
    void settle(int turns = 30) {
        for (int i = 0; i < turns; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    void put(const QString& id, Map m) {
        m.insert("entreprise", Map{{"id", "E1"}});
        await(world.db().collection("boutiques").doc(id).set(m));
    }
    // The three shops cover the kinds of logo: a picture held inline, a web address and a text
    // that is neither. The first name is long on purpose in the layouts, and the third shop has
    // little more than a name, so missing fields get painted too.
    void sample() {
        put("b1", Map{{"nom", "Boutique Kaloum centre-ville, avenue de la République"}, {"type_activite", "Restauration"},
                      {"telephone", "+224 620 00 00 01"}, {"adresse", "Kaloum, Conakry"}, {"devise", "GNF"}, {"tva", 0.18},
                      {"taux_us", 8600}, {"banque", "Ecobank"}, {"rib", "GN0012 3456"}, {"logo", pngBase64()}});
        put("b2", Map{{"nom", "Kipé"}, {"type_activite", "Entreprise de livraison"}, {"tva", 0.075}, {"rib", "GN77"},
                      {"logo", "http://127.0.0.1:9/none.png"}});
        put("b3", Map{{"nom", "Ratoma"}, {"logo", "pas du base64 !"}});
    }
    // Hands out references to the fixture's members, so a page built from it has to be gone before
    // the fixture is.
    BoutiquePageSources sources() {
        return BoutiquePageSources{session, world.kv(), settings, admin, ConfigBoutiqueActions{{settings, dialogs, world.guard(), {}, toasts, picker}, copy}, picker, &pictures};
    }
    std::unique_ptr<BoutiquePage> page(QSize size) {
        auto p = std::make_unique<BoutiquePage>(sources(), nav);
        p->resize(size);
        p->show();
        settle();
        return p;
    }
    // Each card as tall as its delegate asks at the list's present width, and the next one below
    // it, not over its foot.
    static std::string cardsCut(BoutiquePage& p) {
        // Collects the rows that are out of place and returns an empty text when there are none,
        // so a failing test prints the positions.
        QStringList out;
        QStyleOptionViewItem o;
        o.widget = p.list();
        int top = 0;
        for (int r = 0; r < p.list()->model()->rowCount(); ++r) {
            const QModelIndex i = p.list()->model()->index(r, 0);
            // visualRect() counts from the visible top of the list. Adding the scroll bar's value
            // turns it into a place in the whole content, so the check holds at any scroll
            // position.
            const QRect got = p.list()->visualRect(i).translated(0, p.list()->verticalScrollBar()->value());
            const int want = p.delegate()->sizeHint(o, i).height();
            if (got.top() != top || got.height() != want)
                out << QStringLiteral("row %1 at %2, %3 high, for %4 and %5").arg(r).arg(got.top()).arg(got.height()).arg(top).arg(want);
            // Sums the wanted heights, not the found ones: rows asking for 120 and 90 put the next
            // at 210. One card of the wrong height therefore also shows up in the places of those
            // after it.
            top += want;
        }
        return out.join("; ").toStdString();
    }
    QRect rowRect(BoutiquePage& p, int row) { return p.list()->visualRect(p.list()->model()->index(row, 0)); }
    // A point of a card's logo tile clear of the shop icon's glyph.
    QColor logoTileColor(BoutiquePage& p, int row) {
        // The rectangle is in the viewport's coordinates, so the viewport is grabbed and not the
        // list, whose frame would shift the point.
        const QRect r = rowRect(p, row);
        return p.list()->viewport()->grab().toImage().pixelColor(r.left() + 26, r.top() + 29);
    }

    // The order of the members matters: the services and sources below are given the world, the
    // session and the settings above them, and destruction runs in reverse.
    TestWorld world;
    ToastCenter toasts{world.clock};
    FixedSessionUserSource session{owner()};
    NoCallable callable;
    FakeCurrencyArchiver archive;
    FakeCurrencyArchiveDialogs dialogs;
    ShopSettingsService settings{world.sessionServices(), session, callable, archive};
    ProduitCopyService copy{world.session(), world.db(), world.guard()};
    QStringList passwords;
    // Notes each password tried before judging it, so an empty list proves that the check was
    // never reached. Only "secret" passes; anything else throws, which the deletion dialog has to
    // turn into its error text.
    BoutiqueAdminService admin{session, settings, [this](QString p) -> QCoro::Task<void> {
                                   passwords << p;
                                   if (p != "secret") throw std::runtime_error("auth/wrong-password");
                                   co_return;
                               }};
    StackNavigator nav;
    FakeHttpClient http;
    ProduitImageLoader pictures{http, QString()};
    FakeFilePicker picker;
};

}  // namespace

TEST_F(BoutiquePageTest, TheRouteOpensTheShopsPage) {
    registerBoutiqueRoutes([this] { return sources(); });
    std::unique_ptr<QWidget> w(RouteTable::build(ModuleRoutes::boutiques, {}, nav));
    EXPECT_TRUE(qobject_cast<BoutiquePage*>(w.get()));
}

// The stored choice is "table", yet a phone shows cards. The narrow layout must only override the
// choice, not write over it, so that the table returns on a wide window.
TEST_F(BoutiquePageTest, APhoneShowsCardsWithoutTheViewButtonAndKeepsTheTable) {
    sample();
    world.kv().write(LocalKeys::viewTypeBoutique, "table");
    auto p = page(renders::phone);
    EXPECT_TRUE(p->compact());
    EXPECT_FALSE(p->viewToggle()->isVisible());
    EXPECT_FALSE(p->findChild<QScrollArea*>("boutiqueTableScroll"));
    EXPECT_EQ(world.kv().read(LocalKeys::viewTypeBoutique), Value("table"));
    // A card's tap on a phone pushes the hub.
    p->tap(0);
    EXPECT_EQ(nav.pushed, QStringList{ModuleRoutes::configBoutique});
}

// The table asks for at least 1180 pixels, so a window of 1100 leaves 80 or more out of sight and
// the scroll bar must have a range.
TEST_F(BoutiquePageTest, A1100WideTableScrollsSideways) {
    sample();
    auto p = page(QSize(1100, 800));
    auto* scroll = p->findChild<QScrollArea*>("boutiqueTableScroll");
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(scroll->widget()->width(), 1180);
}

// There is one favourite at a time. The taps go to b1, which becomes the favourite, to b2, which
// takes its place, and to b2 again, which removes it.
TEST_F(BoutiquePageTest, TheStarOfAPaintedRowMovesTheFavourite) {
    sample();
    auto p = page(renders::desktop);
    ASSERT_EQ(p->list()->model()->rowCount(), 3);
    for (int row : {0, 1, 1}) {
        const QRect r = rowRect(*p, row);
        const QPoint star = p->delegate()->starRect(r, p->list()->model()->index(row, 0)).center();
        // Checks first that the point really falls on the star; otherwise a layout change would
        // send the tap to the card and the failure below would mislead.
        ASSERT_EQ(p->delegate()->hitAt(r, p->list()->model()->index(row, 0), star), BoutiqueRows::Hit::Favorite);
        // Despite the variable's name, this is the release of the button, the event on which the
        // delegate is expected to act.
        QMouseEvent press(QEvent::MouseButtonRelease, star, p->list()->viewport()->mapToGlobal(star), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The event goes straight to the delegate, with an option holding only the row's
        // rectangle, since stars are painted and have no widget of their own to click.
        p->delegate()->editorEvent(&press, p->list()->model(), [&] {
            QStyleOptionViewItem o;
            o.rect = r;
            return o;
        }(), p->list()->model()->index(row, 0));
        settle(3);
    }
    EXPECT_FALSE(LocalSession::getFavorisStore(TestWorld::kv())) << "b1, then b2, then b2's star again: none";
}

// logoPicture() only deals with pictures held inline. For a web address it returns a null picture
// and does not fetch; the loader brings that one later, as the next test shows.
TEST_F(BoutiquePageTest, TheLogoGivesWayToTheShopIcon) {
    EXPECT_FALSE(BoutiqueRowsDelegate::logoPicture(pngBase64()).isNull());
    for (const QString& bad : {QString("http://127.0.0.1:9/none.png"), QString("pas du base64 !"), QString(), QString("   ")})
        EXPECT_TRUE(BoutiqueRowsDelegate::logoPicture(bad).isNull()) << bad.toStdString();
}

TEST_F(BoutiquePageTest, ALogoAddressShowsTheIconUntilItsPictureArrives) {
    put("b1", Map{{"nom", "Kaloum"}, {"logo", "https://logos.test/kaloum.png"}});
    put("b2", Map{{"nom", "Kipé"}, {"logo", " https://logos.test/absent.png "}});
    world.kv().write(LocalKeys::viewTypeBoutique, "grid");
    auto p = page(renders::desktop);
    ASSERT_EQ(p->list()->model()->rowCount(), 2);
    // Taken before any answer arrives, from the row whose picture will fail, to be compared with
    // the same point afterwards.
    const QColor icon = logoTileColor(*p, 1);
    EXPECT_NE(logoTileColor(*p, 0), kFetchedLogo) << "the icon while the picture is on its way";
    ASSERT_EQ(http.waiting(), 2);
    // Replies are matched to requests by their place, and each request's path chooses its reply,
    // so the test does not depend on which card asks first.
    for (int i = 0; i < 2; ++i) {
        platform::HttpResponse reply;
        reply.status = http.requests[i].url.path() == "/kaloum.png" ? 200 : 404;
        if (reply.status == 200) reply.body = png(kFetchedLogo);
        http.answer(reply);
    }
    settle();
    EXPECT_EQ(logoTileColor(*p, 0), kFetchedLogo);
    EXPECT_EQ(logoTileColor(*p, 1), icon) << "a failed address keeps the shop icon";
    // Forces one more paint. The count must stay at two, which means that the failed address is
    // remembered as well and not asked again at each repaint.
    p->list()->viewport()->repaint();
    EXPECT_EQ(http.requests.size(), 2u) << "each address is asked once";
}

// On a desktop, a tap on a card fills the pane beside the list, whereas the phone test above
// expects the same tap to push a route.
TEST_F(BoutiquePageTest, ThePaneShowsTheHintThenTheSelectedShopsHub) {
    sample();
    world.kv().write(LocalKeys::viewTypeBoutique, "grid");
    auto p = page(renders::desktop);
    EXPECT_TRUE(p->findChild<QWidget*>("selectShopHint"));
    p->tap(1);
    settle();
    EXPECT_TRUE(p->findChild<QWidget*>("embeddedHub"));
    EXPECT_TRUE(nav.pushed.isEmpty()) << "a desktop's card shows the hub beside the list";
}

TEST_F(BoutiquePageTest, NoShopShowsTheEmptyStateAndABlankPane) {
    world.kv().write(LocalKeys::viewTypeBoutique, "grid");
    auto p = page(renders::desktop);
    EXPECT_TRUE(p->findChild<QWidget*>("boutiqueEmpty")->isVisible());
    EXPECT_FALSE(p->findChild<QWidget*>("selectShopHint"));
}

// The first step is tried empty, then filled, then the second step is saved with its address
// missing. Only required fields may report an error, so the blank email must stay silent.
TEST_F(BoutiquePageTest, TheWizardStaysOnAStepWithAnEmptyFieldAndNamesIt) {
    auto p = page(renders::desktop);
    p->openWizard();
    settle();
    auto* view = p->openOverlay()->findChild<BoutiqueWizardView*>();
    ASSERT_TRUE(view);
    auto* primary = view->findChild<QPushButton*>("wizardNext");
    EXPECT_EQ(primary->text(), AppTranslations::tr("next"));
    view->next();
    EXPECT_EQ(view->state().step(), 0);
    EXPECT_FALSE(view->form().error("nom").isEmpty());
    EXPECT_TRUE(view->form().error("email").isEmpty());
    view->findChild<QLineEdit*>("nom")->setText("Dixinn");
    view->findChild<QLineEdit*>("telephone")->setText("+224 620 00 00 09");
    // The type is set through the form, not through its widget; once it, the name and the
    // telephone are filled, the step lets go.
    view->form().setRaw("type_activite", "Restauration");
    view->next();
    EXPECT_EQ(view->state().step(), 1);
    EXPECT_EQ(primary->text(), AppTranslations::tr("create_shop"));
    EXPECT_EQ(view->findChild<QLineEdit*>("delais")->text(), "2400") << "the deadline starts filled";

    // A save with the address left blank says which field to fill.
    toasts.clear();
    // The same button now saves, as its changed text says. The toast names the field by its
    // translated label, and the wizard stays on the step so that it can be filled.
    primary->click();
    settle();
    ASSERT_EQ(toasts.visible().size(), 1);
    EXPECT_EQ(toasts.visible()[0].message, AppTranslations::trParams("form_field_missing", {{"champ", AppTranslations::tr("address")}}));
    EXPECT_FALSE(view->form().error("adresse").isEmpty());
    EXPECT_EQ(view->state().step(), 1);
}

// The fake picker is told its answer before each click: first a file, then a cancel.
TEST_F(BoutiquePageTest, TheWizardsLogoIsAPictureFromThePickerAndACancelKeepsIt) {
    const QString file = world.folder() + "/logo.png";
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(file));
    auto p = page(renders::desktop);
    p->openWizard();
    settle();
    auto* view = p->openOverlay()->findChild<BoutiqueWizardView*>();
    ASSERT_TRUE(view);
    auto* tile = view->findChild<QToolButton*>("logoTile");
    ASSERT_TRUE(tile);
    picker.answerPath(file);
    tile->click();
    settle();
    ASSERT_TRUE(view->state().pickedLogo());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must equal those of the file, so the wizard keeps the picture as picked, without
    // scaling or encoding it again.
    EXPECT_EQ(*view->state().pickedLogo(), f.readAll());
    picker.answerCancel();
    tile->click();
    settle();
    EXPECT_TRUE(view->state().pickedLogo()) << "a cancel keeps the logo picked";
    // Two requests show that the second click did open the picker; without this, the kept logo
    // could just mean that the click did nothing.
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[0].kind, FilePick::Kind::picture);
}

// A shop may hold a type that the list does not offer. The combo then puts it first and selects
// it, so that opening and saving the wizard does not silently change the type; the 24 entries
// include it.
TEST_F(BoutiquePageTest, AnEditOpensOnAnOldTypeFirstAndSelected) {
    put("b1", Map{{"nom", "Kaloum"}, {"type_activite", "Quincaillerie ancienne"}});
    auto p = page(renders::desktop);
    p->openWizard(p->state().shopAt(0));
    settle();
    auto* combo = p->openOverlay()->findChild<QComboBox*>("type_activite");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->itemText(0), "Quincaillerie ancienne");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->count(), 24);
}

// Goes through the guards of a deletion in order: the user, the typed phrase, then the password.
// Each step leaves the dialog in the state the next one needs.
TEST_F(BoutiquePageTest, TheDeletionDialogsEnterKeyAndItsError) {
    sample();
    auto p = page(renders::desktop);
    // A role of the enterprise that holds the right to delete shops.
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    await(world.db().doc("roles/r-gerant").set(Map{{"nom", "Gerant"},
                                                    {"permissions", docdb::Array{"supprimerPointDeVente"}},
                                                    {"entreprise", Map{{"id", "E1"}}},
                                                    {"is_system", false}}));
    world.signUp();
    // The role is read from the database while time is moved by hand, so the task is started, the
    // clock advanced until it is ready, and only then awaited for its result or its error.
    auto loading = world.roles().initialize(Map{{"id", "E1"}});
    waitOrFail(world.clock, 200, [&] { return loading.isReady(); }, "the roles read");
    await(std::move(loading));
    Utilisateur manager = owner("1234");
    manager.role = QStringLiteral("Gerant");
    session.setUser(manager);
    // Makes sure the role does grant the deletion. The refusal that follows can then only come
    // from the user's code.
    ASSERT_TRUE(session.user()->can(UserAction::supprimerPointDeVente, world.roles())) << "his role holds the right";
    toasts.clear();
    p->confirmDelete(Boutique::fromJson("b2", Map{{"nom", "Kipé"}, {"entreprise", Map{{"id", "E1"}}}}));
    EXPECT_FALSE(ModalOverlay::top(p.get())) << "a coded user gets the toast alone";
    ASSERT_EQ(toasts.visible().size(), 1);
    EXPECT_EQ(toasts.visible()[0].message, BoutiquePageState::deleteRefused);
    session.setUser(owner());
    p->confirmDelete(Boutique::fromJson("b2", Map{{"nom", "Kipé"}, {"entreprise", Map{{"id", "E1"}}}}));
    auto* view = p->openOverlay()->findChild<BoutiqueDeleteView*>();
    ASSERT_TRUE(view);
    // The phrase is compared with its case, so the lowercase form keeps the button disabled even
    // with the right password in place.
    view->phraseField()->setText(view->state().phrase().toLower());
    view->passwordField()->setText("secret");
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    // Enter does not pass through the button, so disabling the button is not enough: the dialog
    // has to check the phrase on this path as well, and the password must not even be tried.
    emit view->passwordField()->returnPressed();
    settle(5);
    EXPECT_TRUE(passwords.isEmpty());
    view->phraseField()->setText(view->state().phrase());
    view->passwordField()->setText("wrong");
    view->confirm();
    settle();
    EXPECT_EQ(view->state().errorKey(), "incorrect_password");
    EXPECT_TRUE(view->findChild<QWidget*>("deleteError")->isVisible());
    // Typing in the field hides the old error at once, before the new password has been tried.
    view->passwordField()->setText("secret");
    EXPECT_FALSE(view->findChild<QWidget*>("deleteError")->isVisible());
    view->confirm();
    settle();
    EXPECT_EQ(nav.backs, 1) << "the page closes after the deletion";
}

// Walks through the page's screens in two languages and two sizes, checks each for layout faults
// and saves a picture of it. The page is built anew for each pair, and overlays are closed between
// shots so that none covers the next.
TEST_F(BoutiquePageTest, Renders) {
    sample();
    // Kipé's logo at an address of this test's own: it arrives, blue.
    await(world.db().collection("boutiques").doc("b2").update(Map{{"logo", "https://logos.test/kipe.png"}}));
    // The reply is prepared before a page exists, so the logo can arrive while the page settles
    // and the pictures show it in place.
    http.script(200, png(QColor(0x15, 0x65, 0xC0)));
    const QString dir = renders::renderDir("shop_admin");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Settles first, so that animations and loads are over, then expects an empty list of
            // findings. The tag holds the language and the width, which keeps the saved pictures
            // from overwriting each other.
            const auto shot = [&](QWidget* w, const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_EQ(renders::findingsIn(w, expect) + renders::pictureFindingsIn(w), "") << (name + " " + tag).toStdString();
                EXPECT_TRUE(w->grab().save(dir + "/" + name + "_" + tag + ".png"));
            };
            const QString shopList = AppTranslations::tr("shop_management");
            // The view choice is stored and outlives the page, so each round sets it again instead
            // of relying on what the last one left.
            world.kv().write(LocalKeys::viewTypeBoutique, "grid");
            {
                auto p = page(size);
                p->tap(0);
                renders::Expect cards{{shopList}, {"boutiqueRows"}, {}};
                // On a phone the tap pushes a route to the recording navigator instead, so no hub
                // is embedded and none may be expected.
                if (size == renders::desktop) cards.objectNames << "embeddedHub";
                shot(p.get(), "shops_cards", cards);
                EXPECT_EQ(cardsCut(*p), "") << tag.toStdString();
                if (size == renders::desktop) {
                    p->state().toggleView();
                    shot(p.get(), "shops_table", {{shopList}, {"boutiqueTableScroll"}, {}});
                    p->state().toggleView();
                    settle();
                    // The list may have another width once the hub stands beside it, and the
                    // height of a card depends on the width. Coming back from the table must
                    // therefore measure the cards again.
                    EXPECT_EQ(cardsCut(*p), "") << "cards again, beside the hub " << tag.toStdString();
                }
                // The outlined button stands as tall as the filled one beside it.
                const auto sameHeight = [&](QWidget* in, const char* left, const char* right, const QString& name) {
                    auto* l = in->findChild<QPushButton*>(left);
                    auto* r = in->findChild<QPushButton*>(right);
                    // An ASSERT inside a lambda leaves only the lambda: a missing button ends this
                    // comparison, and the remaining shots still run.
                    ASSERT_TRUE(l && r) << name.toStdString();
                    EXPECT_EQ(l->height(), r->height()) << (name + " " + tag).toStdString();
                    EXPECT_EQ(l->geometry().top(), r->geometry().top()) << (name + " " + tag).toStdString();
                };
                p->openWizard(p->state().shopAt(0));
                shot(p.get(), "shop_wizard_general", {{AppTranslations::tr("general_information")}, {"offreProduitsPicker"}, {}});
                auto* view = p->openOverlay()->findChild<BoutiqueWizardView*>();
                sameHeight(view, "wizardBack", "wizardNext", "shop_wizard_general");
                // The step's foot: the kinds of offer, their three chips.
                QScrollBar* down = view->findChild<QScrollArea*>("wizardScroll")->verticalScrollBar();
                down->setValue(down->maximum());
                shot(p.get(), "shop_wizard_offer",
                     {{AppTranslations::tr("site_web_offre_produits_title"), AppTranslations::tr("site_web_offre_physique"),
                       AppTranslations::tr("site_web_offre_digital"), AppTranslations::tr("site_web_offre_prestation")},
                      {"offre_physique", "offre_digital", "offre_service"},
                      {}});
                // The first shop has its name, telephone and type filled in, so the wizard moves
                // on without an error.
                view->next();
                shot(p.get(), "shop_wizard_address", {{AppTranslations::tr("address")}, {}, {}});
                EXPECT_EQ(view->findChild<QScrollArea*>("wizardScroll")->verticalScrollBar()->maximum(), 0)
                    << "the address step fits: nothing below it to scroll to " << tag.toStdString();
                sameHeight(view, "wizardBack", "wizardNext", "shop_wizard_address");
                // closeTop() takes one overlay at a time, so the loop runs until the page has none
                // left.
                while (ModalOverlay::closeTop(QVariant(), p.get())) {}
                p->confirmDelete(*p->state().shopAt(1));
                auto* del = p->openOverlay()->findChild<BoutiqueDeleteView*>();
                del->phraseField()->setText(del->state().phrase());
                // A wrong password is used on purpose: the shot has to show the error line, and
                // the shop must still be there for the next round.
                del->passwordField()->setText("wrong");
                del->confirm();
                shot(p.get(), "shop_delete", {{AppTranslations::tr("incorrect_password")}, {"deleteError"}, {}});
                sameHeight(del, "deleteCancel", "deleteConfirm", "shop_delete");
                while (ModalOverlay::closeTop(QVariant(), p.get())) {}
                p->showHelp();
                shot(p.get(), "shops_help", {{AppTranslations::tr("help_advanced_options_title")}, {}, {}});
                while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            }
        }
    }
    // The language is shared by the whole process, so it is put back for the tests that run after
    // this one.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
