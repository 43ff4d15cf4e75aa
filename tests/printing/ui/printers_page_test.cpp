/*
 * Tests the printers page and its stations section: searching for devices, the cards of stored
 * stations, adding a station, and the route's access check. Stations are written straight to the
 * store before a page or section is built, which then shows them. The fake transport answers
 * searches from its list of found devices and records each search, so the tests can count them.
 * Choices are made by clicking widgets found by object name, with posted events settled between
 * clicks because sheets and lists are rebuilt through them.
 */
#include "foundation/navigator.h"
#include "printing/printer_config_store.h"
#include "printing/ui/connection_mode_selector.h"
#include "printing/ui/printer_sheets.h"
#include "printing/ui/printer_stations_section.h"
#include "printing/ui/printers_page.h"
#include "printing/ui/printing_routes.h"
#include "printing/ui/printers_ui_fixture.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "support/session_world.h"
#include "test_util.h"
#include "test_world.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the navigation requests in one list, in the order they came. Going back is noted as the
// word "back" among the route names.
struct RecordingNav : Navigator {
    QStringList routes;
    void push(const QString& r, const docdb::Map&) override { routes << r; }
    void replaceAll(const QString& r, const docdb::Map&) override { routes << r; }
    void back() override { routes << QStringLiteral("back"); }
};

// Derives the other fields from the id and role. For example, id "c" with the caisse role gives
// the name "POS-80 c", the address "AA:c" and paper size 80, while any other role gets 58.
// Distinct ids therefore give distinct addresses.
PrinterStation station(const QString& id, PrinterRole role, ConnectionType type, QStringList cats = {}) {
    PrinterStation s;
    s.id = id;
    s.role = role;
    s.name = QStringLiteral("POS-80 ") + id;
    s.address = QStringLiteral("AA:") + id;
    s.paperSize = role == PrinterRole::caisse ? QStringLiteral("80") : QStringLiteral("58");
    s.connectionType = type;
    s.categoryIds = cats;
    return s;
}

class PrintersPageTest : public PrintersUiTest {
protected:
    // Gives the signed-in user a shop, which the base fixture otherwise leaves empty.
    PrintersPageTest()
        : PrintersUiTest(docdb::Map{{QStringLiteral("id"), QStringLiteral("b1")}, {QStringLiteral("nom"), QStringLiteral("Kaloum")}}) {}
    // Makes a new PrintersPage for each language and size and saves its picture. The widget passed
    // in is never drawn: its object name merely tells whether to open the categories sheet on top.
    // Stations and devices must be set up before the call.
    void render(QWidget& w, const QString& name) {
        for (const QString& locale : AppTranslations::locales()) {
            AppTranslations::setLocale(locale);
            for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
                PrintersPage page(nav, sources(), toasts);
                page.resize(size);
                page.show();
                settle();
                if (w.objectName() == QLatin1String("withSheet")) {
                    // The sheet offers three categories with c2 already chosen, so the picture
                    // shows both ticked and unticked entries.
                    auto* sheet = new CategoriesSheet({{QStringLiteral("c1"), QStringLiteral("Grillades")},
                                                       {QStringLiteral("c2"), QStringLiteral("Boissons")},
                                                       {QStringLiteral("c3"), QStringLiteral("Desserts")}},
                                                      {QStringLiteral("c2")}, &page);
                    sheet->open();
                    settle();
                }
                EXPECT_TRUE(page.grab().save(QStringLiteral("%1/printers_%2_%3_%4.png").arg(renders::renderDir("printing"), name, locale).arg(size.width())));
                // Closes the sheets while the page under them still exists, so none is left over
                // for the next round.
                while (ModalOverlay::closeTop()) {
                }
                settle();
            }
        }
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }

    RecordingNav nav;
};

