/*
 * Tests the device settings page, which holds a printers tab and a scanners tab, and the route
 * that opens it. Scans are played as key presses on a clock the test moves itself, and printers
 * come from the fake transport of the fixture. Pages share the same key-value store, so what one
 * page saves is what a later page starts with. The render test goes through both tabs in each
 * language and size, checking for expected texts and widgets before it saves a picture.
 */
#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "printing/printer_config_store.h"
#include "printing/ui/barcode_scanners_tab.h"
#include "printing/ui/connection_mode_selector.h"
#include "printing/ui/parametre_page.h"
#include "printing/ui/printing_routes.h"
#include "printing/ui/printers_ui_fixture.h"
#include "render_check.h"
#include "session/local_session.h"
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

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Satisfies the page's need for a navigator and ignores every request, since these tests don't
// look at navigation.
struct QuietNav : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// Adds a keyboard scanner filter to the printers fixture. The filter runs on the world's clock, so
// the speed of typing is set by the test and not by the machine.
class DeviceSettings : public PrintersUiTest {
protected:
    // A scanner typing a code: fast keys, then Enter.
    void typeCode(QWidget* page, const QString& code) {
        // Keys land on the focused widget, else on the window, as a scanner's do.
        QWidget* into = QApplication::focusWidget() ? QApplication::focusWidget() : page->window();
        // Each key moves the clock by 10 ms, so a 13-digit code takes 130 ms on it, however slow
        // the test runs. Enter then ends the code.
        for (const QChar c : code) {
            QTest::keyClick(into, c.toLatin1());
            world.clock.advance(10);
        }
        QTest::keyClick(into, Qt::Key_Return);
        settle();
    }

    QuietNav nav;
    BarcodeWedgeFilter wedge{world.clock};
};

TEST_F(DeviceSettings, AWedgeScanShowsAtOnceOnlyWhileTheKeyboardScannerIsOnAndStaysAfterARestart) {
    {
        // This page lives only inside the block. The second page below is made after it is
        // destroyed, so it can know the code only from what was stored.
        ParametrePage page(nav, sources(), toasts, {}, &wedge, ParametrePage::scanners);
        page.resize(1280, 800);
        page.show();
        QApplication::setActiveWindow(&page);
        settle();
        BarcodeScannersTab* tab = page.scannersTab();
        EXPECT_TRUE(tab->listening());
        typeCode(tab, "6111234567890");
        EXPECT_EQ(tab->codeLabel()->text(), "6111234567890");
        EXPECT_EQ(tab->clicks(), 1) << "sound on: one click";
        ASSERT_TRUE(tab->clearButton());

        tab->switchNamed("hidSwitch")->click();
        settle();
        EXPECT_FALSE(tab->listening()) << "off: no listener";
        EXPECT_EQ(tab->state().helpKey(), "test_scanner_camera_help");
        // Hidden labels are left out, and comparing the whole list proves that one help text is
        // showing and no other.
        QStringList helps;
        for (QLabel* l : tab->findChildren<QLabel*>("scannerHelp"))
            if (l->isVisible()) helps << l->text();
        EXPECT_EQ(helps, QStringList{AppTranslations::tr("test_scanner_camera_help")});
        // With the switch off, this code must be ignored and the earlier one kept.
        typeCode(tab, "999");
        EXPECT_EQ(tab->state().lastCode(), QString("6111234567890"));
        tab->switchNamed("hidSwitch")->click();
        settle();
        EXPECT_TRUE(tab->listening());
        EXPECT_FALSE(tab->switchNamed("vibrationSwitch")->isEnabled()) << "no haptic device here";
    }
    // The page is neither shown nor settled here, so the code must already be on the label when
    // the constructor returns.
    ParametrePage again(nav, sources(), toasts, {}, &wedge, ParametrePage::scanners);
    EXPECT_EQ(again.scannersTab()->codeLabel()->text(), "6111234567890") << "remembered after a restart";
    again.scannersTab()->clearButton()->click();
    settle();
    EXPECT_EQ(again.scannersTab()->state().lastCode(), std::nullopt);
}

