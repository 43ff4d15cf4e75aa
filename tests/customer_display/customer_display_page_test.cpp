/*
 * Renders the customer display page and the screen picker, and checks what they show. The page
 * follows a CustomerDisplayLive: present puts a snapshot in, and the tests then read the page's
 * view, its fade state and sampled pixels of a grabbed image. The picker is a task that waits on a
 * modal dialog, so a test starts it, finds the dialog on the overlay, acts on it and only then
 * waits for the answer. The locale belongs to the whole process, which is why the page's fixture
 * saves it and puts it back.
 */
#include "customer_display/ui/customer_display_page.h"

#include "catalogue/produit_image_loader.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_picker_model.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "customer_display/ui/customer_display_picker_dialog.h"
#include "foundation/app_translations.h"
#include "render_check.h"
#include "support/test_world.h"
#include "support/ui_theme_once.h"
#include "customer_display/ui/customer_display_palette.h"
#include "ui/theme.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Prices fall by 1500 a line from 12500 to 5000. With the quantities 1, 2, 3, 1, 4 and 1 the lines
// come to 102000, and the discount of 5000 leaves a total of 97000.
CustomerDisplaySnapshot sixLines(const QString& locale) {
    CustomerDisplaySnapshot s;
    s.mode = CustomerDisplayModes::cart;
    s.boutiqueNom = "Boutique Awa";
    s.devise = "GNF";
    s.locale = locale;
    const QList<std::pair<QString, qint64>> products{{"Riz parfumé 25 kg", 1}, {"Huile de palme 5 L", 2}, {"Sucre en morceaux", 3},
                                                     {"Lait concentré sucré", 1}, {"Savon de Marseille", 4}, {"Café moulu", 1}};
    qint64 price = 12500;
    for (const auto& [nom, q] : products) {
        // Only the coffee line has a note, so one render shows lines with and without it.
        s.items << CustomerDisplayLine{nom, q, price, q * price, nom.startsWith("Café") ? std::optional<QString>("bien serré") : std::nullopt};
        s.total += q * price;
        price -= 1500;
    }
    s.remise = 5000;
    s.total -= s.remise;
    return s;
}

class DisplayPage : public ::testing::Test {
protected:
    // The locale is read before the test presents anything, so TearDown restores the one that was
    // in force and later tests do not inherit a change.
    void SetUp() override {
        testui::installTheme();
        before_ = AppTranslations::locale();
    }
    void TearDown() override { AppTranslations::setLocale(before_); }
    TestWorld world;
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    CustomerDisplayLive live{storage, world.clock};
    ProduitImageLoader images{world.http(), QString()};
    QString before_;

    // Every text the page draws is a text, never a key.
    static void noRawKey(const CustomerDisplayView& v) {
        QStringList texts{v.brandName, v.welcome, v.emptyCart, v.heading, v.totalLabel, v.thankYou, v.seeYou, v.credit,
                          v.itemCount.value_or(""), v.discountLabel.value_or(""), v.paidLabel.value_or(""), v.orderRef.value_or("")};
        for (const QString& t : texts) EXPECT_FALSE(t.startsWith("customer_display_")) << t.toStdString();
    }
    // Looks at every second pixel in both directions and wants the exact colour, so it suits solid
    // areas, not thin strokes or blended edges. The area must lie inside the image.
    static bool hasColour(const QImage& img, const QRect& area, const QColor& c) {
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                if (QColor(img.pixel(x, y)) == c) return true;
        return false;
    }
};

