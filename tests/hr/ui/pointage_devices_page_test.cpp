// The biometric terminals on screen: the page with its setup steps and tiles, the form of a new
// and of an existing terminal with its push-address card, at desktop and phone widths in both
// languages; the rights that hide the add button and still the tiles.
#include "foundation/query_list_model.h"
#include "hr/pointage_device_form_state.h"
#include "hr/pointage_devices_page_state.h"
#include "hr/ui/pointage_device_form_page.h"
#include "hr/ui/pointage_devices_page.h"
#include "hr/ui/hr_routes.h"
#include "ui/route_table.h"
#include "hr_ui_fixture.h"
#include "session/callable_functions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The back end's callable as the card asks it: a fixed address, or none configured.
class PdpCallables : public CallableFunctions {
public:
    // The coroutine awaits nothing, so the answer is ready as soon as the call returns, and it
    // carries whatever url holds at that moment.
    QCoro::Task<docdb::Map> call(QString name, docdb::Map request) override {
        // Each request is kept as name and device id joined by a colon, such as
        // "biometricDeviceAddress:d1", so one comparison checks the callable, its device and the
        // number of calls.
        asked << name + ":" + request.value("deviceId").toString();
        co_return docdb::Map{{"url", url}};
    }
    // A test may change or clear this between two forms: a form built later gets the new value,
    // while one already answered keeps its own.
    QString url = QStringLiteral("https://pointage.example.com/biometricClock/") + QString(64, 'a');
    QStringList asked;
};

// The tests seed the store first, then build the page, and take an existing terminal for the form
// from the page's own list, so the form receives what was read back and not a copy made by hand.
class PointageDevicesPageTest : public HrUiFixture {
protected:
    // The sources point at a member of the fixture, so pages and forms built from them must be
    // gone before it is. The tests hold them in local unique pointers for that.
    HrUiSources withCallables() {
        HrUiSources s = uiSources();
        s.callables = &callables;
        return s;
    }
    // The two differ where a tile can differ: d1 is active with 148 punches and a last sync, d2 is
    // inactive with none and an error. The space in d1's serial number matters to the push-address
    // test.
    void seedTerminals() {
        set("pointage_devices/d1", docdb::Map{{"nom", "Entrée principale"}, {"serial_number", "ZK 001"}, {"marque", "zkteco"},
                                              {"entreprise_id", "E1"}, {"actif", true}, {"punches_recus", 148},
                                              {"derniere_sync", docdb::Value(QDateTime(QDate(2026, 3, 5), QTime(7, 4)))}});
        set("pointage_devices/d2", docdb::Map{{"nom", "Dépôt"}, {"serial_number", "HK-77"}, {"marque", "hikvision"},
                                              {"entreprise_id", "E1"}, {"actif", false}, {"punches_recus", 0},
                                              {"derniere_erreur", "Utilisateur terminal inconnu : 99"}});
    }
    std::unique_ptr<PointageDevicesPage> page(QSize size) {
        auto p = std::make_unique<PointageDevicesPage>(withCallables(), shop(), nav);
        showAt(*p, size);
        // The list can still be null, so that is checked before its status. Any status but loading
        // ends the wait, so a test that depends on rows has to check their count.
        waitOrFail([&] { return p->state().list() && p->state().list()->status() != QueryListModel::Status::loading; }, "the terminals");
        settlePosted();
        return p;
    }
    // Without an existing terminal this is the form of a new one. The id the form answers with is
    // added to answered.
    std::unique_ptr<PointageDeviceFormPage> form(QSize size, std::optional<PointageDevice> existing) {
        auto f = std::make_unique<PointageDeviceFormPage>(withCallables(), PointageDeviceFormScreen::Args{shop(), existing}, nav,
                                                          [this](QString id) { answered << id; });
        showAt(*f, size);
        // A new terminal has no push-address card, so there is an address to wait for just when an
        // existing one is given.
        if (existing)
            waitOrFail([&] { return f->state().addressStatus() != PointageDeviceFormState::AddressStatus::loading; }, "the address");
        settlePosted();
        return f;
    }
    // Searching by id keeps the tests free of the list's order. An unknown id gives nullopt, which
    // form() would take as a new terminal.
    static std::optional<PointageDevice> terminalOf(PointageDevicesPage& p, const QString& id) {
        for (int row = 0; row < p.state().list()->rowCount(); ++row)
            if (p.state().deviceAt(row) && p.state().deviceAt(row)->id == id) return p.state().deviceAt(row);
        return std::nullopt;
    }
    PdpCallables callables;
    QStringList answered;
};

}  // namespace

