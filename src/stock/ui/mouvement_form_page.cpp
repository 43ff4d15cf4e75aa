/*
 * Shows a stock entry or exit as a grid of cards, one for each cell of the form, between a summary
 * strip and a fixed footer. The form object holds the quantities and does the saving; the page
 * hands it hooks for the key pad, the lot sheet, error toasts and closing, and redraws in
 * refresh() when it signals a change. Card taps go to the form by cell index, so cards_ and the
 * form's cells must stay in the same order. Cards are built anew when the column count changes,
 * while refresh() only rewrites what they show.
 */
#include "stock/ui/mouvement_form_page.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "session/boutique_keys.h"
#include "shell/ui/module_page_frame.h"
#include "stock/mouvement.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace {

const QColor kExitOrange{0xF5, 0x7C, 0x00};

QLabel* text(const QString& s, int size, int weight, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(s, parent);
    // Product, shop and note texts come from data. Without plain text, QLabel would guess the
    // format and could render a name holding tags as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

QToolButton* stepButton(const QString& icon, const QString& name, std::function<void()> onTap, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::brand, 20));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "roundIcon");
    // The button is also the connection's context, so the callback goes away with the card it sits
    // on.
    QObject::connect(b, &QToolButton::clicked, b, [cb = std::move(onTap)] { guardedTap(cb); });
    return b;
}

// "label" over "value", for the summary strip.
QWidget* figure(const QString& label, QLabel** valueOut, QWidget* parent) {
    // The value label starts empty and is handed back through valueOut; refresh() writes the
    // number later.
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(text(label, 12, 600, Theme::slate, w));
    *valueOut = text(QString(), 20, 800, Theme::darkText, w);
    l->addWidget(*valueOut);
    return w;
}

}  // namespace

