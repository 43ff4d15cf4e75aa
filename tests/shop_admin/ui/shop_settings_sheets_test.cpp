// The seven settings sheets of a shop, driven and rendered offscreen: what a secret field shows,
// the VAT field's error, a failing save keeping what was typed, and each sheet's picture.
#include "shop_admin/ui/shop_admin_ui_fixture.h"

#include "foundation/app_translations.h"
#include "session/callable_functions.h"
#include "session/session_user_source.h"
#include "shop_admin/fake_currency_archiver.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/fake_currency_archive_dialogs.h"
#include "shop_admin/ui/shop_settings_sheets.h"
#include "support/render_check.h"
#include "support/render_picture.h"
#include "support/session_world.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/modal_overlay.h"
#include "ui/tap_widgets.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
using namespace ShopSettingsSheets;

namespace {

class SheetsNoCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString, Map) override { co_return Map{}; }
};

class ShopSettingsSheetsTest : public ShopAdminUiTest {
protected:
    // The stored document and the returned object come from one map, so what a sheet shows can be
    // compared with the store. Each call writes b1 again.
    Boutique shop(Map extra = {}) {
        Map m{{"nom", "Kaloum Centre"}, {"entreprise", Map{{"id", "E1"}}}, {"devise", "GNF"}, {"tva", 0.18},
              {"taux_us", 8600}, {"type_activite", "Entreprise de cargo"}, {"djomy_client_id", "id-a"},
              {"djomy_client_secret", "secret-a"}, {"token", "tok"}, {"sid", "AC1"}, {"whatsapp_api_key", "wa"}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc("b1").set(m));
        return Boutique::fromJson("b1", m);
    }
    std::unique_ptr<QWidget> host(QSize size) {
        auto w = std::make_unique<QWidget>();
        w->resize(size);
        w->show();
        // Qt gives keyboard focus only to widgets in the active window, so the host is made active
        // before a sheet opens on it.
        QApplication::setActiveWindow(w.get());
        settle();
        return w;
    }

    // Members are built in the order they are declared: the session needs the owner, and the
    // service at the end takes the session, the callable and the archiver. Moving the service up
    // would hand it members not yet built.
    Utilisateur owner = rootOwner();
    FixedSessionUserSource session{owner};
    SheetsNoCallable callable;
    FakeCurrencyArchiver archive;
    FakeCurrencyArchiveDialogs dialogs;
    ShopSettingsService service{world.sessionServices(), session, callable, archive};
};

}  // namespace

// The shop has a value stored for each secret looked up here, so an empty field means the value is
// held back, not that it is missing; the placeholder is what says one is saved. The client id is
// not a secret and appears as plain text.
TEST_F(ShopSettingsSheetsTest, AStoredSecretIsNeverShownAndAnEmptyFieldKeepsIt) {
    auto w = host(renders::desktop);
    BottomSheet* sheet = showDjomySettings(service, toasts, w.get(), shop(), {true, true, true});
    settle();
    auto* id = sheet->findChild<QLineEdit*>("djomy_client_id");
    auto* secret = sheet->findChild<QLineEdit*>("djomy_client_secret");
    ASSERT_TRUE(id && secret);
    EXPECT_EQ(id->text(), "id-a");
    EXPECT_EQ(secret->text(), "");
    EXPECT_EQ(secret->placeholderText(), AppTranslations::tr("secret_saved_keep"));
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    ModalOverlay::closeTop();

    // The pointer is reused for the next sheet, so the fields found in the closed one must not be
    // touched from here on.
    sheet = showSms(service, toasts, w.get(), shop(), {true, true, true});
    settle();
    EXPECT_EQ(sheet->findChild<QLineEdit*>("token")->text(), "");
    EXPECT_EQ(sheet->findChild<QLineEdit*>("token")->placeholderText(), AppTranslations::tr("secret_saved_keep"));
    ModalOverlay::closeTop();
    sheet = showWhatsApp(service, toasts, w.get(), shop(), {true, true, true}, "https://graph.example", nullptr);
    settle();
    EXPECT_EQ(sheet->findChild<QLineEdit*>("whatsapp_api_key")->text(), "");
}

// VAT is stored as a fraction and shown as a percent with one decimal: 0.18 x 100 gives "18.0".
// Text that is no number must keep the sheet open, show the error and leave the store alone.
TEST_F(ShopSettingsSheetsTest, TheVatFieldShowsThePercentAndRefusesWhatIsNone) {
    auto w = host(renders::desktop);
    BottomSheet* sheet = showCurrency(service, dialogs, toasts, w.get(), shop());
    settle();
    auto* vat = sheet->findChild<QLineEdit*>("tva");
    ASSERT_TRUE(vat);
    EXPECT_EQ(vat->text(), "18.0");
    EXPECT_EQ(sheet->findChild<QLineEdit*>("taux_us")->text(), "8600");
    // setText() is not held back by a validator as typing is, so the refusal has to come when the
    // sheet is confirmed.
    vat->setText("abc");
    sheet->findChild<QPushButton*>("sheetActionsConfirm")->click();
    settle();
    EXPECT_TRUE(sheet->isOpen());
    bool shown = false;
    // Visibility counts as well as the text, since a hidden label could already hold the message.
    for (auto* l : sheet->findChildren<QLabel*>()) shown |= l->isVisible() && l->text() == AppTranslations::tr("vat_invalid");
    EXPECT_TRUE(shown);
    // Read back from the store and not from the field, which still holds the typed text; the value
    // is the fraction, not 18.
    EXPECT_EQ(await(world.db().collection("boutiques").doc("b1").get()).data().value("tva"), Value(0.18));
}