TEST_F(PrintersPageTest, RendersWithoutStationWithAPendingRoleWithEveryRoleAndTheCategoriesSheet) {
    QWidget plain;
    // Nothing has been stored or found yet, so this is the page as a new shop sees it.
    render(plain, QStringLiteral("empty"));

    // Devices are listed by connection kind, with the enum's number as the key. A search for a
    // kind without an entry finds nothing.
    fake->found.insert(int(ConnectionType::USB), {{QStringLiteral("0416:5011"), QStringLiteral("POS-80 USB"), ConnectionType::USB, {}, {}},
                                                  {QStringLiteral("1a2b:0001"), QStringLiteral("USB 2.0 Hub"), ConnectionType::USB, {}, {}}});
    fake->found.insert(int(ConnectionType::BLE), {{QStringLiteral("66:22:11:AA:BB:CC"), QStringLiteral("MPT-II"), ConnectionType::BLE, {}, {}}});
    {
        // The banner shows while the host holds a pending role.
        for (const QString& locale : AppTranslations::locales()) {
            AppTranslations::setLocale(locale);
            for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
                PrintersPage page(nav, sources(), toasts);
                // Setting the pending role is followed by a station change notice, so the page
                // built a line earlier takes it up.
                page.state().setPending(PrinterRole::cuisine, QStringLiteral("Grill"));
                page.state().stationsChanged();
                page.resize(size);
                page.show();
                settle();
                ASSERT_TRUE(page.findChild<QWidget*>(QStringLiteral("pendingRoleBanner")));
                // No station is saved until after this block, so the banner and the empty message
                // show together.
                EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("stationsEmpty")));
                page.grab().save(QStringLiteral("%1/printers_pending_%2_%3.png").arg(renders::renderDir("printing"), locale).arg(size.width()));
            }
        }
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }

    // One station for each of five roles, spread over all four connection kinds, so the next
    // pictures show every sort of card.
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c"), PrinterRole::caisse, ConnectionType::USB));
    // The kitchen station has two categories and a label of its own, to show both on its card.
    PrinterStation k = station(QStringLiteral("k"), PrinterRole::cuisine, ConnectionType::NET, {QStringLiteral("c1"), QStringLiteral("c3")});
    k.customLabel = QStringLiteral("Cuisine chaude");
    PrinterConfigStore(TestWorld::kv()).saveStation(k);
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("b"), PrinterRole::bar, ConnectionType::BLE));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("e"), PrinterRole::etiquette, ConnectionType::SERIAL));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("l"), PrinterRole::livraison, ConnectionType::BLE));
    render(plain, QStringLiteral("roles"));
    QWidget withSheet;
    withSheet.setObjectName(QStringLiteral("withSheet"));
    render(withSheet, QStringLiteral("categories"));
}

