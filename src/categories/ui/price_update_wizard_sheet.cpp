/*
 * Changes the sale and purchase prices of a set of products in a bottom sheet, either product by
 * product on sliding pages or for all at once with a preview. Each edit goes straight to the
 * shared PriceUpdateWizardState, and its changed signal leads to refresh, which reads mode,
 * position, busy flag and preview back into the widgets. A page turn comes from the state through
 * pageRequested, or from a swipe, which tells the state before the pager slides. The finished
 * signal closes the sheet, runs the caller's callback and shows the success message.
 */
#include "categories/ui/price_update_wizard_sheet.h"

#include "categories/ui/produit_card_head.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/entrance_animation.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/money_input.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
QString count(int n) { return QString::number(n); }

QString money(qint64 amount, const QString& devise, bool symbol = true) {
    return Money::moneyFormat(docdb::Value(amount), devise, symbol);
}

QLabel* iconLabel(const QString& name, const QColor& color, int size) {
    auto* l = new QLabel;
    // The label is fixed to the icon's size so that a layout cannot stretch it.
    l->setPixmap(Icons::icon(name, color, size).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

// A money input with the shop's currency code after it.
QWidget* moneyInput(const QString& label, const QString& hint, const QString& devise, const QString& text,
                    const QString& name, QLineEdit** out, std::function<void(const QString&)> onChanged) {
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(8);
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    FieldLook::decorate(edit, hint, QStringLiteral("payments"), QString(), FieldBox::Look::Module);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    MoneyInput::standalone(edit, MoneyField::decimalsOf(devise));
    // The text is read from the field again and not taken from the signal: if another listener has
    // rewritten it in the meantime, onChanged still gets what the field now holds. The field is
    // also the connection's context, so the callback ends with it.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, onChanged = std::move(onChanged)](const QString&) {
        onChanged(edit->text());
    });
    auto* suffix = new QLabel(devise);
    Theme::setText(suffix, 14, 700, Theme::Tone::slate);
    rl->addWidget(edit, 1);
    rl->addWidget(suffix);
    // The field is handed out only to callers that need it later; the returned FieldBox is what
    // goes into the layout.
    if (out) *out = edit;
    return new FieldBox(label, row, FieldBox::Look::Module);
}

QWidget* priceColumn(const QString& caption, const QString& value, Theme::Tone tone) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* c = new QLabel(caption);
    c->setWordWrap(true);  // "Current purchase price" takes two lines on a phone
    Theme::setText(c, 12, 500, Theme::Tone::slate);
    auto* v = new QLabel(value);
    Theme::setText(v, 15, 800, tone);
    l->addWidget(c);
    l->addWidget(v);
    return w;
}

// The old price, and when it changes, struck through with the arrow and the new one.
QWidget* priceComparison(const QString& label, qint64 oldPrice, qint64 newPrice, const QString& devise) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* caption = new QLabel(label);
    Theme::setText(caption, 11, 500, Theme::Tone::grey);
    l->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* old = new QLabel(money(oldPrice, devise, false));
    old->setObjectName(QStringLiteral("oldPrice"));
    Theme::setText(old, 13, 600, Theme::Tone::ink);
    row->addWidget(old);
    // Equal prices stay a single plain figure. From 100 to 120 the 100 is struck through, followed
    // by a rising green arrow and a green 120; from 100 to 80 both arrow and new price take the
    // error colour. Sale and purchase prices are treated alike.
    if (newPrice != oldPrice) {
        QFont f = old->font();
        f.setStrikeOut(true);
        old->setFont(f);
        Theme::setText(old, 13, 500, Theme::Tone::grey);
        const bool up = newPrice > oldPrice;
        row->addWidget(iconLabel(up ? QStringLiteral("trending_up") : QStringLiteral("trending_down"),
                                 up ? Theme::successGreen : Theme::errorRed, 16));
        auto* fresh = new QLabel(money(newPrice, devise, false));
        fresh->setObjectName(QStringLiteral("newPrice"));
        Theme::setText(fresh, 13, 800, up ? Theme::Tone::success : Theme::Tone::error);
        row->addWidget(fresh);
    }
    row->addStretch(1);
    l->addLayout(row);
    return w;
}