// Two languages by two widths make four rounds, with one shot of the page and three of the form in
// each. The tag keeps the shots' names apart.
TEST_F(PointageDevicesPageTest, Renders) {
    seedTerminals();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // The language is set before the widgets are built, so their texts and the expected tr()
        // texts come from the same one.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            // Stopping here keeps a failed load from reaching terminalOf, whose nullopt would open
            // a blank form in place of the edit form.
            ASSERT_EQ(p->state().list()->rowCount(), 2);
            shoot(*p, "pointage_devices_" + tag,
                  {{tr("biometric_devices"), tr("biometric_setup_title"), "Entrée principale", "Dépôt"},
                   {"biometricSetup", "biometricDevicesList", "biometricDeviceAdd"}, {}});
            EXPECT_TRUE(p->findChild<QWidget*>("biometricDeviceAdd")->isVisible()) << "the add button is shown";
            auto blank = form(size, std::nullopt);
            shoot(*blank, "pointage_device_form_new_" + tag,
                  {{tr("add_biometric_device"), tr("device_info"), tr("network_optional"), tr("device_name_required")},
                   {"nom", "serial_number", "marque", "port"}, {}});
            // The card is absent here, not hidden: its address is asked for by terminal id.
            EXPECT_EQ(blank->findChild<QWidget*>("biometricWebhookCard"), nullptr);
            auto edit = form(size, terminalOf(*p, "d1"));
            shoot(*edit, "pointage_device_form_edit_" + tag,
                  {{tr("edit_biometric_device"), tr("device_status"), tr("biometric_webhook_url"), tr("copy_server_url")},
                   {"biometricWebhookCard", "biometricWebhookAddress", "actif"}, {}});
            // Down to the push-address card, as a person scrolls to copy it.
            auto* scroll = edit->findChild<QScrollArea*>("pointageDeviceFormScroll");
            ASSERT_NE(scroll, nullptr);
            scroll->ensureWidgetVisible(edit->findChild<QWidget*>("biometricWebhookCard"));
            shoot(*edit, "pointage_device_form_address_" + tag,
                  {{tr("biometric_webhook_url"), tr("biometric_webhook_hint"), tr("copy_server_url")}, {"biometricWebhookCopy"}, {}});
        }
    }
}

TEST_F(PointageDevicesPageTest, TheCardShowsThePushAddressAndCopiesTheServerAddressOnly) {
    seedTerminals();
    auto p = page(renders::desktop);
    auto f = form(renders::desktop, terminalOf(*p, "d1"));
    // One call in total: the page asks for no address, and the form asks once, for its own
    // terminal.
    EXPECT_EQ(callables.asked, QStringList{"biometricDeviceAddress:d1"});
    auto* shown = f->findChild<QLineEdit*>("biometricWebhookAddress");
    ASSERT_NE(shown, nullptr);
    // The shown address is the callable's url, a fixed path and the serial number, while the copy
    // below holds the url alone.
    EXPECT_EQ(shown->text(), callables.url + "/iclock/cdata?SN=ZK 001") << "the serial number as stored, its space kept";
    f->copyServerAddress();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), callables.url);

    // An empty url in the answer is what the form reads as a server that is not configured.
    callables.url.clear();
    auto none = form(renders::phone, terminalOf(*p, "d1"));
    EXPECT_EQ(none->findChild<QLabel*>("biometricWebhookNotice")->text(), tr("biometric_server_not_configured"));
    // The field and the button exist but are hidden, so they are looked up and asked for their
    // visibility, unlike the card of a new form.
    EXPECT_FALSE(none->findChild<QLineEdit*>("biometricWebhookAddress")->isVisible());
    EXPECT_FALSE(none->findChild<QPushButton*>("biometricWebhookCopy")->isVisible());
    shoot(*none, "pointage_device_form_unconfigured", {{tr("biometric_server_not_configured")}, {}, {}});
}

TEST_F(PointageDevicesPageTest, WithoutTheRightTheListShowsNoAddButtonAndTilesDoNotReact) {
    seedTerminals();
    grantOnly({UserAction::consulterLesEmployes});
    auto p = page(renders::desktop);
    EXPECT_EQ(p->state().list()->rowCount(), 2);
    EXPECT_EQ(p->findChild<QWidget*>("biometricDeviceAdd"), nullptr);
    // Calling the page directly goes past the missing button: once for the tile in row 0, once for
    // a new terminal. Both must stop at the right itself.
    p->openForm(0);
    p->openForm();
    settlePosted();
    EXPECT_TRUE(nav.opened.isEmpty());
    shoot(*p, "pointage_devices_reader", {{"Entrée principale"}, {"biometricDevicesList"}, {}});

    // The page is the one built without the right, so this shows that the right is read at each
    // call and not kept from construction.
    rights.all = true;
    p->openForm(0);
    settlePosted();
    // Exactly one entry also proves that the two refused calls left nothing behind to open later.
    EXPECT_EQ(nav.opened, QStringList{PointageDeviceFormScreen::name});
}

TEST_F(PointageDevicesPageTest, TheTerminalsPageIsBuiltForTheCompanysUsersOnly) {
    // The route table is static and outlives a test, so it is cleared before registering and again
    // at the end.
    RouteTable::clear();
    registerHrRoutes(uiSources());
    ASSERT_TRUE(RoutePages<PointageDevicesPageArgs>::factory());
    {
        // The factory returns a bare pointer that the caller owns. The inner block destroys the
        // page before the rights change.
        std::unique_ptr<QWidget> page(RoutePages<PointageDevicesPageArgs>::factory()(PointageDevicesPageArgs{shop()}, nav));
        EXPECT_TRUE(page);
    }
    grantOnly({UserAction::consulterConges});
    // The refusal is the factory's null result. The other tests construct the page directly and do
    // not pass through it.
    EXPECT_EQ(RoutePages<PointageDevicesPageArgs>::factory()(PointageDevicesPageArgs{shop()}, nav), nullptr);
    RouteTable::clear();
}