// The order of the snapshots matters, because a fade depends on the view before: idle to cart
// fades, cart to cart does not.
TEST_F(DisplayPage, RendersIdleCartAndThankYouInBothLanguagesAndSizes) {
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        for (const QSize size : {renders::desktop, renders::phone}) {
            CustomerDisplayPage page(live, images);
            page.resize(size);
            const QString tag = QStringLiteral("%1_%2").arg(locale).arg(size.width());

            CustomerDisplaySnapshot idle = CustomerDisplaySnapshot::idle(world.clock.nowMs());
            idle.boutiqueNom = "Boutique Awa";
            idle.locale = locale;
            live.present(idle);
            QImage img = page.grab().toImage();
            EXPECT_EQ(page.view().kind, CustomerDisplayView::Kind::idle);
            noRawKey(page.view());
            // The strip starts 60 rows above the lower edge and is 59 high, so for a height H it
            // covers the rows H - 60 to H - 2.
            EXPECT_FALSE(hasColour(img, QRect(0, size.height() - 60, size.width(), 59), CustomerDisplayPalette::green)) << "no band when idle";
            img.save(renders::renderDir("customer_display") + "/idle_" + tag + ".png");

            live.present(sixLines(locale));
            EXPECT_TRUE(page.fading()) << "another view fades in";
            // An image taken during the fade could hold blended colours that the exact comparison
            // would miss, so the wait runs 60 ms past its end.
            QTest::qWait(CustomerDisplayPage::kFadeMs + 60);
            EXPECT_FALSE(page.fading());
            img = page.grab().toImage();
            const CustomerDisplayView cart = page.view();
            noRawKey(cart);
            // The count adds up the quantities, 1 + 2 + 3 + 1 + 4 + 1 = 12, and not the six lines.
            // The test never sets the locale itself; the language comes from the snapshot.
            EXPECT_EQ(cart.itemCount.value_or(""), locale == "en_US" ? "12 items" : "12 articles");
            EXPECT_TRUE(cart.discount.has_value());
            EXPECT_TRUE(hasColour(img, QRect(0, size.height() - 30, size.width(), 29), CustomerDisplayPalette::green)) << "the total band";
            img.save(renders::renderDir("customer_display") + "/cart_" + tag + ".png");

            // Five lines instead of six under the same mode: the content changes but the kind of
            // view does not.
            CustomerDisplaySnapshot more = sixLines(locale);
            more.items.removeLast();
            live.present(more);
            EXPECT_FALSE(page.fading()) << "a change within the cart is drawn at once";

            CustomerDisplaySnapshot thanks = sixLines(locale);
            thanks.mode = CustomerDisplayModes::thankYou;
            thanks.montantTotal = 120000;
            thanks.numeroCommande = "C-0042";
            live.present(thanks);
            QTest::qWait(CustomerDisplayPage::kFadeMs + 60);
            img = page.grab().toImage();
            noRawKey(page.view());
            EXPECT_TRUE(hasColour(img, QRect(0, 0, size.width(), size.height() / 2 + 100), CustomerDisplayPalette::green)) << "the check mark";
            img.save(renders::renderDir("customer_display") + "/thank_you_" + tag + ".png");
            EXPECT_EQ(page.view().compact, size.width() < 720);
        }
    }
}

TEST_F(DisplayPage, ADataLogoIsDrawnAndBrokenPictureDataLeavesTheCircleEmpty) {
    CustomerDisplayPage page(live, images);
    page.resize(renders::desktop);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        // The inner block ends the buffer's life before the bytes are turned into base64 below.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        red.save(&b, "PNG");
    }
    CustomerDisplaySnapshot s = CustomerDisplaySnapshot::idle(0);
    s.boutiqueLogo = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
    live.present(s);
    EXPECT_FALSE(page.logo().isNull());
    EXPECT_TRUE(hasColour(page.grab().toImage(), QRect(0, 0, 120, 90), Qt::red));
    // Presented on the same page, so the red logo drawn before has to be cleared and not kept when
    // the new data cannot be read.
    s.boutiqueLogo = "QUJD";  // three bytes that are no picture
    live.present(s);
    EXPECT_TRUE(page.logo().isNull());
}

// One primary screen with a name and one other screen without, so the titles and subtitles take
// both forms.
CustomerDisplayTargets twoScreens() {
    return {CustomerDisplayTarget{"eDP-1", 1, true, QString("Built-in"), 1280, 800},
            CustomerDisplayTarget{"HDMI-2", 2, false, std::nullopt, 2560, 1440}};
}

