/*
 * Leads the user through the two steps that start a stock movement, and builds three smaller
 * sheets for the movement pages. In the view, sheet_ holds the answers and the current step, while
 * rebuild draws whatever step that is; field callbacks write to sheet_ and pressNext asks it what
 * comes next. Shops are read in the background, so the first step appears at once and is redrawn
 * when they arrive. After the last step the sheet closes and the collected request is pushed to
 * the creation route. The smaller sheets share titledSheet for their frame.
 */
#include "stock/ui/new_mouvement_sheet_view.h"

#include "catalogue/produit_editor_args.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "stock/mouvement.h"
#include "stock/ui/mouvement_form_page.h"
#include "stock/ui/mouvement_produit_picker.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns a card without a parent, for the caller to place in a layout. Each child sits in a
// holder with side margins of 14, so the title strip can run the full width of the card while the
// fields stay inset.
QWidget* sectionCard(const QString& title, const QList<QWidget*>& children) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("movementTypeCard"));
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left(), sm.top(), sm.right(), sm.bottom() + 12);
    l->setSpacing(10);
    auto* strip = new QWidget(card);
    strip->setObjectName(QStringLiteral("sectionStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(strip, "cardStrip");
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(14, 10, 14, 10);
    sl->addWidget(Icons::label(QStringLiteral("swap_horiz"), Theme::brand, 20, strip));
    sl->addWidget(HeadingKit::label(title.toUpper(), HeadingKit::heading(14), strip), 1);
    l->addWidget(strip);
    for (QWidget* c : children) {
        auto* holder = new QWidget(card);
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(14, 0, 14, 0);
        hl->addWidget(c);
        l->addWidget(holder);
    }
    return card;
}

// Puts the handle, the header and a scrolling body into a new sheet, opens it and returns it
// already open. An object name set by the caller therefore comes after opening.
BottomSheet* titledSheet(QWidget* context, double factor, const QString& icon, const QString& title, QWidget* body,
                         BottomSheet::Height mode = BottomSheet::Height::Exact) {
    auto* sheet = new BottomSheet(context, factor, mode);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(icon, QString(), title));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sheetBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of body. Qt expects the body to have its layout before this
    // call, so callers fill it first.
    scroll->setWidget(body);
    l->addWidget(scroll, 1);
    sheet->open();
    return sheet;
}

}  // namespace

