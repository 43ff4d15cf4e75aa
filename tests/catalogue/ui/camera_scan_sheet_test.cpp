/*
 * Drives the camera scanning sheet with a fake camera and a fake clock, so the test decides what
 * is sighted and how much time passes between sightings. Two tests go through
 * scanBarcodeWithCamera and await its answer; the others build CameraScanSheet directly and look
 * at its message, error view or flash button. One sighting is not enough for a code to count: it
 * has to be reported again. The sheet takes ownership of the camera, so a test keeps a raw pointer
 * to steer it while the sheet is up. The last test saves the sheet's states as pictures.
 */
#include "catalogue/ui/camera_scan_sheet.h"
#include "catalogue/ui/code128_image.h"

#include "fake_camera_source.h"
#include "foundation/app_translations.h"
#include "support/test_util.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
const QString kScanEan13 = QStringLiteral("4006381333931");

std::vector<DetectedBarcode> ean(const QString& text = kScanEan13) {
    return {{text, QStringLiteral("EAN-13"), QSizeF(120, 40)}};
}

// A stand-in camera picture: a grey shelf with a light label in the middle.
QImage picture() {
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(90, 90, 90));
    g.setColorAt(1, QColor(40, 40, 40));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(220, 190, 200, 100), QColor(230, 230, 220));
    // Bars start every 6 px and their widths repeat 2, 3, 1: at x = 240, 240 / 6 = 40 and 40 % 3 +
    // 1 = 2. They are decoration, since the code comes from report() and not from this picture.
    for (int x = 240; x < 400; x += 6) p.fillRect(QRect(x, 205, (x / 6) % 3 + 1, 60), Qt::black);
    return img;
}

struct SheetFixture : ::testing::Test {
    platform::FakeClock clock;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Lives in the fixture and not in the camera, so it can still be read once the camera's owner
    // has let go of it.
    bool stopped = false;
    // Moving owned into a sheet leaves this pointer usable, but only for as long as the new owner
    // keeps the camera alive.
    FakeCameraSource* camera = new FakeCameraSource(&stopped);
    std::unique_ptr<CameraBarcodeSource> owned{camera};

    void SetUp() override {
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        window->resize(1280, 800);
        window->show();
    }
};
}  // namespace

TEST_F(SheetFixture, AConfirmedCodeClosesTheSheetWithItAndReleasesTheCamera) {
    auto task = scanBarcodeWithCamera(std::move(owned), window.get(), clock);
    // Checked before the task is awaited: the call itself must already have started the camera, or
    // the reports below would reach nobody.
    ASSERT_TRUE(camera->started);
    camera->report(ean());
    clock.advance(300);
    camera->report(ean());
    EXPECT_EQ(await(std::move(task)), kScanEan13);
    EXPECT_TRUE(stopped);
}

TEST_F(SheetFixture, TheCloseButtonGivesNothing) {
    auto task = scanBarcodeWithCamera(std::move(owned), window.get(), clock);
    // A single sighting followed by closing must give no code, so an unconfirmed text is not
    // handed out as a result.
    camera->report(ean());
    auto* sheet = window->findChild<CameraScanSheet*>();
    ASSERT_TRUE(sheet);
    sheet->closeButton()->click();
    EXPECT_EQ(await(std::move(task)), std::nullopt);
    EXPECT_TRUE(stopped);
}

TEST_F(SheetFixture, AFailingCameraShowsTheErrorViewUntilClosed) {
    // Has to be set before the camera starts, because the fake emits unavailable from inside
    // start().
    camera->failing = true;
    auto* sheet = new CameraScanSheet(std::move(owned), nullptr, window.get(), clock);
    sheet->open();
    EXPECT_TRUE(sheet->showsError());
    EXPECT_EQ(sheet->messageText(), QStringLiteral("Aucune caméra disponible"));
    EXPECT_TRUE(sheet->isOpen());
    sheet->close();
}

