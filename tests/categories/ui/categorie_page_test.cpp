/*
 * Tests the category page from its empty state through layout, view choice, editing and picture
 * picking to rendered screens. Each test stores categories and products in an in-memory world,
 * builds a real page on it and then drives widgets or the page's state, settling before it looks.
 * The view choice goes through a key-value store that outlives a page, so tests write it
 * themselves where the starting view matters. The render test also swaps in a storage that keeps
 * an upload pending, to catch the edit sheet while it is busy.
 */
#include "categories/ui/categorie_page.h"

#include "categories/categories_fixture.h"
#include "categories/ui/categorie_edit_sheet.h"
#include "categories/ui/categorie_list_view.h"
#include "categories/ui/image_url_dialog.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "product_list/produit_list_fixture.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/make_form.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace P = CategorieListPaint;
using docdb::Map;
using docdb::Value;

namespace {

// Holds every upload: what the sheet shows while one runs.
struct HangingStorage : platform::FileStorage {
    // In the initialiser the outer name is the member and the inner one the parameter. Only a
    // reference is kept, so the clock must outlive the storage.
    explicit HangingStorage(platform::Clock& clock) : clock(clock) {}
    platform::Clock& clock;
    QCoro::Task<void> putBytes(QString, QByteArray, QString, platform::StorageCustomMetadata) override { co_await hang(); }
    QCoro::Task<void> putFile(QString, QString, QString, platform::StorageCustomMetadata) override { co_await hang(); }
    QCoro::Task<void> remove(QString) override { co_await hang(); }
    // The value is there for the return type; it is reached only after the sleep in hang() has
    // ended.
    QCoro::Task<platform::StorageMetadata> metadata(QString) override {
        co_await hang();
        co_return platform::StorageMetadata{};
    }
    QCoro::Task<QString> downloadUrl(QString) override {
        co_await hang();
        co_return QString();
    }
    // Sleeps 24 * 3600 * 1000 = 86,400,000 ms, which still fits an int. The time is counted on the
    // clock passed in, so a test waits for nothing, and a call stays pending unless that clock is
    // moved on by a day.
    QCoro::Task<void> hang() { co_await platform::sleepFor(24 * 3600 * 1000, clock); }
};

class CategoriePageTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    // Pages are locals of the test body and are already destroyed here, so overlays are closed
    // without naming a window. The locale is reset because it is static and would reach the next
    // test.
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The default argument is evaluated where settle() is called, so settlePosted() receives the
    // line of the test and not of this wrapper.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // The page is shown before it is returned because isVisible() is false for children of a
    // hidden window. It has no parent, so the caller's pointer owns it, and it reads the world,
    // toasts and navigator of the fixture for as long as it lives.
    std::unique_ptr<CategoriePage> page(QSize size) {
        auto p = std::make_unique<CategoriePage>(CategoriesWorld::shop(), false, nav, w.sources(), toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Covers the different kinds of row: c1 has a description and two products, c2 has neither,
    // and c3 has a long name that puts the layout under strain, with one product.
    void putCategories() {
        w.category("c1", "BOISSONS", "Eaux, jus et sodas servis frais, en bouteille ou en canette");
        w.category("c2", "ÉPICERIE");
        w.category("c3", "PRODUITS LAITIERS ET ŒUFS DE LA FERME", "Lait, yaourts");
        w.product("p1", "c1");
        w.product("p2", "c1");
        w.product("p3", "c3");
    }
    // The row buttons are painted and are no widgets, so findChild() can't reach them. The
    // delegate is asked which buttons it places in the row's rectangle; an empty list means the
    // row offers none.
    static QList<P::Hit> hitsOf(CategoriePage& p, int row) {
        QList<P::Hit> out;
        const QRect rect = p.listView()->list()->visualRect(p.state().list()->index(row));
        for (const auto& [h, r] : p.listView()->delegate()->buttonsOf(rect)) out << h;
        return out;
    }

    CategoriesWorld w;
    ToastCenter toasts{w.cw.world.clock};
    PageNavigator nav;
};

}  // namespace

TEST_F(CategoriePageTest, AnEmptyShopShowsTheEmptyStateWithTheAddButtonsOnlyWithTheRight) {
    {
        // This page lives in its own block so that it is gone before the user changes; the second
        // page is built under the new role from the start.
        auto p = page(renders::desktop);
        EXPECT_EQ(p->statusView()->shown(), ModelStatusView::Shown::empty);
        EXPECT_TRUE(p->findChild<QPushButton*>("emptyAddCategorie"));
        EXPECT_TRUE(p->addButton());
    }
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    auto p = page(renders::desktop);
    EXPECT_EQ(p->statusView()->shown(), ModelStatusView::Shown::empty);
    // The empty state stays the same for a user without the right; only the two ways to add a
    // category go away.
    EXPECT_FALSE(p->findChild<QPushButton*>("emptyAddCategorie"));
    EXPECT_FALSE(p->addButton());
}

// The bar marks the products tab, the catalogue's, and not the expenses one.
TEST_F(CategoriePageTest, TheBottomBarMarksTheProductsTab) {
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->frame()->bottomBar());
    EXPECT_EQ(p->frame()->bottomBar()->selectedIndex(), 5);
}