TEST_F(PrintersPageTest, TheModesAndAPullDownScanTheChosenKindAgain) {
    fake->found.insert(int(ConnectionType::USB), {{QStringLiteral("0416:5011"), QStringLiteral("POS-80 USB"), ConnectionType::USB, {}, {}}});
    PrintersPage page(nav, sources(), toasts);
    page.resize(1280, 800);
    page.show();
    settle();
    // Opening the page searches for BLE printers without any click. The fake holds USB devices
    // alone here, so no row appears.
    EXPECT_EQ(fake->discovered, QList<ConnectionType>{ConnectionType::BLE});
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("deviceRow")));
    EXPECT_FALSE(page.networkField());

    page.modeSelector()->half(ConnectionType::USB)->click();
    settle();
    // Clicking the half that is already chosen is not ignored: it searches the same kind once
    // more, which makes the second USB entry below.
    page.modeSelector()->half(ConnectionType::USB)->click();  // the chosen one again
    settle();
    EXPECT_EQ(fake->discovered, (QList<ConnectionType>{ConnectionType::BLE, ConnectionType::USB, ConnectionType::USB}));
    EXPECT_EQ(fake->stops, 1);
    EXPECT_EQ(page.modeSelector()->half(ConnectionType::USB)->property("look").toString(), QStringLiteral("modeHalf on"));
    QList<QPushButton*> rows;
    for (QPushButton* r : page.findChildren<QPushButton*>(QStringLiteral("deviceRow")))
        if (r->isVisible()) rows << r;  // the lists made before wait for their deletion
    ASSERT_EQ(rows.size(), 1);

    // A drag down from a row scans again and does not choose the row.
    QPushButton* row = rows.first();
    // Sends a mouse event straight to the row, with the position given both in the row and on the
    // screen. The last argument is the buttons still held after the event, so a release passes
    // none.
    const auto mouse = [row](QEvent::Type type, int y, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(40, y), row->mapToGlobal(QPointF(40, y)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(row, &e);
    };
    mouse(QEvent::MouseButtonPress, 10, Qt::LeftButton);
    // Six moves from 30 to 130 after a press at 10 make a drag of 120 pixels, in small steps like
    // a real one.
    for (int y = 30; y <= 130; y += 20) mouse(QEvent::MouseMove, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 130, Qt::NoButton);
    settle();
    // Two searches came from the clicks and the third from the drag. Without it the gesture was
    // taken for something else.
    EXPECT_EQ(fake->discovered.count(ConnectionType::USB), 3);
    EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("choice0"))) << "no role sheet";

    // A network printer is reached by an address typed in, so this mode shows a field and starts
    // no search.
    page.modeSelector()->half(ConnectionType::NET)->click();
    settle();
    ASSERT_TRUE(page.networkField());
    page.networkField()->setText(QStringLiteral("192.168.1.20:9100"));
    page.modeSelector()->half(ConnectionType::NET)->click();  // the lists are made again
    settle();
    EXPECT_EQ(page.networkField()->text(), QStringLiteral("192.168.1.20:9100")) << "what was typed stays";
    // One BLE search and three USB ones make four. The two clicks on the network half added none.
    EXPECT_EQ(fake->discovered.count(), 4) << "nothing to look for";
}

TEST_F(PrintersPageTest, CardsShowCategoriesOnlyForKitchenAndBar) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c"), PrinterRole::caisse, ConnectionType::USB));
    // One category id is enough for the card to count "1 catégorie", although no category with
    // that id is created here.
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine, ConnectionType::BLE, {QStringLiteral("x")}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("b"), PrinterRole::bar, ConnectionType::BLE));
    PrinterStationsSection section(sources(), toasts, {});
    const auto summaries = section.findChildren<QLabel*>(QStringLiteral("categoriesSummary"));
    // Three stations but two summaries, as the till has none. The kitchen comes first, and the
    // bar, whose category list is empty, stands for all categories.
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[0]->text(), QString("1 catégorie"));
    EXPECT_EQ(summaries[1]->text(), AppTranslations::tr(QStringLiteral("printer_all_categories")));
    EXPECT_EQ(section.findChildren<QPushButton*>(QStringLiteral("editCategories")).size(), 2);
}

