/*
 * Draws the catalogue side of the sale: a search field with suggestions, a row of category
 * buttons, and the panel of the chosen category. Both widgets read one shared CatalogueAreaState
 * and send choices back to it; its changed signal leads to CatalogueAreaView::rebuild(), which
 * refreshes the bar and swaps the panel only when its key differs. The bar measures every category
 * name but makes buttons only as far as scrolling needs. Typed text goes through a background
 * lookup, and a generation counter decides which answer may still be shown.
 */
#include "selling/ui/catalogue_area_view.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "selling/catalogue_area_rules.h"
#include "selling/catalogue_area_state.h"
#include "selling/catalogue_scan_intake.h"
#include "selling/selling_controller.h"
#include "selling/ui/category_produits_panel.h"
#include "selling/ui/out_of_stock_notice.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QStringListModel>
#include <QToolButton>
#include <QWheelEvent>

namespace {
// Pixels moved by one press of an arrow; scrollBy() shortens the move at either end of the row.
constexpr int kArrowStep = 280;
}  // namespace

// The products behind the popup lines, in the same order, so the row picked in the popup is also
// the index here.
struct CatalogueAreaView::Suggestions {
    QList<Produit> produits;
};

// ---- Category bar

CategoryBar::CategoryBar(CatalogueAreaState& state, bool mobile, QWidget* parent)
    : QWidget(parent), state_(state), mobile_(mobile) {
    // The order of construction matters: scrolling, resizing and setMobile() all end in
    // makeButtonsUpTo(), which does nothing until rest_ exists. setMobile() therefore comes last
    // and does the first real fill.
    setObjectName(QStringLiteral("categoryBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto arrow = [this](const QString& icon, const char* tip, int distance) {
        auto* b = new QToolButton;
        b->setIcon(Icons::icon(icon, Theme::darkText, 28));
        b->setIconSize(QSize(28, 28));
        b->setMinimumSize(36, 40);
        b->setAutoRaise(true);
        b->setToolTip(T(tip));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, distance] { scrollBy(distance, true); });
        return b;
    };
    previous_ = arrow(QStringLiteral("chevron_left"), "previous", -kArrowStep);
    next_ = arrow(QStringLiteral("chevron_right"), "next", kArrowStep);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->installEventFilter(this);
    Theme::setLook(scroll_, "clear");
    row_ = new QWidget;
    auto* rl = new QHBoxLayout(row_);
    rl->setContentsMargins(4, 0, 4, 0);
    rl->setSpacing(8);
    // A child of row_ but not in its layout, so it takes no room. It has the object name and look
    // of the real buttons because the style decides the padding and font that its size hint
    // includes.
    measure_ = new QPushButton(row_);
    measure_->setObjectName(QStringLiteral("categoryButton"));
    measure_->setProperty("look", QStringLiteral("category"));
    measure_->hide();
    // The layout owns this spacer once it is added. It stays behind the made buttons and ahead of
    // the stretch, since new buttons are inserted at their own index.
    rest_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    rl->addItem(rest_);
    rl->addStretch(1);
    scroll_->setWidget(row_);
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeButtonsInView(); });
    layout->addWidget(previous_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(next_);
    setMobile(mobile);
}