// images_ is taken from sources in the initializer list, before the body moves sources into the
// form.
MouvementFormPage::MouvementFormPage(docdb::Map request, StockSources sources, ToastCenter& toasts, Navigator& nav, QWidget* parent)
    : QWidget(parent), nav_(nav), toasts_(toasts), images_(sources.images) {
    setObjectName(QStringLiteral("MouvementFormPage"));
    MouvementForm::Hooks hooks;
    // The hooks are held by the form and may run after a wait, so they carry a guarded pointer
    // that turns null when the page is destroyed, not a bare this.
    QPointer<MouvementFormPage> self(this);
    hooks.keyPad = [self](QString title) -> QCoro::Task<qint64> {
        KeyPadState::Options o;
        o.title = title;
        QCoro::Task<qint64> pad = KeyPad::dorvikKeyPad(o, self);
        // Past this wait only n is used. It lives in the coroutine's frame, whereas self is a
        // capture and lives in the lambda object held by the hooks.
        const qint64 n = co_await pad;
        co_return n;
    };
    hooks.lotSheet = [self](std::vector<Produit> produits) -> QCoro::Task<bool> {
        // With the page gone there is nowhere to show the sheet, and the form is told it was not
        // confirmed.
        if (!self) co_return false;
        QCoro::Task<bool> sheet = self->lotSheet(std::move(produits));
        const bool confirmed = co_await sheet;
        co_return confirmed;
    };
    // The hook receives title then message, but errorMessage() takes the message first. The toast
    // center is held by reference and must outlive the form.
    hooks.errorToast = [&toasts](QString title, QString message) { MakeForm::errorMessage(toasts, message, title); };
    hooks.closePage = [self] {
        if (self) self->nav_.back();
    };
    // The page is the form's parent, so the form is destroyed with it and form_ needs no delete.
    form_ = new MouvementForm(std::move(request), std::move(sources), std::move(hooks), this);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("mouvementFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 12, 16, 12);
    bl->setSpacing(12);

    // Header card.
    const bool entry = form_->isEntry();
    Card* header = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), body);
    header->setObjectName(QStringLiteral("mouvementHeader"));
    auto* hl = new QHBoxLayout(header);
    const QMargins sm = Card::shadowMargins();
    // The padding is counted from inside the shadow margins, so the content keeps its 14 and 12 px
    // whatever size the shadow has.
    hl->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    hl->setSpacing(12);
    const QColor accent = entry ? Theme::brand : kExitOrange;
    auto* icon = Icons::label(entry ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), accent, 28, header);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    Theme::setLook(icon, "iconTile large");
    hl->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text(T("stock_movement"), 13, 600, Theme::slate, header));
    const QString shopName = form_->boutique().value(BoutiqueKeys::nom).toString();
    auto* shop = text(shopName.isEmpty() ? QStringLiteral("—") : shopName, 18, 800, Theme::darkText, header);
    shop->setObjectName(QStringLiteral("mouvementShop"));
    texts->addWidget(shop);
    if (!form_->note().isEmpty()) {
        auto* note = text(form_->note(), 13, 500, Theme::slateDark, header);
        note->setObjectName(QStringLiteral("mouvementNote"));
        note->setWordWrap(true);
        // A long note is held to about two lines: with a line spacing of 17 px the label gets at
        // most 36 px.
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(note);
    }
    hl->addLayout(texts, 1);
    hl->addWidget(ModulePageUi::statusChip(accent, entry ? T("stock_entry") : T("stock_exit")), 0, Qt::AlignTop);
    bl->addWidget(header);

    // Summary strip.
    Card* strip = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), body);
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(sm.left() + 14, sm.top() + 10, sm.right() + 14, sm.bottom() + 10);
    sl->addWidget(figure(T("articles"), &articles_, strip), 1);
    sl->addWidget(figure(T("total_units_moved"), &units_, strip), 1);
    // figure() has just set both pointers, so the names can be given only after the two calls
    // above.
    articles_->setObjectName(QStringLiteral("mouvementArticles"));
    units_->setObjectName(QStringLiteral("mouvementUnits"));
    bl->addWidget(strip);

    auto* instructions = text(T("movement_instructions"), 13, 500, Theme::slate, body);
    instructions->setWordWrap(true);
    bl->addWidget(instructions);

    grid_ = new QWidget(body);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(10);
    bl->addWidget(grid_);
    bl->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Fixed footer.
    auto* footer = new QWidget(content);
    footer->setObjectName(QStringLiteral("mouvementFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(footer, "footerBar");
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(16, 10, 16, 12);
    auto* ft = new QVBoxLayout;
    ft->setSpacing(0);
    ft->addWidget(text(T("total_units_moved"), 12, 600, Theme::slate, footer));
    footerUnits_ = text(QString(), 18, 800, Theme::darkText, footer);
    footerUnits_->setObjectName(QStringLiteral("mouvementFooterUnits"));
    ft->addWidget(footerUnits_);
    fl->addLayout(ft);
    fl->addStretch(1);
    save_ = PrimaryButton::make(T("finish_and_save"), [this] { pressSave(); }, false);
    save_->setObjectName(QStringLiteral("mouvementSave"));
    save_->setMinimumWidth(220);
    fl->addWidget(save_);
    outer->addWidget(footer);

    ModulePageSetup setup;
    setup.title = T("stock_movement");
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame_);

    // Connected once the labels and the save button exist, because refresh() writes to them
    // without checking for null.
    connect(form_, &MouvementForm::changed, this, &MouvementFormPage::refresh);
    rebuildCards();
    refresh();
}

int MouvementFormPage::columns() const {
    const QWidget* w = window();
    // The window's size counts once it is on screen; until then the page's own size is the only
    // one to go by.
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    if (isMobile(ScreenMetrics{QSizeF(size), 1.0})) return 1;
    // A mobile size has already returned 1, so what is left is three columns on a desktop width
    // and two on the rest.
    return dorvikDeviceType(double(size.width())) == DeviceType::desktop ? 3 : 2;
}

void MouvementFormPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Most resizes keep the column count, and the cards then stay as they are; the layout alone
    // stretches them.
    if (columns() != columns_) rebuildCards();
}

QWidget* MouvementFormPage::card(int cell) const {
    // An index outside the grid gives null, so callers must check the result.
    return cell >= 0 && size_t(cell) < cards_.size() ? cards_[size_t(cell)] : nullptr;
}

