/*
 * Checks the assistant's part of the editor as real widgets: its two buttons, the options sheet
 * and the jobs sheet. The buttons are reached through the registered route, with the module on and
 * off, while the sheets are opened directly over a plain host widget. After an action a test calls
 * settle, which steps the fake clock together with the event loop, before it looks at the result.
 * The last test saves both sheets as pictures in each language, at a desktop and a phone width.
 */
#include "catalogue/produit_image_loader.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/editor/ui/ai_assist_buttons.h"
#include "catalogue/editor/ui/produit_editor_page.h"
#include "catalogue/editor/ui/produit_ai_jobs_sheet.h"

#include "../../catalogue_world.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/route_table.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "editor_ui_support.h"
#include "ui_theme_once.h"
#include "support/fake_file_picker.h"

using docdb::Map;
using docdb::Value;

namespace {
using editor_ui::NullNavigator;

// The world is declared first because the image loader and the toasts are built from its http and
// clock. Being first, it is also destroyed after them.
class AiAssistViewTest : public ::testing::Test {
protected:
    CatalogueWorld w;
    ProduitImageLoader images{w.world.http(), QString()};
    ToastCenter toasts{w.world.clock};
    NullNavigator nav;
    FakeFilePicker picker;

    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void TearDown() override {
        // closeTop returns false once no overlay is left, which ends the loop. The locale is
        // shared by the whole process, so it is put back below for the next test.
        while (ModalOverlay::closeTop()) {
        }
        toasts.clear();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void settle(int rounds = 12) {
        // Clock and event loop move in turns because a timer that fires may post events that start
        // further timers. The default of 12 rounds moves the clock by 480.
        for (int i = 0; i < rounds; ++i) {
            w.world.clock.advance(40);
            QApplication::processEvents();
        }
    }
    static Boutique shop() {
        return Boutique::fromJson("b1", Map{{"nom", "Boutique Kaloum Centre"}, {"entreprise", Map{{"id", "e1"}}},
                                            {"type_activite", "Commerce générale"}, {"devise", "GNF"}});
    }
    std::unique_ptr<QWidget> host(QSize size) {
        auto h = std::make_unique<QWidget>();
        // The object name lets the style rule reach this widget alone and not the sheets laid over
        // it.
        h->setObjectName("aiHost");
        h->setStyleSheet(Theme::sheet("#aiHost{background:@pageBackground;}"));
        h->resize(size);
        h->show();
        QApplication::setActiveWindow(h.get());
        settle(2);
        return h;
    }
    // Entries in extra are inserted last and can replace the status or the request. The job is
    // built in memory and not stored.
    static ProduitAiJob job(const QString& id, const QString& status, Map request, Map extra = {}) {
        Map m{{"status", status}, {"request", request}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return ProduitAiJob::fromMap(id, m);
    }
};

TEST_F(AiAssistViewTest, ButtonsOnlyWithTheModule) {
    for (const bool on : {false, true}) {
        RouteTable::clear();  // each turn wired afresh, with the module on or off
        registerProductEditorRoutes(w.sources(), images, toasts, picker, [on](const Boutique&) { return on; });
        std::unique_ptr<QWidget> page(RouteTable::build(ProduitEditorArgs::route, ProduitEditorArgs{shop()}.toMap(), nav));
        auto* editor = dynamic_cast<ProduitEditorPage*>(page.get());
        ASSERT_TRUE(editor);
        page->resize(1280, 800);
        page->show();
        settle(2);
        EXPECT_EQ(editor->assistantSlot()->isVisible(), on);
        // With the module off the buttons do not exist at all, which is more than being hidden.
        EXPECT_EQ(bool(page->findChild<QPushButton*>("aiAssist")), on);
        EXPECT_EQ(bool(page->findChild<QPushButton*>("aiJobs")), on);
        EXPECT_EQ(editor->assistant().available(), on);
    }
}

TEST_F(AiAssistViewTest, RunNeedsOneOption) {
    auto h = host(QSize(1280, 800));
    for (const bool picture : {true, false}) {
        // The pointer is shared with the sheet, and the optional inside it stays empty until an
        // answer is given.
        auto out = std::make_shared<std::optional<AiAssistOptions>>();
        BottomSheet* sheet = AiAssistSheets::openOptionsSheet(picture, h.get(), out);
        settle(2);
        auto* run = sheet->findChild<QPushButton*>("aiRun");
        auto* analyze = sheet->findChild<SwitchButton*>("aiAnalyzeFields");
        auto* image = sheet->findChild<SwitchButton*>("aiGenerateImage");
        EXPECT_EQ(sheet->findChild<QLabel*>("aiOptionsHint")->text(),
                  tr(picture ? "product_ai_assist_hint_with_image" : "product_ai_assist_hint_without_image"));
        EXPECT_TRUE(run->isEnabled());
        analyze->setChecked(false);
        // The signal is also raised by hand, so the sheet hears of the change whether or not
        // setChecked announces it.
        emit analyze->toggled(false);
        EXPECT_TRUE(run->isEnabled());
        image->setChecked(false);
        emit image->toggled(false);
        EXPECT_FALSE(run->isEnabled());
        // Turning just one option back on makes the two differ, so the answer below would show it
        // if they were mixed up.
        image->setChecked(true);
        emit image->toggled(true);
        run->click();
        settle(2);
        ASSERT_TRUE(*out);
        EXPECT_FALSE((*out)->analyzeFields);
        EXPECT_TRUE((*out)->generateImage);
    }
}

TEST_F(AiAssistViewTest, Renders) {
    // A fixed date and time keeps the pictures the same from one run to the next.
    const Value at(docdb::Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(14, 5))));
    const QString photo(120, QLatin1Char('A'));
    // One job for each of four statuses, with the awkward contents among them: a very long name, a
    // name found solely in the analysis, a completed job whose picture failed, and a failed job
    // without a date.
    const std::vector<ProduitAiJob> jobs = {
        job("j1", "pending", Map{{"productName", "Jus de bissap 1 L"}, {"imageBase64", photo}, {"boutiqueId", "b1"}}, Map{{"createdAt", at}}),
        job("j2", "processing", Map{{"productName", "Savon de Marseille 400 g, parfum lavande, lot de trois pains emballés"},
                                    {"analyzeFields", false}, {"boutiqueId", "b1"}}, Map{{"createdAt", at}}),
        job("j3", "completed", Map{{"boutiqueId", "b1"}},
            Map{{"createdAt", at}, {"result", Map{{"analysis", Map{{"nom", "Riz parfumé 5 kg"}}},
                                                  {"imageGenerationError", "Image non générée : quota atteint."}}}}),
        job("j4", "failed", Map{{"generateImage", false}, {"boutiqueId", "b1"}}, Map{{"error", "Le service IA n'a pas pu traiter la demande."}}),
    };
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString tag = QStringLiteral("%1_%2").arg(locale).arg(size.width());
            for (const bool picture : {true, false}) {
                auto h = host(size);
                AiAssistSheets::openOptionsSheet(picture, h.get(), std::make_shared<std::optional<AiAssistOptions>>());
                settle(4);
                const QString path = QStringLiteral("%1/ai_options_%2_%3.png").arg(renders::renderDir("product_editor"), picture ? "photo" : "name", tag);
                EXPECT_TRUE(h->grab().save(path)) << path.toStdString();
                // The sheet is closed before its host goes away at the end of the turn.
                while (ModalOverlay::closeTop()) {
                }
            }
            auto h = host(size);
            auto* state = new ProduitAiJobsSheetState(w.sources(), "b1", std::nullopt, {}, {});
            BottomSheet* sheet = ProduitAiJobsSheet::open(state, toasts, h.get());
            // The jobs are handed over directly, so the tiles do not depend on what the store
            // holds.
            state->showJobs(jobs);
            settle(4);
            EXPECT_EQ(sheet->findChildren<QFrame*>("aiJobTile").size(), 4);
            // The panel takes 72 % of the host's height: 576 of 800, and 607.68 of 844, where the
            // tolerance of 1 absorbs the rounding.
            EXPECT_NEAR(sheet->panel()->height(), size.height() * 0.72, 1);
            EXPECT_TRUE(h->grab().save(QStringLiteral("%1/ai_jobs_%2.png").arg(renders::renderDir("product_editor"), tag)));
            while (ModalOverlay::closeTop()) {
            }
            settle(2);
        }
    }
}
}  // namespace
