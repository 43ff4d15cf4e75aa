/*
 * Drives the expense sheets on a real page: the choice between money out and money in, the
 * two-step wizard, the cash entry, the detail with its receipt, and the cancel dialog. A test
 * opens a sheet through DepensePage, finds its widgets in the top modal overlay, acts on them,
 * lets the event loop settle, then checks the widgets or the stored expense. SetUp() stores one
 * drawn receipt both as the image loader's cached file and as the file the picker returns, so it
 * needs neither a download nor a file dialog.
 */
#include "expenses/ui/depense_entry_sheet.h"

#include "cash/caisse.h"
#include "catalogue/produit_image_loader.h"
#include "expenses/depense_page_state.h"
#include "expenses/ui/depense_page.h"
#include "expenses/ui/receipt_thumb.h"
#include "expenses/ui/receipt_viewer.h"
#include "expenses_ui_fixture.h"
#include "foundation/app_translations.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/tap_widgets.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using docdb::Map;
using docdb::Value;

namespace {

const QString kReceiptUrl = QStringLiteral("https://files.test/depenses/B1/r1.jpg");

// Answers a pick at once with the file set in SetUp(). With no file set it returns an empty list,
// as if nothing had been chosen.
struct FixedPicker : FilePicker {
    std::optional<QString> file;
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override {
        std::vector<PickedFile> out;
        if (file) out.push_back(PickedFile{*file, QFileInfo(*file).fileName(), 0});
        co_return out;
    }
};

class DepenseEntrySheetTest : public ExpensesUiTest {
protected:
    void SetUp() override {
        ExpensesUiTest::SetUp();
        images = std::make_unique<ProduitImageLoader>(world.http(), dir.path());
        // The receipt as the loader keeps it once fetched.
        QImage photo(640, 900, QImage::Format_RGB32);
        photo.fill(QColor(0xF5, 0xE6, 0xC8));
        {
            // The inner scope ends the painter before the image is saved, as QPainter must finish
            // before its device is used elsewhere.
            QPainter paint(&photo);
            paint.setPen(QPen(QColor(0x55, 0x44, 0x33), 6));
            for (int y = 120; y < 820; y += 70) paint.drawLine(60, y, 580, y);
            paint.drawRect(40, 40, 560, 820);
        }
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        photo.save(&b, "JPG");
        // The loader looks for a picture under the SHA-256 of its address, in hex and without an
        // extension. The name must be built the same way here, or the file is not found and the
        // receipt would have to be fetched.
        QFile cached(dir.path() + "/" + QCryptographicHash::hash(kReceiptUrl.toUtf8(), QCryptographicHash::Sha256).toHex());
        ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
        cached.write(jpeg);
        cached.close();
        QFile pic(dir.path() + "/facture_carburant.jpg");
        ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
        pic.write(jpeg);
        picker.file = pic.fileName();
    }
    // The window is made active so that setFocus() and key events work on its fields. The caller
    // owns the page, while the loader and picker handed to it belong to the fixture, which
    // outlives the test body.
    std::unique_ptr<DepensePage> page(QSize size) {
        DepensePageArgs args;
        args.boutique = shop;
        auto p = std::make_unique<DepensePage>(DepensePageSources{till(), {}}, args, nav, *images, toasts, picker);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Null when no overlay is open and also when the top one is of another type.
    template <typename T>
    T* top(QWidget* p) {
        return qobject_cast<T*>(ModalOverlay::top(p));
    }
    // Looks the form up anew, as callers do after a choice that changes the fields. Null means
    // that the top overlay holds no such form, which the save test reads as a closed sheet.
    DepenseEntryForm* entryForm(QWidget* p) {
        ModalOverlay* o = ModalOverlay::top(p);
        return o ? o->findChild<DepenseEntryForm*>() : nullptr;
    }
    // Selects by the item's data, not its text. setCurrentIndex() does not emit activated, which
    // Qt keeps for a user's own choice, so the signal is sent by hand. A failed ASSERT leaves this
    // helper only, and the test goes on.
    void choose(DepenseEntryForm* f, const QString& combo, const QString& value) {
        auto* c = f->findChild<QComboBox*>(combo);
        ASSERT_TRUE(c) << combo.toStdString();
        const int i = c->findData(value);
        ASSERT_GE(i, 0) << value.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
        settle(2);
    }
    // Selecting the old text first makes the keys replace it. The text arrives as key events, so
    // any validator on the field takes part as it does for a user.
    void type(DepenseEntryForm* f, const QString& field, const QString& text) {
        auto* e = f->findChild<QLineEdit*>(field);
        ASSERT_TRUE(e) << field.toStdString();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void tap(QWidget* w) {
        ASSERT_TRUE(w);
        const QPoint c = w->rect().center();
        QTest::mousePress(w, Qt::LeftButton, {}, c);
        QTest::mouseRelease(w, Qt::LeftButton, {}, c);
        settle(2);
    }
    // The counter is static, so ids run on through the whole test program and no two movements
    // made here share one.
    QString depenseWith(const Map& extra) {
        static int n = 0;
        const QString id = QStringLiteral("d%1").arg(++n);
        putMovement(id, extra);
        return id;
    }
    Depense read(const QString& id) { return Depense::fromJson(id, doc("depenses/" + id)); }

    // Declared before images so that it is destroyed after it: the loader goes first, then the
    // folder it works in is removed.
    QTemporaryDir dir;
    std::unique_ptr<ProduitImageLoader> images;
    FixedPicker picker;
};

}  // namespace

TEST_F(DepenseEntrySheetTest, WithoutASessionOfTodayNoFormOpens) {
    auto p = page(renders::desktop);
    // Without a session of today the call returns null and puts a message box on top instead. The
    // box is closed afterwards so that the next call starts from a bare page.
    EXPECT_EQ(p->newOperation(), nullptr);
    auto* dialog = top<MessageBoxDialog>(p.get());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(renders::findingsIn(dialog, {{AppTranslations::tr("expense_cash_closed_title")}, {}, {}}).size());
    ModalOverlay::closeTop(QVariant(), p.get());
    EXPECT_EQ(p->openEntry(true), nullptr);
    ModalOverlay::closeTop(QVariant(), p.get());
    // Even an edit of a bank expense.
    const Depense bank = read(depenseWith({{"caissier", awa.toJson()}}));
    EXPECT_EQ(p->openEdit(bank), nullptr);
}

TEST_F(DepenseEntrySheetTest, TheWizardAsksTheChequeOnlyForAChequeAndSavesInTwoSteps) {
    const QString session = openToday();
    auto p = page(renders::desktop);
    ASSERT_TRUE(p->newOperation());
    tap(ModalOverlay::top(p.get())->findChild<QWidget*>("choiceExpense"));
    settle();
    DepenseEntryForm* f = entryForm(p.get());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->objectName(), "depenseWizard");
    choose(f, "moyen_paiement", "Chèque");
    // Fetched again after each change of payment method, because no_cheque comes and goes with it
    // and the old pointer may no longer be the form on show.
    f = entryForm(p.get());
    EXPECT_TRUE(f->findChild<QLineEdit*>("no_cheque"));
    choose(f, "moyen_paiement", "Virement");
    f = entryForm(p.get());
    EXPECT_FALSE(f->findChild<QLineEdit*>("no_cheque"));
    // A field's own rule stops the step first.
    f->pressPrimary();
    EXPECT_EQ(f->state().step(), 0);
    choose(f, "source", "Banque");
    type(f, "montant", "12000");
    f->pressPrimary();
    settle();
    ASSERT_EQ(f->state().step(), 1);
    EXPECT_TRUE(f->findChild<QWidget*>("wizardStep2"));
    f->pressPrevious();
    settle();
    // Going back must not lose the amount. It is compared with the state's own string, not with
    // "12000", so the form in which the field shows it does not matter.
    EXPECT_EQ(f->findChild<QLineEdit*>("montant")->text(), f->state().values.montant);
    f->pressPrimary();
    settle();
    f->pressPrimary();
    settle(20);
    EXPECT_EQ(entryForm(p.get()), nullptr) << "the sheet closes once saved";
    const auto docs = await(world.db().collection("depenses").get());
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs.docs()[0].data().value("montant").toInt(), 12000);
    // No type was chosen in the wizard, so the saved expense carries the default one.
    EXPECT_EQ(docs.docs()[0].data().value("type_mouvement_cash").toMap().value("nom").toString(), "Autre");
}