QPushButton* outlined(const QString& text, const QString& icon = {}) {
    auto* b = new QPushButton(text);
    Theme::setLook(b, "secondary");
    b->setMinimumHeight(48);
    if (!icon.isEmpty()) b->setIcon(Icons::icon(icon, Theme::brand, 20));
    return b;
}
}  // namespace

// ---- Pager

PricePager::PricePager(PriceUpdateWizardState& state, ProduitImageLoader& images, QWidget* parent)
    : QWidget(parent), state_(state), images_(images) {
    setObjectName(QStringLiteral("pricePager"));
    // Starts on the state's current page, so the first pages built are that one and its
    // neighbours.
    shown_ = state_.currentIndex();
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(300);
    slide_->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation drives a single number, the sideways shift of all pages; each step stores it
    // and places the pages again.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shift_ = v.toInt();
        place();
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        shift_ = 0;
        // The page that slid out was kept for the length of the slide; it can go now unless it is
        // a neighbour.
        keepNeighbours();
    });
    keepNeighbours();
}

// Builds the page for one product. The index must lie within the product list; keepNeighbours, the
// only caller, sees to that. The fields start with the texts the state holds for this product, so
// a page dropped and built again shows what was typed before.
QWidget* PricePager::build(int index) {
    const Produit& p = state_.products()[size_t(index)];
    const QString& devise = state_.shop().devise;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pricePage%1").arg(index));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(14);

    const ProduitCardHead head = ProduitCardHead::make(p, images_, {14, 80, 8, 16});
    // At most two lines of the name: with a line spacing of 20 the label may be 44 high.
    head.name->setMaximumHeight(head.name->fontMetrics().lineSpacing() * 2 + 4);
    auto* prices = new QHBoxLayout;
    prices->addWidget(priceColumn(T("current_sale_price"), money(p.prixVente, devise), Theme::Tone::success), 1);
    prices->addWidget(priceColumn(T("current_purchase_price"), money(p.prixAchat, devise), Theme::Tone::orange), 1);
    head.texts->addLayout(prices);
    l->addWidget(head.card);

    // The id is copied for the callbacks below, which run long after the reference p has gone out
    // of scope.
    const QString id = p.id;
    QLineEdit* sale = nullptr;
    QLineEdit* purchase = nullptr;
    l->addWidget(moneyInput(T("new_sale_price"), T("enter_new_sale_price"), devise, state_.saleText(id), QStringLiteral("saleField"),
                            &sale, [this, id](const QString& t) { state_.setSaleText(id, t); }));
    l->addWidget(moneyInput(T("new_purchase_price"), T("enter_new_purchase_price"), devise, state_.purchaseText(id),
                            QStringLiteral("purchaseField"), &purchase,
                            [this, id](const QString& t) { state_.setPurchaseText(id, t); }));
    l->addStretch(1);
    // The signal names the product whose texts were cleared, and each page built is listening, so
    // the others must ignore it. With the page as context, the connection ends when the page is
    // deleted and the two field pointers are not used after that.
    connect(&state_, &PriceUpdateWizardState::textsCleared, page, [sale, purchase, id](const QString& cleared) {
        if (cleared != id) return;
        sale->clear();
        purchase->clear();
    });
    return page;
}

QLineEdit* PricePager::saleField(int index) const {
    QWidget* p = page(index);
    // Null when the page is not built, which is so for products further than one step from the
    // shown one, apart from a page still sliding out.
    return p ? p->findChild<QLineEdit*>(QStringLiteral("saleField")) : nullptr;
}

QLineEdit* PricePager::purchaseField(int index) const {
    QWidget* p = page(index);
    return p ? p->findChild<QLineEdit*>(QStringLiteral("purchaseField")) : nullptr;
}