TEST_F(PrintersPageTest, ACardShowsItsCodePageAndChangingItStoresTheChoice) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c"), PrinterRole::caisse, ConnectionType::NET));
    QWidget window;
    window.resize(800, 600);
    // The window owns the section and is also where its sheets open, which is why the choices are
    // looked up in the window.
    auto* section = new PrinterStationsSection(sources(), toasts, {}, &window);
    window.show();
    settle();
    // Looks the label up again at each call, because saving a station may replace the cards and a
    // kept pointer would then be stale.
    const auto line = [&] { return section->findChild<QLabel*>(QStringLiteral("codePageSummary")); };
    ASSERT_TRUE(line());
    // The station was saved without a code page, and the card then shows PC858.
    EXPECT_EQ(line()->text(), trParams(QStringLiteral("printer_code_page"), {{QStringLiteral("page"), QStringLiteral("PC858")}}));
    section->findChild<QPushButton*>(QStringLiteral("editCodePage"))->click();
    settle();
    // Choices are numbered from zero, so this is the second code page offered.
    auto* wpc = window.findChild<QPushButton*>(QStringLiteral("choice1"));
    ASSERT_TRUE(wpc);
    EXPECT_EQ(wpc->text(), QStringLiteral("WPC1252"));
    wpc->click();
    // The save finishes some time after the click. The code page was empty before, so its having a
    // value marks the end of the save.
    ASSERT_TRUE(waitUntil([&] { return PrinterConfigStore(TestWorld::kv()).caisseStation()->codePage.has_value(); }, "the code page saved"));
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).caisseStation()->codePage, EscPos::CodePage::wpc1252);
    // The card is updated separately from the store, so it gets its own wait. The lookup is tested
    // for null first, as there may be no label for a moment.
    ASSERT_TRUE(waitUntil([&] { return line() && line()->text().contains(QStringLiteral("WPC1252")); }, "the code page shown"));
}

TEST_F(PrintersPageTest, AddingAStationAsksTheRoleThenTheLabelAndHandsThemToTheHost) {
    QWidget window;
    window.resize(800, 600);
    // The outer optional tells whether the host was called at all, the inner one whether a label
    // came with the role.
    std::optional<std::pair<PrinterRole, std::optional<QString>>> handed;
    PrinterStationsSection::Host host;
    // The host must be complete before the section is built with it. The answer is written to a
    // local variable, which outlives the clicks below.
    host.onAssignRequested = [&](PrinterRole r, std::optional<QString> l) { handed = std::make_pair(r, l); };
    auto* section = new PrinterStationsSection(sources(), toasts, host, &window);
    window.show();
    settle();
    section->findChild<QPushButton*>(QStringLiteral("addStation"))->click();
    settle();
    auto* cuisine = window.findChild<QPushButton*>(QStringLiteral("choice1"));
    ASSERT_TRUE(cuisine);
    cuisine->click();
    settle();
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("printerLabelField"));
    ASSERT_TRUE(field);
    // The field starts with the usual label of the role, so a user can go on without typing.
    EXPECT_EQ(field->text(), PrinterRoles::label(PrinterRole::cuisine));
    field->setText(QStringLiteral("  Grill  "));
    QPushButton* cont = nullptr;
    // The button has no object name to search by, so it is found by its translated text.
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr(QStringLiteral("continue"))) cont = b;
    ASSERT_TRUE(cont);
    cont->click();
    ASSERT_TRUE(waitUntil([&] { return handed.has_value(); }, "the handed page"));
    EXPECT_EQ(handed->first, PrinterRole::cuisine);
    // The spaces around Grill are removed before the host gets it. The section passes on role and
    // label, and the host then has to find a printer for them.
    EXPECT_EQ(handed->second, QStringLiteral("Grill"));
}

TEST_F(PrintersPageTest, TheRouteNeedsThePrinterRight) {
    registerPrintingRoutes(sources(), toasts);
    Utilisateur cashier;
    cashier.id = QStringLiteral("u2");
    cashier.role = QStringLiteral("GestionnaireStock");  // a role without the printer right
    cashier.code = QStringLiteral("1234");
    LocalSession::setSessionUser(world.kv(), cashier);
    // The user was changed after the routes were registered, and the refusal is a null page.
    std::unique_ptr<QWidget> refused(RouteTable::build(ModuleRoutes::parametres, {}, nav));
    EXPECT_FALSE(refused);
    Utilisateur admin;
    // No role is set on this user, and the same registered route now gives a page. The access
    // check thus follows whoever is signed in when the page is built.
    admin.id = QStringLiteral("u1");
    LocalSession::setSessionUser(world.kv(), admin);
    std::unique_ptr<QWidget> page(RouteTable::build(ModuleRoutes::parametres, {}, nav));
    EXPECT_TRUE(page);
}

}  // namespace