TEST_F(CategoriePageTest, TheTableScrollsSidewaysBelow900AndAPhoneShowsCardsOnly) {
    putCategories();
    // At 700 wide the page still uses the table, which keeps its width of 900, so at least 200 px
    // have to be reached by scrolling.
    auto p = page({700, 800});
    ASSERT_TRUE(p->listView()->isTable());
    ASSERT_TRUE(p->listView()->sideways());
    EXPECT_GT(p->listView()->sideways()->horizontalScrollBar()->maximum(), 0) << "a 900 table in 700";
    EXPECT_EQ(hitsOf(*p, 0), (QList<P::Hit>{P::Hit::edit, P::Hit::remove}));
    EXPECT_FALSE(p->sidePanel()->isVisible());

    // The toggle must change the view at once and also store the choice, which the next line but
    // one reads back.
    QTest::mouseClick(p->viewToggle(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p->listView()->isTable());
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeCategorie), Value("grid"));

    // The same page is widened, not rebuilt, so this checks that the side panel follows a resize.
    // No category was tapped yet, hence the placeholder.
    p->resize(1280, 800);
    settle();
    EXPECT_TRUE(p->sidePanel()->isVisible());
    EXPECT_TRUE(p->sidePanel()->findChild<QWidget*>("categorySidePlaceholder"));

    // Puts the table choice back before the narrow page is built, to show that a phone draws cards
    // whatever is stored.
    TestWorld::kv().write(LocalKeys::viewTypeCategorie, QStringLiteral("table"));
    auto phone = page(renders::phone);
    EXPECT_FALSE(phone->listView()->isTable());
    EXPECT_FALSE(phone->viewToggle()->isVisible());
    EXPECT_FALSE(phone->sidePanel()->isVisible());
    EXPECT_TRUE(hitsOf(*phone, 0).isEmpty());
    // The phone ignores the stored choice but must not overwrite it, or a wide window would lose
    // its table.
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeCategorie), Value("table"));
}