// Keeps only the shown page, the one on each side and the page named by leaving, and builds those
// that are not there yet. In a jump from 2 to 7, pages 1 and 3 go, 2 stays as the leaving one, and
// 6, 7 and 8 are built if the list is that long. This bounds the number of live widgets however
// many products there are.
void PricePager::keepNeighbours(int leaving) {
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (std::abs(it.key() - shown_) > 1 && it.key() != leaving) {
            // Deleted from the event loop, not here, because the call may come from a signal of a
            // widget on that very page. It leaves the map at once, so place() no longer moves it.
            it.value()->deleteLater();
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    // The bounds cut off the neighbours missing at both ends. With no products the upper bound is
    // -1 and nothing is built.
    for (int i = std::max(0, shown_ - 1); i <= std::min(state_.count() - 1, shown_ + 1); ++i)
        if (!pages_.contains(i)) pages_.insert(i, build(i));
    // New pages have neither position nor visibility until they are placed.
    place();
}

void PricePager::place() {
    // Only the pages in view show: the neighbours wait beside, hidden, until a slide.
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        // Each page stands a full width from the next. At a width of 400 with page 3 shown and no
        // shift, page 2 is at -400, page 3 at 0 and page 4 at 400, so only page 3 meets the
        // pager's rectangle.
        const QRect at((it.key() - shown_) * width() + shift_, 0, width(), height());
        it.value()->setGeometry(at);
        it.value()->setVisible(at.intersects(rect()));
    }
}

void PricePager::slideTo(int index) {
    // Asking for the page already shown does nothing, so a swipe and a signal from the state may
    // both ask for the same one.
    if (index == shown_ || index < 0 || index >= state_.count()) return;
    const int from = shown_;
    shown_ = index;
    // Stopping midway does not send finished, so a slide cut short skips its own tidying; the next
    // line does it instead.
    slide_->stop();
    // The page sliding out stays until the slide ends; the others beyond the neighbours go now.
    keepNeighbours(from);
    // Positions count from the new page, so the shift starts where the old page is still in view.
    // From 2 to 3 at a width of 400 it starts at 400: page 2 stands at 0 and page 3 at 400, and
    // both move left as the shift falls to 0. Going back, it starts at -400.
    slide_->setStartValue((index - from) * width());
    slide_->setEndValue(0);
    // Set by hand so that the pages stand at the start of the slide before the animation's first
    // step.
    shift_ = (index - from) * width();
    place();
    slide_->start();
}

// No layout manages the pages, so they must be placed again whenever the pager's size changes.
void PricePager::resizeEvent(QResizeEvent*) { place(); }

void PricePager::mousePressEvent(QMouseEvent* e) { pressX_ = int(e->position().x()); }

void PricePager::mouseReleaseEvent(QMouseEvent* e) {
    // -1 means that no press was seen here, so this release belongs to no swipe.
    if (pressX_ < 0) return;
    const int dx = int(e->position().x()) - pressX_;
    pressX_ = -1;
    // Less than 60 pixels is no swipe, and no page is turned while the state is busy. Pressed at
    // 300 and released at 200 gives -100: a pull to the left, so the next page.
    if (std::abs(dx) < 60 || state_.isBusy()) return;
    const int target = state_.currentIndex() + (dx < 0 ? 1 : -1);
    if (target < 0 || target >= state_.count()) return;
    // The state moves first, so its current index and the pager agree. If that already slid the
    // pager here through pageRequested, the call below returns at once.
    state_.showPage(target);
    slideTo(target);
}

// ---- Sheet

PriceUpdateWizardSheet* PriceUpdateWizardSheet::open(std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                                                     platform::Clock& clock, ProduitImageLoader& images, ToastCenter& toasts,
                                                     QWidget* host, std::function<void()> onDone) {
    // The constructor already opens the sheet; the callback is stored right after it, before any
    // click can be handled. The returned object belongs to the sheet and is deleted with it, so
    // the caller must not delete it.
    auto* s = new PriceUpdateWizardSheet(std::move(products), std::move(shop), std::move(writer), clock, images, toasts, host);
    s->onDone_ = std::move(onDone);
    return s;
}