NewMouvementSheetView::NewMouvementSheetView(StockSources sources, ToastCenter& toasts, Utilisateur user, Navigator& nav, BarcodeWedgeFilter* scanner,
                                             QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), user_(std::move(user)), nav_(nav), toasts_(toasts), scanner_(scanner), form_(new FormState(this)) {
    setObjectName(QStringLiteral("NewMouvementSheet"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Draws the first step right away, still without the shop field; the read started next adds it
    // through setShops.
    rebuild();
    runInBackground(readShops(QPointer<NewMouvementSheetView>(this), user_, sources_.db, sources_.guard), logBackgroundFailure(QStringLiteral("sheet shops")));
}

// Gets everything it uses as parameters and holds the view through a QPointer, because the user
// can close the sheet while the read is waiting. guard is a plain reference and has to outlive the
// read.
QCoro::Task<void> NewMouvementSheetView::readShops(QPointer<NewMouvementSheetView> self, Utilisateur user,
                                                  docdb::Database db, WriteGuardService& guard) {
    std::vector<Boutique> shops;
    try {
        QCoro::Task<docdb::QuerySnapshot> get = Boutique::get(db, user).get(firestoreReadOptions(guard));
        const docdb::QuerySnapshot snap = co_await get;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            // A document that cannot be turned into a shop is skipped by itself; the outer catch
            // would give up the whole list.
            try {
                shops.push_back(Boutique::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
                continue;
            }
        }
    } catch (const std::exception&) {
        // Without shops the drop-down stays hidden and nothing can be picked.
        co_return;
    }
    // The view may have been deleted during the await, in which case the result is dropped.
    if (self) self->setShops(std::move(shops));
}

void NewMouvementSheetView::setShops(std::vector<Boutique> shops) {
    sheet_.setShops(std::move(shops), user_);
    // Set even when the list is empty: it records that the read succeeded, not that there are
    // shops.
    shopsRead_ = true;
    // Only the first step shows shops. A redraw in the second would replace the product picker and
    // the note field while the user is working in them.
    if (sheet_.step() == 1) rebuild();
}

// Throws away header and body and builds them again from sheet_, for the first drawing, the
// arrival of the shops and the move to step two. Choices survive because the fields of the first
// step start from the values in sheet_. On the first call there is nothing to remove, hence the
// null test.
void NewMouvementSheetView::rebuild() {
    for (QWidget* w : {header_, body_}) {
        if (!w) continue;
        // pressNext gets here from a button inside body_, so that widget must live until its click
        // has been handled. Hiding takes the old parts off the screen at once; deleteLater removes
        // them afterwards.
        w->hide();
        w->deleteLater();
    }
    // The old picker goes with the old body, so the pointer is cleared before anything can use it.
    picker_ = nullptr;
    header_ = HeadingKit::sheetHeader(QStringLiteral("swap_horiz"), QString(), AppTranslations::tr(sheet_.titleKey()));
    layout_->insertWidget(0, header_);
    body_ = new QWidget(this);
    auto* bl = new QVBoxLayout(body_);
    bl->setContentsMargins(16, 0, 16, 0);
    bl->setSpacing(10);
    if (sheet_.step() == 1) {
        QList<QWidget*> fields;
        MakeForm::ComboOptions type;
        if (sheet_.type()) type.initialValue = *sheet_.type();
        type.validator = [](const QVariant& v) { return v.toString().isEmpty() ? T("required") : QString(); };
        // Each change is written to sheet_ immediately; pressNext reads the answers from there and
        // uses form_ only for validation.
        type.onChanged = [this](const QVariant& v) { sheet_.setType(v.toString()); };
        fields << MakeForm::comboBox(*form_, T("movement_type"),
                                     {{Mouvement::entree, T("stock_entry")}, {Mouvement::sortie, T("stock_exit")}},
                                     QStringLiteral("type_mouvement"), type);
        // While the shops are still being read the field is left out instead of being shown empty.
        if (shopsRead_) {
            QList<MakeForm::ComboItem> items;
            for (const Boutique& b : sheet_.shops()) items.push_back({b.id, b.nom});
            MakeForm::ComboOptions shop;
            if (sheet_.chosenShop()) shop.initialValue = sheet_.chosenShop()->id;
            shop.validator = [](const QVariant& v) { return v.toString().isEmpty() ? T("required") : QString(); };
            shop.onChanged = [this](const QVariant& v) { sheet_.chooseShop(v.toString()); };
            fields << MakeForm::comboBox(*form_, T("shop"), items, QStringLiteral("boutique"), shop);
        }
        bl->addWidget(sectionCard(T("movement_type"), fields));
        bl->addStretch(1);
    } else {
        if (sheet_.chosenShop()) {
            // The picker reports a new selection without keeping it: the list is stored in sheet_
            // first and then handed back to the picker, or its chips and check marks would not
            // follow. The null test covers a report made while the constructor is still running,
            // before picker_ is assigned.
            picker_ = new MouvementProduitPicker(sources_, toasts_, *sheet_.chosenShop(), sheet_.picked(), [this](std::vector<Produit> next) {
                sheet_.setPicked(next);
                if (picker_) picker_->setSelection(std::move(next));
            }, std::nullopt, scanner_);
            picker_->offerProductCreation([this, shop = *sheet_.chosenShop()] {
                Navigator& nav = nav_;
                ModalOverlay::closeTop(QVariant(), this);  // the sheet goes first: its view is deleted with it
                nav.pushPage(ProduitEditorArgs{shop});
            });
            bl->addWidget(picker_, 1);
        } else {
            // Without a picker this stretch takes its room and keeps the note and the buttons at
            // the bottom.
            bl->addStretch(1);
        }
        MakeForm::TextFieldOptions note;
        note.maxLine = 2;
        note.onChanged = [this](const QString& s) { sheet_.setNote(s); };
        bl->addWidget(MakeForm::textField(*form_, T("comment"), QStringLiteral("note"), note));
    }
    auto* footer = CheckoutUiTheme::sheetActions(T("cancel"), [this] { pressCancel(); }, [this] { pressNext(); }, T("next"));
    footer->setParent(body_);
    bl->addWidget(footer);
    // Old header and body may still be in the layout, hidden and waiting for deletion. Inserting
    // at 0 and 1 gives new header, new body, old header, old body, so the new pair is on top in
    // the right order.
    layout_->insertWidget(1, body_, 1);
}

// Closes with an invalid QVariant, so no answer is passed on.
void NewMouvementSheetView::pressCancel() { ModalOverlay::closeTop(QVariant(), this); }

// The form check comes first, so that missing fields are marked before sheet_ is asked to move on.
// What happens then depends on its answer: stay, draw the second step, report an empty selection,
// or leave for the creation page.
void NewMouvementSheetView::pressNext() {
    if (!form_->validate()) return;
    const NewMouvementSheet::Next next = sheet_.next();
    switch (next) {
    case NewMouvementSheet::Next::missingChoice: return;
    case NewMouvementSheet::Next::secondStep: rebuild(); return;
    case NewMouvementSheet::Next::noArticle:
        MakeForm::errorMessage(toasts_, T("must_choose_at_least_one_article"), T("empty_product_list"));
        return;
    case NewMouvementSheet::Next::done: {
        // The request and the navigator are taken into locals before the sheet closes, because
        // sheet_ and nav_ are members of the view that goes with it.
        const docdb::Map request = sheet_.request();
        Navigator& nav = nav_;
        // The sheet goes first: its view is deleted with it.
        ModalOverlay::closeTop(QVariant(), this);
        nav.push(MouvementRoutes::create, docdb::Map{{MouvementRoutes::request, request}});
        return;
    }
    }
}

// Puts the view in a sheet, opens it and returns the view. The sheet owns the view, so the pointer
// must not be used once the sheet is gone.
NewMouvementSheetView* NewMouvementSheetView::open(StockSources sources, ToastCenter& toasts, Utilisateur user, Navigator& nav, QWidget* context,
                                                   BarcodeWedgeFilter* scanner) {
    auto* sheet = new BottomSheet(context, 0.92, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("newMouvementSheet"));
    auto* view = new NewMouvementSheetView(std::move(sources), toasts, std::move(user), nav, scanner);
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
    sheet->panelLayout()->addWidget(view, 1);
    sheet->open();
    return view;
}

namespace MouvementSheets {

// Offers view, print and share as rows; a tap closes the sheet and then calls pick. View and print
// both pass false and share passes true, so pick learns only whether a file is wanted. Cancel
// closes without calling pick.
BottomSheet* reportOptions(QWidget* context, std::function<void(bool download)> pick) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("reportOptions"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 0, 16, 16);
    l->setSpacing(8);
    auto* sub = HeadingKit::label(T("analysis_report_subtitle"), HeadingKit::body(Theme::grey), body);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    l->addWidget(sub);
    struct Option {
        const char* icon;
        const char* title;
        const char* subtitle;
        bool download;
    };
    const QList<Option> options = {{"visibility", "view_report", "view_report_subtitle", false},
                                   {"print", "print_report", "print_report_preview", false},
                                   {"share", "share", "share_report_pdf", true}};
    // The handlers are made before the sheet exists, so they share this holder, which is filled in
    // after titledSheet returns. The QPointer inside turns null when the sheet is deleted, and a
    // late tap then finds nothing to close.
    auto sheetRef = std::make_shared<QPointer<BottomSheet>>();
    for (const Option& o : options) {
        auto* row = new Card(body);
        row->setObjectName(QStringLiteral("reportOption"));
        row->setProperty("download", o.download);
        auto* rl = new QHBoxLayout(row);
        const QMargins sm = Card::shadowMargins();
        rl->setContentsMargins(sm.left() + 12, sm.top() + 10, sm.right() + 12, sm.bottom() + 10);
        rl->setSpacing(12);
        rl->addWidget(Icons::label(QString::fromLatin1(o.icon), Theme::brand, 24, row));
        auto* texts = new QVBoxLayout;
        texts->addWidget(HeadingKit::label(T(o.title), HeadingKit::heading(15), row));
        texts->addWidget(HeadingKit::label(T(o.subtitle), HeadingKit::body(Theme::grey, 13), row));
        rl->addLayout(texts, 1);
        rl->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::grey, 22, row));
        DebouncedTap::wrap(row, [sheetRef, pick, download = o.download] {
            if (*sheetRef) (*sheetRef)->close();
            pick(download);
        });
        l->addWidget(row);
    }
    auto* cancel = new QPushButton(T("cancel"), body);
    cancel->setObjectName(QStringLiteral("reportCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    QObject::connect(cancel, &QPushButton::clicked, body, [sheetRef] {
        if (*sheetRef) (*sheetRef)->close();
    });
    l->addWidget(cancel);
    *sheetRef = titledSheet(context, 0.5, QStringLiteral("picture_as_pdf"), T("analysis_report"), body, BottomSheet::Height::FitContent);
    (*sheetRef)->setObjectName(QStringLiteral("reportOptionsSheet"));
    return *sheetRef;
}