QWidget* MouvementFormPage::buildCard(int cell) {
    // The index must be valid, as it is not checked here. The card is made without its quantity,
    // hint text or highlight, which refresh() fills in afterwards.
    const MouvementForm::Cell& c = form_->cells()[size_t(cell)];
    auto* card = new Card(grid_);
    card->setObjectName(QStringLiteral("mouvementUnitCard"));
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 12, sm.top() + 10, sm.right() + 12, sm.bottom() + 10);
    l->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // A line without a picture shows the product placeholder.
    const QString image = c.produit.image.trimmed();
    top->addWidget(createImageContainer(images_, Qt::KeepAspectRatioByExpanding, image.isEmpty() ? std::nullopt : std::optional<QString>(image),
                                        52, 52, card));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = text(c.produit.nom, 14, 700, Theme::darkText, card);
    name->setObjectName(QStringLiteral("unitProduct"));
    // A label that does not wrap asks for the full width of its text. A minimum of 1 px lets the
    // layout squeeze a long name instead of widening the card past its column.
    name->setMinimumWidth(1);
    names->addWidget(name);
    auto* unit = text(c.item.value(ConditionnementKeys::nom).toString(), 12, 500, Theme::slate, card);
    unit->setMinimumWidth(1);
    names->addWidget(unit);
    top->addLayout(names, 1);
    l->addLayout(top);

    auto* hint = text(QString(), 12, 700, Theme::orange, card);
    hint->setObjectName(QStringLiteral("unitLotHint"));
    hint->setCursor(Qt::PointingHandCursor);
    // The product's id is kept rather than the cell reference, and the product is looked up again
    // at the tap. If the form no longer has it, the tap does nothing.
    DebouncedTap::wrap(hint, [this, id = c.produit.id] {
        for (const Produit& p : form_->produits())
            if (p.id == id) {
                // The page and the product are passed as parameters because a coroutine keeps its
                // parameters in its frame. Captures would belong to this temporary lambda, which
                // is gone as soon as the statement ends.
                runInBackground(
                    [](QPointer<MouvementFormPage> self, Produit produit) -> QCoro::Task<void> {
                        if (!self) co_return;
                        QCoro::Task<bool> sheet = self->lotSheet({produit});
                        co_await sheet;
                    }(QPointer<MouvementFormPage>(this), p),
                    logBackgroundFailure(QStringLiteral("lot sheet")));
                return;
            }
    });
    l->addWidget(hint);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    // The index is captured by value, so the buttons of this card act on the same cell for as long
    // as the card lives.
    controls->addWidget(stepButton(QStringLiteral("remove"), QStringLiteral("unitMinus"), [this, cell] { form_->minus(cell); }, card));
    auto* qty = new QPushButton(card);
    qty->setObjectName(QStringLiteral("unitQuantity"));
    qty->setCursor(Qt::PointingHandCursor);
    qty->setFlat(true);
    Theme::setLook(qty, "quantity");
    connect(qty, &QPushButton::clicked, this, [this, cell] {
        // refresh() disables the minus and plus tool buttons during a save but not this push
        // button, so the tap is turned away here.
        if (form_->isSaving()) return;
        runInBackground(form_->typeQuantity(cell), logBackgroundFailure(QStringLiteral("typed quantity")));
    });
    controls->addWidget(qty, 1);
    controls->addWidget(stepButton(QStringLiteral("add"), QStringLiteral("unitPlus"), [this, cell] { form_->plus(cell); }, card));
    l->addLayout(controls);
    return card;
}