PriceUpdateWizardSheet::PriceUpdateWizardSheet(std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                                               platform::Clock& clock, ProduitImageLoader& images, ToastCenter& toasts, QWidget* host)
    : toasts_(toasts) {
    sheet_ = new BottomSheet(host, 0.9, BottomSheet::Height::Exact);
    sheet_->setObjectName(QStringLiteral("priceUpdateWizard"));
    // The sheet owns this object, not the reverse, and the state is owned by this object: deleting
    // the sheet removes all three.
    setParent(sheet_);
    // Made before any widget, because the header, the progress band, the pager and the bulk view
    // read it while they are built.
    state_ = new PriceUpdateWizardState(std::move(products), std::move(shop), std::move(writer), this);

    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("local_offer"),
                                         CountText::tr(QStringLiteral("products_to_update"), state_->count()),
                                         T("update_prices"), [this] { sheet_->close(); }));
    l->addWidget(modeSelector());
    progress_ = progressBand();
    l->addWidget(progress_);
    body_ = new QStackedWidget;
    pager_ = new PricePager(*state_, images);
    // The order counts: refresh picks the pager as page 0 and the bulk view as page 1.
    body_->addWidget(pager_);
    body_->addWidget(bulkView());
    l->addWidget(body_, 1);
    l->addWidget(actions());
    sheet_->panelLayout()->addWidget(content);

    // Connected once all the widgets exist, since refresh uses them without checking for null.
    connect(state_, &PriceUpdateWizardState::changed, this, &PriceUpdateWizardSheet::refresh);
    connect(state_, &PriceUpdateWizardState::pageRequested, pager_, &PricePager::slideTo);
    connect(state_, &PriceUpdateWizardState::finished, this, &PriceUpdateWizardSheet::finish);
    connect(state_, &PriceUpdateWizardState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    // Fills in the texts, looks and visibility that the builders left open, before the sheet is
    // first seen.
    refresh();
    sheet_->open();
    EntranceAnimation::play(clock, content, l, EntranceAnimation::Timing{400, 400, 0.3});
}

QWidget* PriceUpdateWizardSheet::modeSelector() {
    auto* band = new QWidget;
    auto* outer = new QHBoxLayout(band);
    outer->setContentsMargins(16, 4, 16, 8);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("modeSelector"));
    Theme::setLook(box, "well");
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    // Makes one half of the switch. The key serves as both translation key and object name, and
    // the icon's name is stored as a property because refresh draws it again in another colour. A
    // click only sets the mode in the state; the look follows from there.
    const auto segment = [&](const char* key, const QString& icon, PriceUpdateWizardState::Mode mode) {
        auto* b = new QPushButton(T(key));
        b->setObjectName(QString::fromLatin1(key));
        b->setProperty("segmentIcon", icon);
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, mode] { state_->setMode(mode); });
        l->addWidget(b, 1);
        return b;
    };
    individual_ = segment("individual", QStringLiteral("person"), PriceUpdateWizardState::Mode::individual);
    bulk_ = segment("in_batch", QStringLiteral("layers"), PriceUpdateWizardState::Mode::bulk);
    outer->addWidget(box);
    return band;
}

QWidget* PriceUpdateWizardSheet::progressBand() {
    auto* band = new QWidget;
    auto* l = new QVBoxLayout(band);
    l->setContentsMargins(16, 4, 16, 4);
    l->setSpacing(6);
    auto* row = new QHBoxLayout;
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("productPosition"));
    Theme::setText(position_, 13, 600, Theme::Tone::slateDark);
    updated_ = new QLabel;
    updated_->setObjectName(QStringLiteral("updatedCount"));
    Theme::setText(updated_, 13, 700, Theme::Tone::success);
    row->addWidget(position_);
    row->addStretch(1);
    row->addWidget(updated_);
    l->addLayout(row);
    bar_ = new QProgressBar;
    Theme::setLook(bar_, "meter");
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    // The maximum is at least 1, because a QProgressBar with the range 0 to 0 shows an endless
    // busy animation.
    bar_->setRange(0, std::max(1, state_->count()));
    l->addWidget(bar_);
    return band;
}