TEST_F(DepenseEntrySheetTest, TheDetailOffersWhatTheUserMayAndCancelsThroughTheDialog) {
    grant({"voirDepenses"}, "U1", "Awa");
    const QString session = openToday();
    auto p = page(renders::desktop);
    // A null type makes this movement money in, which the detail names "Entrée d'argent"; the
    // empty description is replaced by a sentence.
    const Depense in = read(depenseWith({{"type_mouvement_cash", Value()}, {"description", ""}, {"justificatif_url", kReceiptUrl}}));
    ASSERT_TRUE(p->openDetail(in));
    settle();
    ModalOverlay* sheet = ModalOverlay::top(p.get());
    QStringList values;
    for (QLabel* l : sheet->findChildren<QLabel*>("detailValue")) values << l->text();
    EXPECT_TRUE(values.contains("Entrée d'argent"));
    EXPECT_TRUE(values.contains("Aucune description"));
    EXPECT_TRUE(sheet->findChild<QPushButton*>("detailEdit"));
    auto* thumb = sheet->findChild<ReceiptThumb*>();
    ASSERT_TRUE(thumb);
    // The picture decodes off the UI thread: on a busy machine it takes more than a few turns.
    EXPECT_TRUE(waitUntil([&] { return thumb->state() == ReceiptThumb::State::picture; }, "the receipt's picture"));
    ModalOverlay::closeTop(QVariant(), p.get());

    // 25 hours old, without the right: only "Fermer".
    const Depense old = read(depenseWith({{"date_depense", Value(world.clock.now().addSecs(-25 * 3600))}}));
    ASSERT_TRUE(p->openDetail(old));
    EXPECT_TRUE(ModalOverlay::top(p.get())->findChild<QPushButton*>("detailClosed"));
    EXPECT_FALSE(ModalOverlay::top(p.get())->findChild<QPushButton*>("detailEdit"));
    ModalOverlay::closeTop(QVariant(), p.get());

    // A broken address shows the broken picture.
    ReceiptThumb broken("https://nowhere.test/x.jpg", *images);
    EXPECT_TRUE(waitUntil([&] { return broken.state() == ReceiptThumb::State::broken; }, "the broken receipt"));

    const Depense fromTill = read(depenseWith({{"source", "Caisse"}, {"montant", 25000}}));
    auto* confirm = p->confirmCancel(fromTill);
    ASSERT_TRUE(confirm);
    QPushButton* yes = nullptr;
    for (QPushButton* b : confirm->findChildren<QPushButton*>())
        if (b->text() == AppTranslations::tr("expense_cancel_confirm")) yes = b;
    ASSERT_TRUE(yes);
    yes->click();
    settle(20);
    EXPECT_TRUE(waitUntil([&] { return read(fromTill.id).annulee; }, "the cancelled expense"));
    // Cancelling an expense paid from the till puts its money back into today's session: the
    // transactions add up to +25000.
    qint64 sum = 0;
    for (const PosTransaction& t : transactionsOf(session)) sum += t.amount;
    EXPECT_EQ(sum, 25000);
}