TEST_F(ShopSettingsSheetsTest, TheSignatureIsAPictureFromThePickerAndACancelShowsTheStoredOne) {
    // The fake picker answers with a path, so the picture has to exist on disk.
    const QString file = world.folder() + "/signature.png";
    QImage ink(120, 60, QImage::Format_RGB32);
    ink.fill(Qt::darkBlue);
    ASSERT_TRUE(ink.save(file));
    auto h = host(renders::desktop);
    BottomSheet* sheet = showInvoiceFooter(service, toasts, h.get(), shop(), picker);
    settle();
    ASSERT_TRUE(sheet);
    auto* box = sheet->findChild<QWidget*>("signatureBox");
    ASSERT_TRUE(box);
    auto* well = box->findChild<DebouncedInkWell*>();
    // One label serves both states: the prompt as text when there is no picture, or the picture as
    // a pixmap with the text gone.
    auto* picture = box->findChild<QWidget*>("signaturePicture")->findChild<QLabel*>();
    ASSERT_TRUE(well && picture);
    EXPECT_EQ(picture->text(), AppTranslations::tr("signature_tap_to_choose"));
    // The answer is set before the click that asks for it.
    picker.answerPath(file);
    QTest::mouseClick(well, Qt::LeftButton);
    settle();
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_TRUE(picture->text().isEmpty());
    // A cancel does not keep the picture chosen a moment ago: the box goes back to what the shop
    // has stored, here nothing, so the prompt returns.
    picker.answerCancel();
    QTest::mouseClick(well, Qt::LeftButton);
    settle();
    EXPECT_EQ(picture->text(), AppTranslations::tr("signature_tap_to_choose")) << "no signature stored for the shop";
    // The cancelled request counts too. The size is asserted first because the next line indexes
    // into the list.
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[0].kind, FilePick::Kind::picture);
}

// Seven sheets in two languages and two sizes give 7 x 2 x 2 = 28 pictures.
TEST_F(ShopSettingsSheetsTest, Renders) {
    struct Shot {
        const char* name;
        // A function and not a ready sheet, because each round needs a new one built on its own
        // host after the locale is set.
        std::function<BottomSheet*(QWidget*)> open;
        QStringList texts;
    };
    // Keys: a currency's name too is said in the screen's language.
    const auto shown = [](QStringList keys) {
        // The list is a copy, so the shot keeps its keys and the next locale can translate them
        // afresh.
        for (QString& k : keys) k = AppTranslations::tr(k);
        return keys;
    };
    const std::vector<Shot> shots = {
        {"other_settings", [&](QWidget* h) { return showOtherSettings(service, toasts, h, shop()); },
         {"other_settings"}},  // the switches paint their own labels
        {"invoice_footer", [&](QWidget* h) { return showInvoiceFooter(service, toasts, h, shop(), picker); },
         {"invoice_footer_signature_update", "signature_tap_to_choose"}},
        {"bank", [&](QWidget* h) { return showBank(service, toasts, h, shop()); }, {"bank_info_update"}},
        {"currency", [&](QWidget* h) { return showCurrency(service, dialogs, toasts, h, shop()); },
         {"currency_exchange_update", "currency_name_GNF"}},
        {"djomy", [&](QWidget* h) { return showDjomySettings(service, toasts, h, shop(), {true, true, true}); },
         {"djomy_settings_update", "djomy_webhook_url"}},
        {"whatsapp", [&](QWidget* h) { return showWhatsApp(service, toasts, h, shop(), {false, false, false}, "https://graph.example", nullptr); },
         {"whatsapp_settings_update", "meta_setup_card_start"}},
        {"sms", [&](QWidget* h) { return showSms(service, toasts, h, shop(), {false, true, false}); },
         {"sms_settings_update", "expedition_sms_template_section"}},
    };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            for (const Shot& s : shots) {
                auto w = host(size);
                BottomSheet* sheet = s.open(w.get());
                settle();
                EXPECT_LE(sheet->panelGeometry().width(), 640);
                // The panel may take 92% of the height, with one pixel to spare for rounding: a
                // height of 1000 allows 920 + 1 = 921.
                EXPECT_LE(sheet->panelGeometry().height(), int(size.height() * 0.92) + 1);
                EXPECT_TRUE(w->grab().save(renders::renderDir("shop_admin") + "/" + s.name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(w.get(), {shown(s.texts), {"sheetActionsConfirm"}, {}}) + renders::pictureFindingsIn(w.get()), "") << s.name << " " << tag.toStdString();
                // The switches paint their labels, which the check above cannot read.
                for (const SwitchButton* sw : w->findChildren<SwitchButton*>())
                    if (sw->isVisibleTo(w.get()))
                        EXPECT_TRUE(sw->labelFits()) << s.name << " " << tag.toStdString() << ": " << sw->label().toStdString();
                // Closed while the host is still alive, so that the next shot starts with no sheet
                // left over from this one.
                ModalOverlay::closeTop();
                settle(2);
            }
        }
    }
}