TEST_F(DeviceSettings, RendersBothTabsInBothLanguagesAndWidths) {
    // The first device has the address of the station saved below, so the page has one connected
    // printer and one other to list.
    fake->found.insert(int(ConnectionType::USB), {{QStringLiteral("0416:5011"), QStringLiteral("POS-80 USB"), ConnectionType::USB, {}, {}},
                                                  {QStringLiteral("0fe6:811e"), QStringLiteral("XP-58 Thermal Receipt"), ConnectionType::USB, {}, {}}});
    PrinterStation till{QStringLiteral("caisse_usb"), PrinterRole::caisse};
    till.name = QStringLiteral("POS-80 USB");
    till.address = QStringLiteral("0416:5011");
    till.paperSize = QStringLiteral("80");
    till.connectionType = ConnectionType::USB;
    // Station and last code are stored before any page is made, because the pages are expected to
    // start with them.
    PrinterConfigStore(TestWorld::kv()).saveStation(till);
    BarcodeScannerSettings s;
    s.lastScannedCode = QStringLiteral("6111234567890");
    s.save(TestWorld::kv());
    int card = 0;
    // A factory and not a ready widget, as every page needs a card of its own. The counter records
    // how often it is called.
    const PrintersPageCard extra = [&card]() -> QWidget* {
        ++card;
        auto* w = new QLabel(QStringLiteral("Carte"));
        w->setObjectName(QStringLiteral("extraCard"));
        return w;
    };
    // The lists at the page's end are what the pictures are for.
    const auto shot = [](ParametrePage& page, const QString& what, const QString& locale, int width) {
        // The bar belongs to the printers tab even when the scanners tab is pictured. The grab
        // takes the whole page with whichever tab is in front.
        QScrollBar* bar = page.printersTab()->scroller()->verticalScrollBar();
        bar->setValue(bar->maximum());
        page.grab().save(QStringLiteral("%1/device_settings_%2_%3_%4.png").arg(renders::renderDir("printing"), what, locale).arg(width));
    };
    for (const QString& locale : AppTranslations::locales()) {
        // The loop does not put the locale back, as the fixture does that when the world ends.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(locale).arg(size.width()).toStdString());
            ParametrePage page(nav, sources(), toasts, {extra}, &wedge);
            page.resize(size);
            page.show();
            settle();
            EXPECT_EQ(page.tabs()->currentIndex(), 0) << "the printers tab first";
            // The subtitle needs a page at least 600 wide, so a narrow phone page hides it.
            EXPECT_EQ(page.findChild<QWidget*>("devicesSubtitle")->isVisible(), size.width() >= 600);
            PrintersPage* printers = page.printersTab();
            printers->modeSelector()->half(ConnectionType::USB)->click();
            settle();
            int rows = 0;
            // Rows from an earlier list may still exist as hidden children, so visible ones alone
            // are counted.
            for (QWidget* r : printers->findChildren<QWidget*>("deviceRow")) rows += r->isVisible() ? 1 : 0;
            ASSERT_EQ(rows, 2);
            // The first list holds texts and the second object names to look for. An empty result
            // means there was nothing to report.
            EXPECT_EQ(renders::findingsIn(printers, {{"POS-80 USB", "XP-58 Thermal Receipt", AppTranslations::tr("connected_printer"), printers->state().readPaperSize()},
                                                     {"extraCard", "connectedCard", "disconnectPrinter", "connectionModes", "deviceRow"}}),
                      "");
            shot(page, QStringLiteral("printers"), locale, size.width());

            // No serial printer around: once the search is over, the empty list offers a new one.
            printers->modeSelector()->half(ConnectionType::SERIAL)->click();
            // Moves the clock by the time the search indicator stays up, so the empty list can
            // appear without a real wait.
            world.clock.advance(PrintersPageState::scanIndicatorMs);
            settle();
            EXPECT_EQ(renders::findingsIn(printers, {{AppTranslations::tr("no_devices_found")}, {"noDevices", "rescan"}}), "");
            shot(page, QStringLiteral("printers_empty"), locale, size.width());

            page.showTab(ParametrePage::scanners);
            settle();
            EXPECT_EQ(renders::findingsIn(page.scannersTab(), {{"6111234567890", AppTranslations::tr("test_scanner_section")},
                                                              {"scannerHero", "scannerTest", "lastCodeBox", "openCameraTest"}}),
                      "");
            shot(page, QStringLiteral("scanners"), locale, size.width());
        }
    }
    // Two languages times two sizes make four pages, with one card each.
    EXPECT_EQ(card, 4) << "the cards are made for each page";
}

TEST_F(DeviceSettings, TheRouteOpensTheDeviceSettingsAndNeedsThePrinterRight) {
    registerDeviceSettingsRoute(sources(), toasts, {}, &wedge);
    // The fixture's user may open the page, so the route returns a widget, which the test then
    // owns.
    std::unique_ptr<QWidget> page(RouteTable::build(ModuleRoutes::parametres, {{"tab", "printers"}}, nav));
    ASSERT_TRUE(qobject_cast<ParametrePage*>(page.get()));
    Utilisateur cashier;
    cashier.id = QStringLiteral("u2");
    cashier.role = QStringLiteral("GestionnaireStock");
    cashier.code = QStringLiteral("1234");
    // Replaces the signed-in user after the route was registered. The next build must give null,
    // which shows that the right is checked on every opening and not at registration.
    LocalSession::setSessionUser(world.kv(), cashier);
    EXPECT_FALSE(std::unique_ptr<QWidget>(RouteTable::build(ModuleRoutes::parametres, {}, nav)));
}

}  // namespace
