/*
 * Exercises the product detail page, opened by its route over a catalogue world with a fake HTTP
 * client and a navigator that only records. The page follows the stored product, so a removal or
 * an added unit goes through a dialog or sheet to the store and comes back as redrawn cards. The
 * tests therefore check both the widgets and the document. Product and lots are stored before the
 * page opens, and settle() has to run after each action before anything is read.
 */
#include "catalogue/catalogue_routes.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/write_guard_service.h"
#include "stock/ui/produit_detail_page.h"
#include "stock/ui/sale_unit_sheet.h"

#include "catalogue/catalogue_world.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "platform/http_client.h"
#include "session/session_user_source.h"
#include "support/fake_http_client.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/message_box_dialog.h"
#include "ui/route_table.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <iostream>

#include <gtest/gtest.h>

#include "ui_theme_once.h"
#include "support/render_dir.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
using testui::installTheme;

// Opens nothing, so the detail page stays alone and the tests can look at what it asked for.
struct RecordingNavigator : Navigator {
    std::vector<std::pair<QString, Map>> pushed;
    int backs = 0;
    std::vector<ProduitEditorArgs> editors;  // the typed pushes of the editor
    void push(const QString& route, const Map& args) override { pushed.emplace_back(route, args); }
    void pushOpening(ScreenOpening opening) override {
        // Only openings that carry the editor's arguments are kept; any other typed opening is
        // dropped silently.
        if (const auto* a = opening.routeArgs<ProduitEditorArgs>()) editors.push_back(*a);
    }
    void replaceAll(const QString&, const Map&) override {}
    void back() override { ++backs; }
};

// Draws a small product picture in memory and encodes it as PNG, so the renders need no image
// file.
QByteArray picture() {
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(0xF3, 0xEC, 0xDC));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xC8, 0x9B, 0x5A));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(200, 70, 240, 340), 40, 40);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(235, 190, 170, 100), 16, 16);
    p.setPen(QColor(0x0B, 0x8E, 0x36));
    p.setFont(QFont(QStringLiteral("Sans"), 40, QFont::Bold));
    p.drawText(QRectF(235, 190, 170, 100), Qt::AlignCenter, QStringLiteral("RIZ"));
    // Painting has to end before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The base unit, worth 1. It comes before carton, which copies it while the globals are
// initialised in order.
const Map unite{{"id", "u1"}, {"nom", "Unité"}, {"quantite", "1"}, {"total_unite", 1}, {"prix_vente", 6500}};
// Holds its base unit as a full copy, not as an id. Its total is 12 x 1 = 12, and a unit built on
// top of it multiplies that 12 again.
const Map carton{{"id", "c1"}, {"nom", "Carton"}, {"quantite", "12"}, {"unite_base", unite}, {"total_unite", 12},
                 {"prix_vente", 75000}, {"prix_gros", 72000}, {"seuil_gros", 5}};

// The order of the members matters: the image loader refers to http and the toasts to the world's
// clock, so both must be built first and destroyed last.
class DetailViews : public ::testing::Test {
protected:
    CatalogueWorld w;
    const LocalSessionUserSource& session = w.world.session();
    RecordingNavigator nav;
    FakeHttpClient http;
    ProduitImageLoader images{http, QString()};  // the pictures fetched through http
    ToastCenter toasts{w.world.clock};

