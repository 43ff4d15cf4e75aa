// The kitchen display's card: its switches after the write, the shop it needs, the companion's
// failure notice, and its renders.
#include "restaurant/kitchen_world.h"

#include "foundation/app_translations.h"
#include "restaurant/ui/kitchen_display_settings_section.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace restaurant_fixture;

namespace {

// These tests put the kitchen display's settings card on its own, for a user with a shop, and
// follow a switch from the click to the stored settings and back to the widget. The settings file
// has to be written before card() builds the section, and events are settled before a switch is
// read. The companion launcher is given nowhere to find a program, so pressing its button ends in
// a toast.
class KitchenCard : public KitchenTest {
protected:
    void SetUp() override {
        testui::installTheme();
        world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
        Utilisateur u = userOf("U1", "Gerant", QString());
        // The card shows its switches only for a user with a shop; the test without one signs in
        // the same user and leaves this out.
        u.boutique = Map{{"id", "B1"}, {"nom", "Chez Vuz"}, {"type_activite", "Restauration"}};
        session.setUser(u);
    }
    ToastCenter toasts{world.clock};
    // No companion anywhere it may be started from.
    std::unique_ptr<KitchenDisplaySettingsSection> card(int width = 600) {
        auto c = std::make_unique<KitchenDisplaySettingsSection>(kitchen, storage,
                                                                 ExternalDisplayLauncher(QString(), {world.folder() + "/none"}), toasts);
        // heightForWidth is negative for a widget whose height does not depend on its width, and
        // the size hint is used then. Otherwise the narrow render gets the extra height its
        // wrapped texts need.
        c->resize(width, c->heightForWidth(width) > 0 ? c->heightForWidth(width) : c->sizeHint().height());
        c->show();
        settle();
        return c;
    }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // The raw text, so a comparison covers the order of the keys and the version as well as the
    // values.
    QString file() const { return storage.read("kitchen_display_settings").text; }
};

}  // namespace

TEST_F(KitchenCard, ASwitchIsWrittenWholeThenShownAndAFailedWriteLeavesItWhereItWas) {
    // Only one setting is stored, so the others start from their defaults, and both switches start
    // on.
    storage.writeSync("kitchen_display_settings", Value(R"({"autoOpenOnStartup": true})"));
    auto c = card();
    // Both are null when there is no shop, so this guards the calls below.
    ASSERT_TRUE(c->soundSwitch() && c->stationsSwitch());
    EXPECT_TRUE(c->soundSwitch()->isChecked());
    c->stationsSwitch()->click();
    settle();
    EXPECT_FALSE(c->stationsSwitch()->isChecked());
    // One switch was clicked, yet all the settings are written, including those the stored file
    // lacked.
    EXPECT_EQ(file(), R"({"soundOnNewTicket":true,"autoOpenOnStartup":true,"useNativeSecondWindow":true,"showStationLabels":false,"schema_version":1})");

    // The folder's place taken by a file: the write fails, the switch stays on.
    QDir(world.sharedFolder()).removeRecursively();
    // The folder has to go first, as a file cannot be created under a name that a folder holds.
    // Opening it for writing creates it.
    QFile blocker(world.sharedFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    c->soundSwitch()->click();
    settle();
    // A click by itself would uncheck the box, so finding it checked means the failed write left
    // or put it back on.
    EXPECT_TRUE(c->soundSwitch()->isChecked());
    EXPECT_TRUE(c->state().settings().soundOnNewTicket());
}

TEST_F(KitchenCard, WithoutASignedInShopItOnlySaysSo) {
    session.setUser(userOf("U1", "Gerant", QString()));
    auto c = card();
    EXPECT_FALSE(c->soundSwitch());
    QStringList texts;
    for (QLabel* l : c->findChildren<QLabel*>()) texts << l->text();
    // Comparing the whole list shows that the message is the only label, with no title or help
    // text beside it.
    EXPECT_EQ(texts, QStringList{tr("kitchen_display_no_boutique")});
    EXPECT_TRUE(c->findChildren<QPushButton*>().isEmpty());
}

TEST_F(KitchenCard, ACompanionThatCannotBeOpenedGivesTheNotice) {
    auto c = card();
    c->findChild<QPushButton*>("kitchenOpenCompanion")->click();
    // The failure may be reported after the click returns, so the notice is waited for before the
    // toasts are counted.
    ASSERT_TRUE(waitUntil([&] { return !toasts.visible().isEmpty(); }, "the notice"));
    ASSERT_EQ(toasts.visible().size(), 1);
    EXPECT_EQ(toasts.visible().front().title, tr("kitchen_display_menu"));
    EXPECT_EQ(toasts.visible().front().message, tr("kitchen_display_external_app_failed"));
}

TEST_F(KitchenCard, Renders) {
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        // A wide and a narrow card; every text and control listed below must hold at both widths.
        for (const int width : {860, 358}) {
            const QString tag = locale + "_" + QString::number(width);
            auto c = card(width);
            EXPECT_TRUE(c->grab().save(renders::renderDir("restaurant") + "/kitchen_settings_card_" + tag + ".png"));
            EXPECT_EQ(renders::findingsIn(c.get(), {{tr("kitchen_display_settings_title"), tr("kitchen_display_sound"),
                                                    tr("kitchen_display_sound_help"), tr("kitchen_display_show_stations"),
                                                    tr("kitchen_display_hint"), tr("kitchen_display_open_external_app")},
                                                   {"kitchenSoundSwitch", "kitchenStationsSwitch", "kitchenOpenCompanion"},
                                                   {}}),
                      "")
                << tag.toStdString();
        }
    }
}