TEST_F(CategoriePageTest, TheSheetSavesThroughThePageAndTheAddressDialogAnswersItsButtons) {
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->addButton());
    p->addButton()->click();
    settle();
    auto* sheet = p->findChild<BottomSheet*>("categorieEditSheet");
    ASSERT_TRUE(sheet);
    auto* nom = sheet->findChild<QLineEdit*>("nom");
    // Typed in lower case on purpose: the field turns the text into capitals while it is entered.
    QTest::keyClicks(nom, "boissons");
    EXPECT_EQ(nom->text(), "BOISSONS");
    QTest::keyClick(nom, Qt::Key_Return);
    // Saving is asynchronous, so the store is polled until a document appears. The settle after it
    // lets the page's list take in the new row before it is counted.
    EXPECT_TRUE(waitUntil([&] { return !await(w.cw.db().collection("categories").get()).docs().empty(); }, "the categories written"));
    settle();
    EXPECT_TRUE(nom->text().isEmpty()) << "add mode stays open, emptied";
    EXPECT_EQ(p->state().list()->rowCount(), 1);

    // The blanks around the address are deliberate; the field must hold it without them after the
    // paste.
    QGuiApplication::clipboard()->setText("  https://pictures.example.com/jus.png ");
    for (const char* button : {"cancel", "ok", "scrim"}) {
        // Starts with a value none of the three ways can give, so a dialog that never answers
        // fails each branch, the scrim's too, since that one expects no value at all.
        std::optional<QString> answer = QStringLiteral("unset");
        // The page and the result are parameters, not captures: the lambda object dies at the end
        // of this statement, while the coroutine keeps its own copies of its parameters until it
        // finishes.
        runInBackground([](CategoriePage* page, std::optional<QString>* out) -> QCoro::Task<void> {
            *out = co_await page->askImageUrl();
        }(p.get(), &answer));
        settle();
        auto* dialog = qobject_cast<ImageUrlDialog*>(ModalOverlay::top(p.get()));
        ASSERT_TRUE(dialog);
        dialog->pasteButton()->click();
        EXPECT_EQ(dialog->field()->text(), "https://pictures.example.com/jus.png");
        if (qstrcmp(button, "cancel") == 0) dialog->findChild<QPushButton*>("sheetActionsCancel")->click();
        else if (qstrcmp(button, "ok") == 0) dialog->findChild<QPushButton*>("sheetActionsConfirm")->click();
        else dialog->close();
        settle();
        // Cancel and scrim differ: cancel answers with an empty string, whereas closing the dialog
        // answers with no value. The caller can thus tell an emptied address from a dismissed
        // question.
        if (qstrcmp(button, "cancel") == 0) EXPECT_EQ(answer, QString());
        else if (qstrcmp(button, "ok") == 0) EXPECT_EQ(answer, QStringLiteral("https://pictures.example.com/jus.png"));
        else EXPECT_FALSE(answer);
    }
}

TEST_F(CategoriePageTest, TheSheetsPictureComesFromThePickerAndAFileThatIsNoPictureIsRefused) {
    putCategories();
    auto p = page(renders::desktop);
    const CategoriePageSources sources = p->state().sources();
    CategorieEditSheet* sheet = CategorieEditSheet::open(sources, p->state().shop(), p->state().categorieAt(0), toasts, p.get());
    settle();
    QImage pic(1600, 800, QImage::Format_RGB32);
    pic.fill(Qt::darkCyan);
    const QString picture = w.cw.world.folder() + "/wide.png";
    ASSERT_TRUE(pic.save(picture));
    // A real file with readable content, so the refusal comes from what it holds and not from a
    // missing path. It is closed so that the text is on disk before the sheet reads it.
    QFile text(w.cw.world.folder() + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();

    // The cancel and the refused file come before the good one: their checks expect no picture,
    // which means something only while none has been chosen.
    w.picker.answerCancel();
    sheet->pickCategoryImage();
    settle();
    EXPECT_FALSE(sheet->state().hasPicture()) << "a cancel chooses nothing";
    w.picker.answerPath(text.fileName());
    sheet->pickCategoryImage();
    settle();
    EXPECT_FALSE(sheet->state().hasPicture());
    // Stops the test here if there is no toast, because back() on an empty list is undefined.
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().kind, ToastCenter::Kind::Error);
    w.picker.answerPath(picture);
    sheet->pickCategoryImage();
    settle();
    EXPECT_TRUE(sheet->state().hasPicture());
    // Three picks give three requests, the cancelled and refused ones included, and each must ask
    // for a single picture.
    ASSERT_EQ(w.picker.requests.size(), 3u);
    for (const FilePick& r : w.picker.requests) {
        EXPECT_EQ(r.kind, FilePick::Kind::picture);
        EXPECT_FALSE(r.several);
    }
}