    // The language is a process-wide setting that the render test changes, so it is reset here and
    // again in TearDown(). The Manager signed in here may edit; a test that needs less signs in
    // again.
    void SetUp() override {
        installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        w.signInAs(QStringLiteral("Manager"));
        registerProduitDetailRoutes(StockSources{w.world.db(), TestWorld::kv(), w.world.clock, session, w.world.guard(), images, http}, toasts);
    }
    void TearDown() override {
        toasts.clear();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Advances the test clock 12 times by 40, so 480 in all, and handles events after each step.
    // Timers and deferred deletions thus get several turns, without any real waiting.
    void settle() {
        for (int i = 0; i < 12; ++i) {
            w.world.clock.advance(40);
            QApplication::processEvents();
        }
    }
    // Only the expiry flag varies: without it the page shows no lots, even for a product that
    // tracks them.
    static Boutique shop(bool tracksExpiry) {
        Boutique b;
        b.id = "B1";
        b.nom = "Boutique Kaloum";
        b.entreprise = Map{{"id", "E1"}};
        b.suivrePeremption = tracksExpiry;
        return b;
    }
    // The values sit on edges the tests use: the stock equals its threshold of 3, there are two
    // barcodes to remove one after the other, and the description has spaces at both ends.
    Map trackedProduct(const QString& image) {
        return Map{{"id", "p1"}, {"nom", "Riz parfumé Jasmin 5 kg"}, {"image", image},
                   {"categorie", Map{{"id", "k1"}, {"nom", "Épicerie"}}},
                   {"description", "  Riz long grain importé de Thaïlande, sac de 5 kg.  "},
                   {"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 3}, {"seuil_critique", 3},
                   {"stock_defaut", 1}, {"prix_achat", 5200}, {"prix_vente", 6500},
                   {"code_barres", Array{"6111245591230", "3017620422003"}},
                   {"conditionnements", Array{Value(unite), Value(carton)}}};
    }
    // The page by its route, the document and the lots stored first.
    std::unique_ptr<ProduitDetailPage> open(Map product, bool tracksExpiry = true) {
        // The id goes into the document's path, so it is taken out of the stored fields but stays
        // in the product passed to the route.
        Map doc = product;
        doc.remove("id");
        w.put("produits/" + product.value("id").toString(), doc);
        // The route gives a plain widget, so ownership moves to a pointer of the page's own type
        // and the tests can call its methods.
        std::unique_ptr<QWidget> page(RouteTable::build(
            CatalogueRoutes::produitDetail,
            Map{{CatalogueRoutes::argProduit, product}, {CatalogueRoutes::argBoutique, shop(tracksExpiry).toJson()}}, nav));
        auto* detail = dynamic_cast<ProduitDetailPage*>(page.get());
        EXPECT_TRUE(detail);
        page.release();
        return std::unique_ptr<ProduitDetailPage>(detail);
    }
    // Three lots of p1 around the world's today, 2026-01-15: one near its date, one that passed it
    // 7 days before, and one months away. The first quantity is a double and the others are
    // integers, so both kinds of number must be read.
    void lots() {
        const auto lot = [&](const char* id, const char* numero, const char* date, Value qty) {
            w.put(QString("lots_produits/") + id, Map{{"boutique_id", "B1"}, {"produit_id", "p1"}, {"numero_lot", numero},
                                                       {"date_peremption", date}, {"quantite", qty}});
        };
        lot("l1", "LOT-2411-A", "2026-01-25", 2.0);  // 10 days from the world's today
        lot("l2", "LOT-2409-C", "2026-01-08", 1);
        lot("l3", "LOT-2412-B", "2026-09-30", 4);
    }
    // Stores the picture and returns its download address, to be used as the product's image.
    QString storedPicture() {
        await(w.storage->putBytes("images/produits/p1.jpg", picture(), "image/png"));
        return await(w.storage->downloadUrl("images/produits/p1.jpg"));
    }
    // isVisibleTo(root) leaves out what is hidden inside the page but still counts cards scrolled
    // out of view, which the user can reach.
    static int visibleCount(QWidget* root, const char* name) {
        int n = 0;
        for (auto* c : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (c->isVisibleTo(root)) ++n;
        return n;
    }
    // Old cards wait hidden for their deferred deletion: only the shown ones count.
    static QToolButton* firstShown(QWidget* root, const char* name) {
        for (auto* b : root->findChildren<QToolButton*>(QString::fromLatin1(name)))
            if (b->isVisibleTo(root)) return b;
        return nullptr;
    }
    // Takes the translated text, so the caller passes the same key as the dialog, whatever the
    // language.
    static QPushButton* button(QWidget* root, const QString& text) {
        for (auto* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(root)) return b;
        return nullptr;
    }
    // Climbs from the input to the nearest field box around it, which is where the error text is
    // kept. Returns null if there is none.
    static FieldBox* boxOf(QWidget* input) {
        for (QWidget* p = input; p; p = p->parentWidget())
            if (auto* box = qobject_cast<FieldBox*>(p)) return box;
        return nullptr;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also requires the
    // function to return void.
    static void type(QWidget* sheet, const char* name, const QString& text) {
        auto* e = sheet->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(e) << name;
        e->setText(text);
    }
    // Changing the index from code does not emit activated, which Qt sends only for a user's
    // choice. It is emitted by hand so that a handler connected to it runs as after a real click.
    static void chooseBase(QWidget* sheet, const QString& id) {
        auto* combo = sheet->findChild<QComboBox*>(QStringLiteral("unite_base"));
        ASSERT_TRUE(combo);
        const int i = combo->findData(id);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
};
}  // namespace

// Opens the page as a Manager, then takes the right away and draws again. The information must
// stay and only the editing buttons may go.
TEST_F(DetailViews, ShowsTheSectionsAndTheEditingButtonsOnlyWithTheRight) {
    lots();
    auto page = open(trackedProduct(QStringLiteral("https://cdn.example/p/riz.jpg")));
    page->resize(1280, 800);
    page->show();
    settle();
    for (const char* card : {"detail_main", "detail_general", "detail_lots", "detail_barcodes", "detail_units"})
        EXPECT_EQ(visibleCount(page.get(), card), 1) << card;
    EXPECT_EQ(visibleCount(page.get(), "lot_row"), 3);
    EXPECT_EQ(visibleCount(page.get(), "barcode_chip"), 2);
    EXPECT_EQ(visibleCount(page.get(), "unit_row"), 2);
    // Editing buttons follow the data: one per barcode, one per unit for editing and for deleting,
    // and a single one for the product and for adding a unit.
    EXPECT_EQ(visibleCount(page.get(), "detail_edit"), 1);
    EXPECT_EQ(visibleCount(page.get(), "remove_barcode"), 2);
    EXPECT_EQ(visibleCount(page.get(), "add_unit"), 1);
    EXPECT_EQ(visibleCount(page.get(), "edit_unit"), 2);
    EXPECT_EQ(visibleCount(page.get(), "delete_unit"), 2);
    // Stock 3 at its threshold of 3: orange.
    auto* stock = page->findChild<QWidget*>("tile_stock_label");
    ASSERT_TRUE(stock);
    auto* stockValue = stock->findChild<QLabel*>("value");
    // The style gives the label its colours only when it is polished, so the palette is read after
    // that.
    stockValue->ensurePolished();
    // Compares plain RGB values, so a difference in how the colour is stored cannot fail the
    // check.
    EXPECT_EQ(stockValue->palette().color(QPalette::WindowText).rgb(), QColor(0xF5, 0x7C, 0x00).rgb());
    auto* image = page->findChild<ProduitImageBox*>("detail_image");
    ASSERT_TRUE(image);
    // The height in a wide window; the phone layout uses 220.
    EXPECT_EQ(image->height(), 280);

    firstShown(page.get(), "detail_edit")->click();
    ASSERT_EQ(nav.editors.size(), 1u);
    // The product is passed along, so the editor opens on it and not on a new one.
    ASSERT_TRUE(nav.editors[0].produit);

    // Asked again at the next drawing: a user who only looks sees no editing button.
    w.signInAs(QStringLiteral("Collaborateur"));
    // A change of session alone does not redraw the page here, so the drawing is asked for.
    page->render();
    settle();
    for (const char* b : {"detail_edit", "remove_barcode", "add_unit", "edit_unit", "delete_unit"})
        EXPECT_EQ(visibleCount(page.get(), b), 0) << b;
    // The barcodes can still be read; only their remove buttons are gone.
    EXPECT_EQ(visibleCount(page.get(), "barcode_chip"), 2);
}

// Two ways to the same icon: the address of a default picture, which is recognised without asking
// the network, and a real address that answers with an error.
TEST_F(DetailViews, PicturesFallBackToTheNeutralIcon) {
    auto placeholder = open(trackedProduct(QStringLiteral("https://cdn.example/images/default.jpg")));
    placeholder->resize(390, 844);
    placeholder->show();
    settle();
    auto* box = placeholder->findChild<ProduitImageBox*>("detail_image");
    EXPECT_EQ(box->state(), ProduitImageBox::State::Placeholder);
    EXPECT_EQ(box->height(), 220);  // phone
    // Nothing was fetched, so the icon comes from the address itself and not from a failed
    // download.
    EXPECT_TRUE(http.requests.empty());
    placeholder.reset();  // it follows the same document

    auto failing = open(trackedProduct(QStringLiteral("https://cdn.example/p/riz.jpg")));
    failing->resize(1280, 800);
    failing->show();
    settle();
    // The fake client holds the request until the test answers it, so exactly one must be waiting
    // before the 404 is given.
    ASSERT_EQ(http.waiting(), 1);
    platform::HttpResponse r;
    r.status = 404;
    http.answer(r);
    settle();
    EXPECT_EQ(failing->findChild<ProduitImageBox*>("detail_image")->state(), ProduitImageBox::State::Placeholder);
}

// Removes both barcodes one at a time, each after a confirmation, until the section has nothing
// left to show.
TEST_F(DetailViews, BarcodeRemovalAsksThenLeavesOneChipThenHidesTheSection) {
    auto page = open(trackedProduct(QString()), false);
    page->resize(1280, 800);
    page->show();
    settle();
    EXPECT_EQ(visibleCount(page.get(), "detail_lots"), 0);  // the shop does not track expiry
    // The value is how many barcodes remain after the round: 2 becomes 1, then 0.
    for (int left : {1, 0}) {
        // Looked up again in each round, because the cards were redrawn after the previous
        // removal.
        firstShown(page.get(), "remove_barcode")->click();
        settle();
        auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(page.get()));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(button(dialog, ::tr("yes")));
        button(dialog, ::tr("yes"))->click();
        settle();
        EXPECT_FALSE(ModalOverlay::top(page.get()));
        EXPECT_EQ(visibleCount(page.get(), "barcode_chip"), left);
        // The stored array must shrink along with the chips; a change on screen only would pass
        // the line above.
        EXPECT_EQ(w.data("produits/p1").value("code_barres").toArray().size(), size_t(left));
    }
    EXPECT_EQ(visibleCount(page.get(), "detail_barcodes"), 0);
}

// A refused save must cost the user nothing: the sheet stays open with everything typed, and only
// the faulty quantity has to be corrected.
TEST_F(DetailViews, TheSaleUnitSheetKeepsItsValuesWhenTheQuantityIsNoWholeNumber) {
    auto page = open(trackedProduct(QString()));
    page->resize(1280, 800);
    page->show();
    settle();
    firstShown(page.get(), "add_unit")->click();
    settle();
    auto* sheet = qobject_cast<BottomSheet*>(ModalOverlay::top(page.get()));
    ASSERT_TRUE(sheet);
    // The panel stops at 640 even though the page is 1280 wide.
    EXPECT_LE(sheet->panelGeometry().width(), 640);
    type(sheet, "nom", "Palette");
    type(sheet, "prix_vente", "850000");
    type(sheet, "quantite", "abc");
    chooseBase(sheet, "c1");
    button(sheet, ::tr("save"))->click();
    settle();
    // Compares pointers, so a sheet closed and reopened with the same values would fail.
    EXPECT_EQ(ModalOverlay::top(page.get()), sheet);  // still open
    auto* qty = sheet->findChild<QLineEdit*>("quantite");
    // The error belongs to the field's own box, so the user sees which value was refused.
    EXPECT_EQ(boxOf(qty)->error(), ::tr("must_be_whole_number"));
    EXPECT_EQ(qty->text(), "abc");
    EXPECT_EQ(sheet->findChild<QLineEdit*>("nom")->text(), "Palette");

    type(sheet, "quantite", "40");
    // Drops earlier toasts, so the count below covers this save alone.
    toasts.clear();
    button(sheet, ::tr("save"))->click();
    settle();
    EXPECT_FALSE(ModalOverlay::top(page.get()));
    ASSERT_EQ(toasts.visible().size(), 1);  // one word of success
    EXPECT_EQ(toasts.visible().front().message, ::tr("packaging_added_success"));
    // Lets pending work of the world finish before the store is read.
    w.spin();
    const Array stored = w.data("produits/p1").value("conditionnements").toArray();
    ASSERT_EQ(stored.size(), 3u);
    // The total is worked out from the chosen base: 40 cartons of 12 make 480 single units.
    EXPECT_EQ(stored[2].toMap().value("total_unite"), Value(480));
    EXPECT_EQ(stored[2].toMap().value("prix_vente"), Value(850000));
    EXPECT_EQ(visibleCount(page.get(), "unit_row"), 3);

    // Editing opens prefilled; deleting asks first.
    firstShown(page.get(), "edit_unit")->click();
    settle();
    auto* edit = qobject_cast<BottomSheet*>(ModalOverlay::top(page.get()));
    ASSERT_TRUE(edit);
    // The first edit button belongs to the first unit of the product.
    EXPECT_EQ(edit->findChild<QLineEdit*>("nom")->text(), "Unité");
    // Closed without saving, so the next overlay on top is the dialog that confirms the deletion.
    edit->close();
    settle();
    firstShown(page.get(), "delete_unit")->click();
    settle();
    auto* dialog = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(page.get()));
    ASSERT_TRUE(dialog);
    button(dialog, ::tr("yes"))->click();
    settle();
    w.spin();
    // Back from 3 units to 2 after one deletion.
    EXPECT_EQ(w.data("produits/p1").value("conditionnements").toArray().size(), 2u);
    // Deleting a unit does not touch the product's own selling price.
    EXPECT_EQ(w.data("produits/p1").value("prix_vente"), Value(6500));
}

// Saves pictures of four cases in every language and at both widths. It checks only that each file
// could be written, so the look itself is judged by eye.
TEST_F(DetailViews, RendersInBothLanguagesAtDesktopAndPhoneWidths) {
    lots();
    const QString image = storedPicture();
    // A product without stock, units, barcodes or picture, which shows the page at its shortest.
    const Map service{{"id", "s1"}, {"nom", "Installation climatiseur (main d'œuvre)"}, {"suivre_stock", false},
                      {"prix_vente", 150000}, {"categorie", Map{{"nom", "Services"}}},
                      {"description", "Pose et mise en service d'un climatiseur split, déplacement compris."}};
    struct Case {
        QString name;
        Map product;
        bool sheet = false;
        // Only read when sheet is set; it then chooses between editing an existing unit and adding
        // a new one.
        bool editSheet = false;
    };
    const std::vector<Case> cases = {
        {"tracked", trackedProduct(image)},
        {"service", service},
        {"sheet_add", trackedProduct(image), true},
        {"sheet_edit", trackedProduct(image), true, true},
    };
    const std::vector<QSize> sizes = {QSize(1280, 800), QSize(390, 844)};
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const Case& c : cases) {
            for (const QSize& size : sizes) {
                // A new page for every size, and open() stores the product again, so no case
                // inherits anything from the one before.
                auto page = open(c.product);
                page->resize(size);
                page->show();
                settle();
                if (c.sheet) {
                    // With an id the sheet opens on that unit, here the carton; without one it
                    // starts empty.
                    if (c.editSheet) page->openUnitSheet(QStringLiteral("c1"));
                    else page->openUnitSheet();
                    settle();
                }
                // The three texts are filled in by one call and the width then takes the last
                // marker, so each combination gets its own file.
                const QString path = QStringLiteral("%1/detail_%2_%3_%4.png").arg(renders::renderDir("stock"), c.name, locale).arg(size.width());
                EXPECT_TRUE(page->grab().save(path)) << path.toStdString();
                if (!c.sheet) {
                    // The whole content, below the fold included.
                    QWidget* inner = page->findChild<QScrollArea*>("detailScroll")->widget();
                    // Grabbing the scrolled widget instead of the page gives the full height.
                    // Cases with a sheet are left out, as this grab takes only the scrolled
                    // content.
                    const QString full = QStringLiteral("%1/detail_%2_%3_%4_full.png").arg(renders::renderDir("stock"), c.name, locale).arg(size.width());
                    EXPECT_TRUE(inner->grab().save(full)) << full.toStdString();
                }
            }
        }
    }
    // Prints the folder, so the pictures can be found after a run.
    std::cout << "product detail renders: " << renders::renderDir("stock").toStdString() << std::endl;
}