TEST_F(DepenseEntrySheetTest, Renders) {
    openToday();
    const Depense withReceipt = read(depenseWith({{"justificatif_url", kReceiptUrl}, {"description", "Carburant du groupe"}}));
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            // Each shot is saved as a picture and also checked: expect lists texts first, then
            // object names, and an empty findings string means that the check found nothing to
            // report.
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(p->grab().save(renders::renderDir("expenses") + "/depense_" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            p->newOperation();
            shoot("choice", {{AppTranslations::tr("expense_choose_action"), AppTranslations::tr("expense_out_action"),
                              AppTranslations::tr("expense_in_action")},
                             {"choiceExpense", "choiceCashEntry"},
                             {}});
            // closeTop() returns false once nothing is open, so this clears stacked overlays
            // however many there are.
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            settle();

            p->openEntry(false);
            settle();
            DepenseEntryForm* f = entryForm(p.get());
            ASSERT_TRUE(f);
            choose(f, "source", "Banque");
            f = entryForm(p.get());
            type(f, "montant", "12000");
            choose(f, "moyen_paiement", "Chèque");
            f = entryForm(p.get());
            type(f, "no_cheque", "CH-0042");
            shoot("wizard_step1", {{AppTranslations::tr("expense_add_out"), AppTranslations::tr("expense_step_basic"),
                                    AppTranslations::tr("expense_check_number"), AppTranslations::tr("next")},
                                   {"wizardProgress", "no_cheque"},
                                   {}});
            f->pressPrimary();
            settle();
            // The picker answers with the file from SetUp(), so step 2 must now show its name and
            // the receiptPicked widget.
            tap(f->findChild<QPushButton*>("receiptAdd"));
            settle();
            shoot("wizard_step2", {{AppTranslations::tr("expense_step_details"), AppTranslations::tr("expense_receipt_optional"),
                                    "facture_carburant.jpg", AppTranslations::tr("previous"), AppTranslations::tr("save")},
                                   {"receiptPicked"},
                                   {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            settle();

            p->openEntry(true);
            shoot("cash_entry", {{AppTranslations::tr("expense_add_in"), AppTranslations::tr("expense_amount_in"),
                                  AppTranslations::tr("expense_payer"), AppTranslations::tr("expense_receipt_add")},
                                 {"cashEntryForm"},
                                 {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            settle();

            p->openDetail(withReceipt);
            // The first titles are literals, not translation keys, so the same French words are
            // expected in both languages.
            shoot("detail", {{"Détail de la dépense", "Informations détaillées", "Carburant du groupe", "Modifier",
                              AppTranslations::tr("expense_cancel_confirm")},
                             {"receiptThumb", "detailAmount"},
                             {}});
            auto* thumb = ModalOverlay::top(p.get())->findChild<ReceiptThumb*>();
            ASSERT_TRUE(thumb);
            tap(thumb);
            auto* viewer = top<ReceiptViewer>(p.get());
            ASSERT_TRUE(viewer);
            viewer->zoomBy(1.5);
            EXPECT_DOUBLE_EQ(viewer->zoom(), 1.5);
            // 1.5 times 100 would be 150, so the zoom stops at kMaxZoom. Dividing by 100
            // afterwards shrinks the picture again for the shot.
            viewer->zoomBy(100);
            EXPECT_DOUBLE_EQ(viewer->zoom(), ReceiptViewer::kMaxZoom);
            viewer->zoomBy(1.0 / 100);
            shoot("viewer", {{}, {"receiptViewerClose", "receiptViewerPicture"}, {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            settle();

            p->confirmCancel(withReceipt);
            shoot("cancel_dialog", {{AppTranslations::tr("expense_cancel_title"), AppTranslations::tr("expense_cancel_message"),
                                     AppTranslations::tr("expense_cancel_confirm")},
                                    {"depenseCancelDialog"},
                                    {}});
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
            settle();
        }
    }
    // The locale is shared by the whole program, so later tests must find the default again.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