// Builds the help sheet from a fixed list of icons and translation keys.
BottomSheet* guide(QWidget* context) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("mouvementGuide"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 0, 16, 16);
    l->setSpacing(12);
    l->addWidget(HeadingKit::label(T("stock_movement_management"), HeadingKit::heading(17), body));
    auto* intro = HeadingKit::label(T("stock_movement_management_description"), HeadingKit::body(), body);
    intro->setWordWrap(true);
    l->addWidget(intro);
    const QList<std::pair<const char*, const char*>> sections = {
        {"add_circle", "create_movement_guide"},   {"swap_horiz", "movement_types_guide"}, {"inventory_2", "article_selection_guide"},
        {"receipt_long", "history_guide"},         {"visibility", "movement_details_guide"}, {"edit", "notes_guide"}};
    for (const auto& [icon, key] : sections) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(Icons::label(QString::fromLatin1(icon), Theme::brand, 24, body), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(HeadingKit::label(T(key), HeadingKit::heading(15), body));
        // One key serves both texts: "history_guide" is the title and "history_guide_description"
        // the paragraph below it. A new section needs both translations.
        auto* d = HeadingKit::label(AppTranslations::tr(QString::fromLatin1(key) + QStringLiteral("_description")), HeadingKit::body(), body);
        d->setWordWrap(true);
        texts->addWidget(d);
        row->addLayout(texts, 1);
        l->addLayout(row);
    }
    l->addStretch(1);
    return titledSheet(context, 0.7, QStringLiteral("help_outline"), T("usage_guide"), body);
}

// Takes over the caller's panel: it is moved into the card and is deleted with the sheet, so the
// caller must neither delete it nor use it after closing.
BottomSheet* detail(QWidget* context, QWidget* panel) {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 0, 16, 16);
    Card* card = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), body);
    auto* cl = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    cl->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    panel->setParent(card);
    cl->addWidget(panel);
    l->addWidget(card);
    BottomSheet* sheet = titledSheet(context, 0.85, QStringLiteral("receipt_long"), T("movements_history"), body);
    sheet->setObjectName(QStringLiteral("mouvementDetailSheet"));
    return sheet;
}

}  // namespace MouvementSheets