void CategoryBar::setMobile(bool mobile) {
    mobile_ = mobile;
    previous_->setVisible(!mobile_);
    next_->setVisible(!mobile_);
    // Hiding the scroll bar does not disable it: its value still holds the offset, so the wheel
    // and offset() work the same on mobile.
    scroll_->setHorizontalScrollBarPolicy(mobile_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    Theme::setLook(scroll_->horizontalScrollBar(), "greyThumb");
    // The strip, and below it the always-shown thumb on wider screens.
    setFixedHeight(mobile_ ? 60 : 50 + 8);
    rebuild();
}

// Brings the row in line with the state's categories, matching by position and not by id. With 9
// buttons made and a new list of 5, the last 4 go and the first 5 are renamed in place. Each click
// handler knows only its index, so a renamed button selects the right category without being
// connected again.
void CategoryBar::rebuild() {
    const QList<Categorie>& categories = state_.categories();
    const int height = mobile_ ? 40 : 30;
    auto* rl = static_cast<QHBoxLayout*>(row_->layout());
    // The buttons stay and only what changed is redrawn, so a new list costs what differs from
    // the last one however many categories the shop has.
    while (buttons_.size() > categories.size()) {
        // It goes later: a press on it may have got here.
        QPushButton* b = buttons_.takeLast();
        rl->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    widths_.resize(categories.size());
    for (int i = 0; i < categories.size(); ++i) {
        // No button here yet: only the width is recorded, for makeButtonsUpTo() to place the next
        // buttons and size the gap.
        if (i >= buttons_.size()) {
            measure_->setText(categories[i].nom);
            widths_[i] = measure_->sizeHint().width();
            continue;
        }
        QPushButton* b = buttons_[i];
        if (b->text() != categories[i].nom) b->setText(categories[i].nom);
        if (b->minimumHeight() != height) b->setFixedHeight(height);
        // Measured after the text is set, as the hint depends on it.
        widths_[i] = b->sizeHint().width();
        const bool selected = CatalogueArea::buttonSelected(i, state_.selectedIndex());
        if (b->property("selected").toBool() == selected) continue;
        b->setProperty("selected", selected);
        // A style sheet rule that depends on a property is not applied again when the property
        // changes; unpolishing and polishing forces it. The check above spares buttons whose
        // selection stayed the same.
        b->style()->unpolish(b);
        b->style()->polish(b);
        b->update();
    }
    // Needed even when no button has to be made, because the gap must follow the new widths.
    makeButtonsInView();
}

void CategoryBar::makeButtonsInView() {
    // Before the first layout the viewport's width is not yet known: a wide screen's worth.
    constexpr int kAtLeastSeen = 1600;
    // Made ahead of the visible end, enough for two arrow steps of 280. At offset 500 with a
    // viewport 1900 wide the row is filled up to 500 + 1900 + 600 = 3000.
    constexpr int kAhead = 600;
    makeButtonsUpTo(offset() + qMax(scroll_->viewport()->width(), kAtLeastSeen) + kAhead);
}

// Adds buttons while the row ends before reach or holds fewer than atLeast, then sets the gap to
// the width of those still missing. Made buttons are not taken away here; only rebuild() does
// that.
void CategoryBar::makeButtonsUpTo(int reach, int atLeast) {
    if (!rest_) return;  // still being made
    const QList<Categorie>& categories = state_.categories();
    auto* rl = static_cast<QHBoxLayout*>(row_->layout());
    const int spacing = rl->spacing();
    // The state may already hold a new list while widths_ still describes the old one, so the
    // smaller size keeps both indexes in range until rebuild() runs.
    const int count = int(qMin(categories.size(), widths_.size()));
    int x = rl->contentsMargins().left();
    // x is where the next button would start. With a margin of 4, a spacing of 8 and buttons 80
    // and 100 wide it is 4 + 88 + 108 = 200.
    for (int i = 0; i < buttons_.size(); ++i) x += widths_[i] + spacing;
    const int height = mobile_ ? 40 : 30;
    while (buttons_.size() < count && (x < reach || buttons_.size() < atLeast)) {
        const int i = int(buttons_.size());
        auto* b = new QPushButton(categories[i].nom);
        b->setObjectName(QStringLiteral("categoryButton"));
        // A property the application sheet keys the look by: no sheet of its own per button.
        b->setProperty("look", QStringLiteral("category"));
        b->setProperty("selected", CatalogueArea::buttonSelected(i, state_.selectedIndex()));
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(height);
        // The index is captured by value and stays right because buttons are added and removed
        // only at the end of the row.
        connect(b, &QPushButton::clicked, this, [this, i] { state_.select(i); });
        rl->insertWidget(i, b, 0, Qt::AlignVCenter);  // before the gap and the closing stretch
        buttons_ << b;
        x += widths_[i] + spacing;
    }
    // The gap takes no spacing of its own, so each button still to come brings its own.
    int rest = 0;
    // Three missing buttons of 90, 60 and 70 with a spacing of 8 give 98 + 68 + 78 = 244. Once
    // every button exists the gap is 0.
    for (int i = int(buttons_.size()); i < count; ++i) rest += widths_[i] + spacing;
    if (rest_->sizeHint().width() != rest) {
        // A layout does not notice a resized spacer by itself, so it has to be invalidated for the
        // scrolling range to follow.
        rest_->changeSize(rest, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        rl->invalidate();
    }
}

int CategoryBar::offset() const { return scroll_->horizontalScrollBar()->value(); }

// Counts the categories measured by the last rebuild(), whether or not their buttons exist;
// madeButtons() gives the existing ones.
int CategoryBar::buttonCount() const { return int(widths_.size()); }

// A made button answers with the property it is painted by; one not made yet answers by the rule
// it would be made with.
bool CategoryBar::buttonSelected(int position) const {
    if (position >= 0 && position < buttons_.size()) return buttons_[position]->property("selected").toBool();
    return position >= 0 && position < widths_.size() && CatalogueArea::buttonSelected(position, state_.selectedIndex());
}

QPushButton* CategoryBar::button(int position) {
    if (position < 0 || position >= widths_.size()) return nullptr;
    // With a reach of 0 the width test is already met, as x starts at the left margin, so only the
    // wanted count drives the loop. All buttons before this position are made too, since the row
    // has no holes.
    if (position >= buttons_.size()) makeButtonsUpTo(0, position + 1);
    return position < buttons_.size() ? buttons_[position] : nullptr;
}

void CategoryBar::scrollBy(int distance, bool animate) {
    QScrollBar* bar = scroll_->horizontalScrollBar();
    if (!row_->isVisible() && !isVisible()) return;
    // At offset 100 the left arrow asks for 100 - 280 = -180 and gets the minimum, 0. At the end
    // of the row the target equals the present value and nothing is started.
    const int target = qBound(bar->minimum(), bar->value() + distance, bar->maximum());
    if (target == bar->value()) return;
    if (!animate) {
        bar->setValue(target);
        return;
    }
    // No start value is set, so the movement begins where the bar stands. Each step changes the
    // bar's value, which makes the buttons coming into view on the way.
    auto* a = new QPropertyAnimation(bar, "value", bar);
    a->setDuration(220);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setEndValue(target);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

bool CategoryBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) makeButtonsInView();
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint d = wheel->angleDelta();
        // An ordinary wheel scrolls the bar sideways.
        if (qAbs(d.y()) > qAbs(d.x())) {
            // A wheel turn of -120 moves the row 60 pixels to the right. Returning true keeps the
            // scroll area from handling the same turn again; mostly sideways turns are left to it.
            scrollBy(-d.y() / 2, false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Catalogue area

CatalogueAreaView::CatalogueAreaView(CatalogueAreaState& state, bool mobile, BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), state_(state), mobile_(mobile) {
    setObjectName(QStringLiteral("catalogueArea"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(10, 10, 10, 0);
    layout_->setSpacing(8);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("catalogueSearch"));
    MakeForm::formDecoration(search_, T("search_product_or_scan_barcode"), 10, false, QStringLiteral("search"));
    search_->setPlaceholderText(T("search_product_or_scan_barcode"));
    search_->setMinimumHeight(44);
    suggestionsModel_ = new QStringListModel(this);
    auto* completer = new QCompleter(suggestionsModel_, search_);
    // The lookup has already chosen the matches, so the completer must show every line unfiltered.
    // This also keeps popup rows equal to indexes in the product list.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->popup()->setObjectName(QStringLiteral("completerPopup"));
    search_->setCompleter(completer);
    shownSuggestions_ = std::make_shared<Suggestions>();
    // textEdited comes only from the user's editing, so clearing the field in code starts no
    // lookup.
    connect(search_, &QLineEdit::textEdited, this, &CatalogueAreaView::typed);
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& index) { pickSuggestion(index.row()); });
    layout_->addWidget(search_);

    bar_ = new CategoryBar(state_, mobile_, this);
    layout_->addWidget(bar_);
    notice_ = new OutOfStockNotice(state_, this);
    layout_->addWidget(notice_);
    // Holds the search field and bar at the top until there is a panel; rebuild() removes it as
    // the last layout item.
    layout_->addStretch(1);

    if (BarcodeWedgeFilter* wedge = scanner) {
        // The view is checked at the time of the question, so the answer is simply no once it is
        // gone. Without a scanner intake_ stays null.
        QPointer<CatalogueAreaView> self(this);
        intake_ = std::make_unique<CatalogueScanIntake>(wedge->wedge(), state_,
                                                        [self] { return self && canHandleBarcodeScan(self); });
    }
    connect(&state_, &CatalogueAreaState::changed, this, &CatalogueAreaView::rebuild);
    connect(&state_.controller(), &SellingController::changed, this, [this] {
        // A saved view mode read at start-up, or switched, makes a new panel.
        if (panelKey_ != state_.panelKey(mobile_)) rebuild();
    });
    rebuild();
}

// Defined here because the unique_ptr to CatalogueScanIntake needs the complete type to delete it.
CatalogueAreaView::~CatalogueAreaView() = default;

void CatalogueAreaView::setMobile(bool mobile) {
    if (mobile == mobile_) return;
    mobile_ = mobile;
    bar_->setMobile(mobile_);
    rebuild();
}

// Runs on every state change. The bar and notice are refreshed each time and the empty view is
// made anew, as the right to add a product may have changed. The panel is kept while its key is
// the same, and with it its loaded rows.
void CatalogueAreaView::rebuild() {
    bar_->rebuild();
    notice_->refresh();
    const QString key = state_.panelKey(mobile_);
    if (empty_) {
        layout_->removeWidget(empty_);
        empty_->hide();
        empty_->deleteLater();
        empty_ = nullptr;
    }
    if (key == panelKey_ && panel_) return;
    panelKey_ = key;
    if (panel_) {
        layout_->removeWidget(panel_);
        // Deleted later, because a tap inside this very panel may have led here and still be
        // running.
        panel_->deleteLater();
        panel_ = nullptr;
    }
    // A stretch left from a time without a panel would share the height with the new one. The last
    // item may also be the notice, hence the test. removeItem() gives the item back to the caller,
    // who must delete it.
    if (QLayoutItem* last = layout_->itemAt(layout_->count() - 1); last && last->spacerItem()) {
        layout_->removeItem(last);
        delete last;
    }
    const auto category = state_.shownCategory();
    if (!category) {
        if (state_.emptyCatalogue()) {
            empty_ = emptyCatalogue();
            layout_->addWidget(empty_, 1);
        } else {
            layout_->addStretch(1);
        }
        return;
    }
    panel_ = new CategoryProduitsPanel(*category, state_.effectiveMode(mobile_), mobile_, state_.controller(),
                                       [this](const Produit& p) { state_.choose(p); }, this);
    layout_->addWidget(panel_, 1);
}

QWidget* CatalogueAreaView::emptyCatalogue() {
    QWidget* action = nullptr;
    // Decides both the button and the hint: without the right there is no button, and the text
    // changes to match.
    const bool may = state_.canCreateProduct();
    if (may) {
        auto* add = new QPushButton(T("add_article"));
        add->setObjectName(QStringLiteral("emptyCatalogueAdd"));
        add->setProperty("look", QStringLiteral("primary"));
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QPushButton::clicked, this, [this] { state_.createProduct(); });
        action = add;
    }
    QWidget* empty = ModulePageUi::emptyState(QStringLiteral("inventory_2"), T("selling_catalogue_empty"), action,
                                              T(may ? "selling_catalogue_empty_hint" : "selling_catalogue_empty_ask"));
    empty->setObjectName(QStringLiteral("emptyCatalogue"));
    return empty;
}

void CatalogueAreaView::typed(const QString& text) {
    // Typing twice quickly gives generations 1 and 2; if the answer to 1 arrives last, 1 no longer
    // equals generation_ and it is dropped.
    const int generation = ++generation_;
    QPointer<CatalogueAreaView> self(this);
    // The lambda captures nothing and takes its values as parameters, which the coroutine keeps.
    // Captures would be lost with the lambda when typed() returns, while the lookup is still
    // waiting. The view can go during that wait, so self is tested again after it.
    auto run = [](QPointer<CatalogueAreaView> self, int generation, QString text) -> QCoro::Task<void> {
        auto find = self->state_.suggestionsFor(text);
        QList<Produit> found = co_await find;
        // Only the text typed last is answered.
        if (!self || generation != self->generation_) co_return;
        // Products and lines are replaced together, with no wait in between, so a picked row
        // cannot meet a list from another answer.
        self->shownSuggestions_->produits = found;
        self->lines_.clear();
        for (const Produit& p : found) self->lines_ << CatalogueArea::suggestionLine(p);
        self->suggestionsModel_->setStringList(self->lines_);
        QCompleter* completer = self->search_->completer();
        if (self->lines_.isEmpty()) completer->popup()->hide();
        else if (self->search_->hasFocus()) completer->complete();
    };
    runInBackground(run(self, generation, text), logBackgroundFailure(QStringLiteral("selling.suggestions")));
}

void CatalogueAreaView::pickSuggestion(int row) {
    const QList<Produit>& shown = shownSuggestions_->produits;
    // The row can also come from a direct call, so it is checked against the products shown now.
    if (row < 0 || row >= shown.size()) return;
    const Produit chosen = shown[row];
    state_.choose(chosen);
    // Makes any lookup still under way out of date, so its late answer cannot open the popup again
    // after the choice.
    ++generation_;
    search_->clear();
    lines_.clear();
    suggestionsModel_->setStringList({});
    search_->completer()->popup()->hide();
}