QWidget* PriceUpdateWizardSheet::bulkView() {
    const QString& devise = state_->shop().devise;
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(12);
    auto* heading = new QLabel(T("new_prices"));
    Theme::setText(heading, 16, 800, Theme::Tone::ink);
    l->addWidget(heading);
    // Both fields start empty and report to the state at each change.
    l->addWidget(moneyInput(T("new_sale_price"), T("enter_sale_price"), devise, {}, QStringLiteral("bulkSaleField"), &bulkSale_,
                            [this](const QString& t) { state_->setBulkSaleText(t); }));
    l->addWidget(moneyInput(T("new_purchase_price"), T("enter_purchase_price"), devise, {}, QStringLiteral("bulkPurchaseField"),
                            &bulkPurchase_, [this](const QString& t) { state_->setBulkPurchaseText(t); }));
    auto* preview = new QWidget;
    preview->setObjectName(QStringLiteral("bulkPreview"));
    Theme::setLook(preview, "paleFramed");
    auto* pl = new QVBoxLayout(preview);
    pl->setContentsMargins(14, 12, 14, 12);
    pl->setSpacing(10);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(iconLabel(QStringLiteral("visibility"), Theme::brand, 20));
    auto* tl = new QLabel(T("preview_changes"));
    Theme::setText(tl, 14, 800, Theme::Tone::ink);
    title->addWidget(tl);
    title->addStretch(1);
    pl->addLayout(title);
    // Left empty here; refreshPreview fills it and empties it again.
    previewRows_ = new QVBoxLayout;
    previewRows_->setSpacing(10);
    pl->addLayout(previewRows_);
    l->addWidget(preview);
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    // Lets the content take the width of the scroll area; otherwise it would stay at its own
    // preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// Holds both sets of buttons in a stack, of which refresh shows the one that fits the mode. The
// buttons call the state and leave all changes of the display to its signals; cancel alone acts on
// the sheet directly.
QWidget* PriceUpdateWizardSheet::actions() {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("wizardActions"));
    Theme::setLook(band, "footerBar");
    auto* outer = new QVBoxLayout(band);
    outer->setContentsMargins(16, 12, 16, 12);
    actions_ = new QStackedWidget;
    auto* one = new QWidget;
    auto* ol = new QHBoxLayout(one);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->setSpacing(10);
    previous_ = outlined(T("previous"), QStringLiteral("arrow_back"));
    previous_->setObjectName(QStringLiteral("previous"));
    main_ = PrimaryButton::make(T("save_and_next"), [this] { state_->updateAndNext(); });
    main_->setObjectName(QStringLiteral("saveAndNext"));
    skip_ = outlined(T("skip"));
    skip_->setObjectName(QStringLiteral("skip"));
    connect(previous_, &QPushButton::clicked, this, [this] { state_->previous(); });
    connect(skip_, &QPushButton::clicked, this, [this] { state_->skip(); });
    ol->addWidget(previous_, 1);
    // Twice the stretch of its neighbours, so the main action gets the widest share.
    ol->addWidget(main_, 2);
    ol->addWidget(skip_, 1);
    auto* all = new QWidget;
    auto* al = new QHBoxLayout(all);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(10);
    cancel_ = outlined(T("cancel"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { sheet_->close(); });
    apply_ = PrimaryButton::make(T("apply_to_all"), [this] {
        // applyBulk is a task, so the click returns while it runs; a failure that escapes it goes
        // to the log under this name.
        runInBackground(state_->applyBulk(), logBackgroundFailure(QStringLiteral("bulk price update")));
    });
    apply_->setObjectName(QStringLiteral("applyToAll"));
    al->addWidget(cancel_, 1);
    al->addWidget(apply_, 2);
    // Same order as in body_: 0 for single products, 1 for all at once.
    actions_->addWidget(one);
    actions_->addWidget(all);
    outer->addWidget(actions_);
    return band;
}

// Brings the whole sheet in line with the state. It reads everything afresh and does not ask what
// changed, so it can be called at any time once the widgets are built.
void PriceUpdateWizardSheet::refresh() {
    const bool individual = state_->mode() == PriceUpdateWizardState::Mode::individual;
    for (QPushButton* b : {individual_, bulk_}) {
        // True for the button of the current mode. In bulk mode individual is false, and for bulk_
        // the inner comparison is false too, so the two are equal and bulk_ is lit.
        const bool on = (b == individual_) == individual;
        Theme::setLook(b, on ? "solid" : "quiet");
        b->setProperty("tone", on ? QStringLiteral("brand") : QString());
        b->setIcon(Icons::icon(b->property("segmentIcon").toString(), on ? Theme::onBrand : Theme::slate, 20));
        // Qt does not restyle a widget when a dynamic property changes, so the new look and tone
        // need this.
        Theme::repolish(b);
    }
    progress_->setVisible(individual);
    body_->setCurrentIndex(individual ? 0 : 1);
    actions_->setCurrentIndex(individual ? 0 : 1);
    const int at = state_->currentIndex();
    position_->setText(trParams(QStringLiteral("product_x_of_y"),
                                {{QStringLiteral("current"), count(at + 1)}, {QStringLiteral("total"), count(state_->count())}}));
    updated_->setText(trParams(QStringLiteral("x_updated"), {{QStringLiteral("count"), count(state_->updatedCount())}}));
    // Counted from 1 like the text: the first of four products shows 1 of 4, and the last fills
    // the bar.
    bar_->setValue(at + 1);
    const bool busy = state_->isBusy();
    // Hidden on the first page, while skip always stays and is only disabled during a save.
    previous_->setVisible(state_->hasPrevious());
    previous_->setEnabled(!busy);
    skip_->setEnabled(!busy);
    // The loading state puts back the label it was made with: the label follows it.
    main_->setLoading(busy);
    if (!busy) main_->setText(T(state_->isLast() ? "finish" : "save_and_next"));
    main_->setIcon(Icons::icon(state_->isLast() ? QStringLiteral("check") : QStringLiteral("arrow_forward"), Theme::onBrand, 20));
    // Comes after setLoading, so the enabled state set here is the one that holds.
    main_->setEnabled(!busy);
    apply_->setLoading(busy);
    // The state decides here, not the busy flag alone, so the button can also be off while nothing
    // is running.
    apply_->setEnabled(state_->canApplyAll());
    refreshPreview();
}

// Throws away all the rows and builds them again from the state's preview, so no row has to be
// matched to its product.
void PriceUpdateWizardSheet::refreshPreview() {
    while (QLayoutItem* item = previewRows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();  // gone from the layout, not yet deleted: never seen
            w->deleteLater();
        }
        // takeAt hands over the item but not its widget, so each must be freed on its own.
        delete item;
    }
    const QString& devise = state_->shop().devise;
    for (const PriceUpdateWizardState::PreviewRow& r : state_->preview()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("previewRow"));
        auto* rl = new QVBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(4);
        auto* name = new QLabel;
        Theme::setText(name, 14, 700, Theme::Tone::ink);
        // Measured after the font is set, so the cut fits the final size. The limit is a fixed 520
        // pixels whatever the sheet's width; the tooltip keeps the full name.
        name->setText(name->fontMetrics().elidedText(r.nom, Qt::ElideRight, 520));
        name->setToolTip(r.nom);
        rl->addWidget(name);
        auto* cmp = new QHBoxLayout;
        cmp->addWidget(priceComparison(T("sale"), r.oldSale, r.newSale, devise), 1);
        cmp->addWidget(priceComparison(T("purchase"), r.oldPurchase, r.newPurchase, devise), 1);
        rl->addLayout(cmp);
        previewRows_->addWidget(row);
    }
    // The preview may list only some of the products; this line counts the rest and is left out
    // when there are none.
    if (state_->moreCount() > 0) {
        auto* more = new QLabel(trParams(QStringLiteral("and_x_more_products"), {{QStringLiteral("count"), count(state_->moreCount())}}));
        more->setObjectName(QStringLiteral("moreProducts"));
        QFont f = more->font();
        f.setItalic(true);
        more->setFont(f);
        Theme::setText(more, 13, 500, Theme::Tone::slate);
        previewRows_->addWidget(more);
    }
}

void PriceUpdateWizardSheet::finish(int n) {
    // Copied first because onDone_ lives in this object, which belongs to the sheet closed on the
    // next line.
    std::function<void()> done = onDone_;
    if (sheet_) sheet_->close();
    // The caller's callback runs after the close has been asked for and before the message
    // appears. It may be empty, and calling an empty std::function would throw.
    if (done) done();
    MakeForm::successMessage(toasts_, PriceUpdateWizardState::successMessage(n), T("update_completed"));
}