TEST_F(SheetFixture, TheConfirmedCodeReplacesTheHintAndIsHandedBackOnce) {
    QStringList got;
    auto* sheet = new CameraScanSheet(std::move(owned), [&](const QString& c) { got << c; },
                                      window.get(), clock);
    sheet->open();
    EXPECT_EQ(sheet->messageText(), QStringLiteral("Placez le code-barre dans le cadre de scan"));
    // Four sightings of the same code, 100 ms apart, must add one entry to got, not one per
    // sighting.
    for (int i = 0; i < 4; ++i) {
        camera->report(ean());
        clock.advance(100);
    }
    EXPECT_EQ(got, QStringList{kScanEan13});
    EXPECT_EQ(sheet->messageText(), kScanEan13);
    sheet->close();
}

TEST_F(SheetFixture, TheFlashButtonComesWithATorchAndNamesItsState) {
    struct Case {
        const char* name;
        bool torch;
        bool failing;
        std::optional<ScannerLabels> labels;
        bool shown;
        QString off, on;
    };
    const ScannerLabels own{QStringLiteral("Fermer"), QStringLiteral("Lampe allumée"), QStringLiteral("Lampe éteinte")};
    const std::vector<Case> cases = {
        {"torch, default labels", true, false, std::nullopt, true, QStringLiteral("Flash désactivé"), QStringLiteral("Flash activé")},
        {"torch, the caller's labels", true, false, own, true, own.flashOff, own.flashOn},
        {"no torch", false, false, std::nullopt, false, {}, {}},
        {"camera failing", true, true, std::nullopt, false, {}, {}},
    };
    // Cases share the window and the clock, but each needs its own camera because the sheet takes
    // it over.
    for (const Case& c : cases) {
        auto* cam = new FakeCameraSource;
        cam->flash = c.torch;
        cam->failing = c.failing;
        auto* sheet = new CameraScanSheet(std::unique_ptr<CameraBarcodeSource>(cam), nullptr, window.get(), clock,
                                          c.labels.value_or(ScannerLabels::defaults()));
        sheet->open();
        QToolButton* flash = sheet->flashButton();
        // isHidden() reads the button's own flag, so the result does not depend on whether its
        // parents are on screen. A failing camera hides the button even though it has a torch.
        EXPECT_EQ(!flash->isHidden(), c.shown) << c.name;
        if (c.labels) EXPECT_EQ(sheet->closeButton()->accessibleName(), c.labels->cancel) << c.name;
        if (c.shown) {
            // The text names the present state, not what a click would do: off, then on after one
            // click, then off again.
            EXPECT_EQ(flash->text(), c.off) << c.name;
            flash->click();
            EXPECT_TRUE(cam->flashOn) << c.name;
            EXPECT_EQ(flash->text(), c.on) << c.name;
            flash->click();
            EXPECT_FALSE(cam->flashOn) << c.name;
            EXPECT_EQ(flash->text(), c.off) << c.name;
        }
        sheet->close();
    }
}

TEST(CameraScanSheetRenders, HintCodeAndErrorInBothLanguagesAndWidths) {
    platform::FakeClock clock;
    const QString dir = QDir::temp().filePath(QStringLiteral("dorvik-camera-sheet"));
    QDir().mkpath(dir);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            for (const QString& state : {QStringLiteral("hint"), QStringLiteral("code"), QStringLiteral("error")}) {
                QWidget window;
                window.resize(size);
                window.setStyleSheet(QStringLiteral("background: #F1F5F9;"));
                window.show();
                auto* camera = new FakeCameraSource;
                camera->failing = state == QLatin1String("error");
                camera->flash = true;
                auto* sheet = new CameraScanSheet(std::unique_ptr<CameraBarcodeSource>(camera), nullptr,
                                                  &window, clock);
                sheet->open();
                camera->show(picture());
                // The same two-step confirmation as above with a 100 ms gap; the other two states
                // get no sighting.
                if (state == QLatin1String("code")) {
                    camera->report(ean());
                    clock.advance(100);
                    camera->report(ean());
                }
                // Lets pending layout and paint events run before the window is grabbed.
                QApplication::processEvents();
                const QString path = QStringLiteral("%1/%2_%3_%4.png").arg(dir, state, locale).arg(size.width());
                EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
                sheet->close();
            }
        }
    }
    // The locale is shared by the whole process, so it is put back for the tests that run after
    // this one.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    const auto chip = code128Image(QStringLiteral("4006381333931"));
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->save(dir + QStringLiteral("/code128.png")));
}