TEST(CustomerDisplayPicker, TheSecondScreenIsPreselectedAndEachTileSaysWhatItIs) {
    const CustomerDisplayTargets t = twoScreens();
    // The expected texts below are French, so the locale is set here and not left to whichever
    // test ran before.
    AppTranslations::setLocale("fr_FR");
    EXPECT_EQ(CustomerDisplayPickerModel::preselectedId(t), "HDMI-2");
    EXPECT_EQ(CustomerDisplayPickerModel::subtitle(t[1]), QString::fromUtf8("2560 × 1440"));
    EXPECT_EQ(CustomerDisplayPickerModel::subtitle(t[0]), QString::fromUtf8("Écran principal · 1280 × 800"));
    EXPECT_EQ(CustomerDisplayPickerModel::title(t[1]), "Écran 2") << "no name: its number";
    EXPECT_EQ(CustomerDisplayPickerModel::title(t[0]), "Built-in");
    // A name made of spaces counts as no name, so the title falls back to the number 3. With no
    // size and no primary mark the subtitle has nothing to say and stays empty.
    CustomerDisplayTarget zero{"X", 3, false, QString("  "), 0, 0};
    EXPECT_EQ(CustomerDisplayPickerModel::subtitle(zero), "");
    EXPECT_EQ(CustomerDisplayPickerModel::title(zero), "Écran 3");
    EXPECT_EQ(CustomerDisplayPickerModel::preselectedId({t[0]}), "eDP-1") << "every screen primary: the first";
    // An id that is not in the list, such as that of a screen unplugged meanwhile, falls back to
    // the first screen here.
    EXPECT_EQ(CustomerDisplayPickerModel::chosen(t, "gone")->id, "eDP-1");
}

TEST(CustomerDisplayPicker, ShowReturnsTheSelectedScreenATapOutsideNone) {
    testui::installTheme();
    QWidget host;
    host.resize(renders::desktop);
    host.show();
    {
        // The task runs at once up to the point where it waits, so the dialog is already on the
        // overlay when the call returns. Waiting for the task before the click would not end,
        // since nothing would answer the dialog.
        auto task = pickCustomerDisplayTarget(twoScreens(), &host);
        auto* dialog = qobject_cast<CustomerDisplayPickerDialog*>(ModalOverlay::top(&host));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selectedId(), "HDMI-2");
        dialog->showButton()->click();
        EXPECT_EQ(QCoro::waitFor(task)->id, "HDMI-2") << "without a tap: the preselected screen";
    }
    {
        auto task = pickCustomerDisplayTarget(twoScreens(), &host);
        auto* dialog = qobject_cast<CustomerDisplayPickerDialog*>(ModalOverlay::top(&host));
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->tile("eDP-1"), Qt::LeftButton);
        EXPECT_EQ(dialog->selectedId(), "eDP-1");
        EXPECT_TRUE(dialog->isOpen()) << "a tap selects, the dialog stays";
        // The point lies near the corner of the dialog widget, outside its card. eDP-1 was
        // selected just before, yet the answer is none: a selection counts only once it is
        // confirmed.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(QCoro::waitFor(task), std::nullopt) << "dismissed";
    }
    // With no screens to offer the task ends by itself, without a click.
    EXPECT_EQ(QCoro::waitFor(pickCustomerDisplayTarget({}, &host)), std::nullopt);
}

TEST(CustomerDisplayPicker, RendersInBothLanguagesAndWidths) {
    testui::installTheme();
    const QString before = AppTranslations::locale();
    for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
        // Set before the dialog is built, so its texts and the ones looked up with tr for the
        // check are in the same language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            QWidget host;
            host.resize(size);
            host.show();
            auto task = pickCustomerDisplayTarget(twoScreens(), &host);
            auto* dialog = qobject_cast<CustomerDisplayPickerDialog*>(ModalOverlay::top(&host));
            ASSERT_NE(dialog, nullptr);
            QTest::qWait(50);
            EXPECT_EQ(renders::findingsIn(dialog, {{AppTranslations::tr("customer_display_pick_title"),
                                                    AppTranslations::tr("customer_display_show_on_screen")},
                                                   {"pickList", "pickCancel", "pickShow"}}),
                      "");
            EXPECT_LE(dialog->card()->width(), CustomerDisplayPickerDialog::kMaxWidth);
            host.grab().save(renders::renderDir("customer_display") + QStringLiteral("/picker_%1_%2.png").arg(locale).arg(size.width()));
            // The task ends only once the dialog does, so closing comes before the wait. Both
            // finish while host, the dialog's parent, still exists.
            dialog->close();
            QCoro::waitFor(task);
        }
    }
    AppTranslations::setLocale(before);
}

}  // namespace