void MouvementFormPage::rebuildCards() {
    // Stored first, since the placing below divides by it and resizeEvent() compares against it.
    // columns() gives at least 1, so the division holds.
    columns_ = columns();
    for (QWidget* c : cards_) {
        // deleteLater() waits for the event loop; hiding the old card at once keeps it from
        // showing among the new ones.
        c->hide();
        c->deleteLater();
    }
    cards_.clear();
    for (int i = 0; i < int(form_->cells().size()); ++i) {
        QWidget* c = buildCard(i);
        // Cells fill row by row: with 3 columns, cell 4 lands in row 1, column 1.
        gridLayout_->addWidget(c, i / columns_, i % columns_);
        cards_.push_back(c);
    }
    // All three possible columns are set, not just those in use. Going from 3 to 1, columns 1 and
    // 2 drop to stretch 0; otherwise they would go on taking an empty share of the width.
    for (int col = 0; col < 3; ++col) gridLayout_->setColumnStretch(col, col < columns_ ? 1 : 0);
    refresh();
}

void MouvementFormPage::refresh() {
    // refresh() runs on many changes, so the wait dialog is touched only when the saving state
    // flips. waitShown_ remembers what was last asked for.
    if (form_->isSaving() != waitShown_) {
        waitShown_ = form_->isSaving();
        MakeForm::waitWidget(waitShown_);
    }
    // Products with a quantity over all products of the form, such as "2 / 5".
    articles_->setText(QStringLiteral("%1 / %2").arg(form_->selectedProductsCount()).arg(form_->produits().size()));
    units_->setText(QString::number(form_->totalUnits()));
    footerUnits_->setText(QString::number(form_->totalUnits()));
    save_->setText(form_->isSaving() ? T("saving_in_progress") : T("finish_and_save"));
    const bool ready = form_->hasSelection() && !form_->isSaving();
    // Only the look changes here and the button still takes taps; pressSave() asks the form
    // whether a save may start.
    save_->setProperty("looksEnabled", ready);
    Theme::setLook(save_, ready ? "primary" : "primary idle");
    if (form_->cells().size() != cards_.size()) return;  // emptied by a save: the page is closing
    for (size_t i = 0; i < cards_.size(); ++i) {
        QWidget* c = cards_[i];
        const qint64 q = form_->quantity(int(i));
        // The cast holds because cards_ is filled only from buildCard(), which creates a Card.
        auto* card = static_cast<Card*>(c);
        card->setBorderColor(q > 0 ? Theme::brand : CheckoutUiTheme::cardBorder());
        card->setFill(q > 0 ? QColor(0xE8, 0xF5, 0xE9) : QColor(Qt::white));
        card->setProperty("highlighted", q > 0);
        // Found by the object name given in buildCard() and used without a null check, so the two
        // names must be changed together.
        c->findChild<QPushButton*>(QStringLiteral("unitQuantity"))->setText(QString::number(q));
        for (auto* b : c->findChildren<QToolButton*>()) b->setEnabled(!form_->isSaving());
        auto* hint = c->findChild<QLabel*>(QStringLiteral("unitLotHint"));
        const bool shows = form_->showsLotHint(int(i));
        hint->setVisible(shows);
        if (shows) {
            // A hint from the form is shown in the brand colour. Without one, the general expiry
            // text appears in orange to call for input.
            const std::optional<QString> h = form_->lotHint(int(i));
            hint->setText(h ? *h : T("expiry_lot_hint"));
            Theme::setTone(hint, h ? Theme::Tone::brand : Theme::Tone::orange);
        }
    }
}

void MouvementFormPage::pressSave() {
    // The button can be tapped even in its idle look, so the form's refusal is what stops the
    // question from opening.
    if (!form_->canAskToSave()) return;
    QPointer<MouvementFormPage> self(this);
    MessageBox::ConfirmOptions o;
    o.onConfirmColor = Theme::brand;
    MessageBox::confirm(
        T("confirm_operation"),
        [self] {
            // The confirm dialog goes first, before the save puts up its own wait dialog through
            // refresh().
            ModalOverlay::closeTop();
            if (self) runInBackground(
                [](QPointer<MouvementFormPage> page) -> QCoro::Task<void> {
                    // The pointer came in as a parameter, for the same reason as in the lot hint's
                    // tap, and is checked again before the form is reached.
                    if (!page) co_return;
                    QCoro::Task<bool> save = page->form_->save();
                    co_await save;
                }(self),
                logBackgroundFailure(QStringLiteral("movement save")));
        },
        T("confirm"), o, this);
}