TEST_F(CategoriePageTest, Renders) {
    putCategories();
    const QString dir = renders::renderDir("categories");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Written anew in each pass, because the desktop pass below switches to the cards.
            TestWorld::kv().write(LocalKeys::viewTypeCategorie, QStringLiteral("table"));
            auto p = page(size);
            // Captures the page and the tag by reference, so it is valid only within this pass of
            // the loop.
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(p->grab().save(dir + "/" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            if (size == renders::desktop) {
                shoot("table", {{tr("categories_list"), "BOISSONS"}, {"categoriesTable", "addCategorie"}, {}});
                p->state().toggleView();
                shoot("cards", {{tr("select_category"), tr("click_category_to_view_articles")}, {"categoriesCards", "categorySidePlaceholder"}, {}});
            } else {
                shoot("phone", {{tr("categories_list"), "BOISSONS"}, {"categoriesCards", "categorySearchPanel"}, {}});
            }
            p->showGuide();
            shoot("guide", {{tr("usage_guide_title"), tr("category_management"), tr("create_category")}, {"categorieGuideSheet"}, {}});
            ModalOverlay::closeTop();
            settle();

            // The sheet: without a picture, with one, and while it uploads. A storage that never
            // answers holds the upload: the square shows its ring, no delete.
            HangingStorage hanging(w.cw.world.clock);
            // A copy is changed, so only this sheet gets the pending storage and the page keeps
            // its own. The copy holds a plain pointer to a local, so the sheet is closed before
            // the pass ends.
            CategoriePageSources holding = p->state().sources();
            holding.files = &hanging;
            CategorieEditSheet* sheet = CategorieEditSheet::open(holding, p->state().shop(), p->state().categorieAt(0), toasts, p.get());
            shoot("sheet", {{tr("edit_category"), tr("category_image_choose")}, {"categorieEditSheet", "categoryImageSquare"}, {}});
            QImage pic(80, 80, QImage::Format_RGB32);
            pic.fill(Qt::darkCyan);
            const QString file = w.cw.world.folder() + "/pic.jpg";
            pic.save(file);
            // Goes straight to the state, so no picker answer has to be prepared.
            sheet->state().choosePicture(file);
            shoot("sheet_picture", {{tr("edit_category")}, {"categoryImageClear"}, {}});
            sheet->sheet()->findChild<QPushButton*>("footerSave")->click();
            settle();
            // The checks below describe a running upload and would mean nothing if it had already
            // ended, so the test stops here otherwise.
            ASSERT_TRUE(sheet->state().isUploading());
            EXPECT_FALSE(sheet->clearPictureButton()->isVisible());
            EXPECT_TRUE(sheet->imageSquare()->isVisible());
            // Only a picture is saved while the wait widget is on. After it is switched off, the
            // same upload goes through the full check, with its uploading text expected.
            EXPECT_TRUE(p->grab().save(dir + "/sheet_uploading_" + tag + ".png"));
            MakeForm::waitWidget(false);
            settle();
            shoot("sheet_uploading_nowait", {{tr("category_image_uploading")}, {"categoryImageSquare"}, {}});
            ModalOverlay::closeTop();
            settle();

            runInBackground([](CategoriePage* page) -> QCoro::Task<void> { co_await page->askImageUrl(); }(p.get()));
            shoot("address", {{tr("paste_image_url"), tr("cancel"), tr("ok")}, {"imageUrlDialog"}, {}});
            ModalOverlay::closeTop();
            settle();

            // No stored name contains this word, so the search leaves nothing and the empty state
            // appears although three categories exist.
            p->state().setSearch("aucun");
            shoot("empty", {{tr("no_category_found"), tr("start_by_adding_first_category"), tr("add_category")}, {"categoriesEmpty"}, {}});
        }
    }
}
