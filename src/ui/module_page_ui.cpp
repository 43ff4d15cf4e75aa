/*
 * Builds the parts of a list page: the search band, row cards, chips, figure strips, sheets,
 * floating buttons and the view for an empty list. The builders are plain functions that wire a
 * callback where one is given and return the widget for the caller to place. EmptyState keeps
 * state: it starts with the unbounded metrics, and a resize applies another set when the height
 * crosses the compact limit. Floating buttons sit in no layout, so placeFab or placeFabAboveBar
 * has to run again when the page changes size; both end in raiseFloating, which settles the
 * stacking order.
 */
#include "ui/module_page_ui.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/heading_kit.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

// A height of 279 gives the compact set, while 280 or no height at all gives the roomy one. The
// numbers follow the order of the struct's fields, so a field added in the middle shifts them.
EmptyStateMetrics EmptyStateMetrics::forHeight(std::optional<int> h) {
    const bool compact = h && *h < 280;
    if (compact) return {true, 32, 14, 10, 12, 16};
    return {false, 44, 22, 16, 20, 32};
}

namespace {
// Paints a tinted disc behind the glyph laid out inside it. The ellipse fills the widget's
// rectangle, so it is round only because apply gives the widget equal sides.
class Circle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::brand, 0.08));
        p.drawEllipse(rect());
    }
};
}  // namespace

// The order in which items enter the inner layout matters: apply finds them by position, with the
// circle at 0, the gap after it at 1 and the title at 2. Something inserted before the title would
// make apply resize the wrong item.
EmptyState::EmptyState(const QString& icon, const QString& title, const QString& subtitle, QWidget* action, QWidget* parent)
    : QWidget(parent), metrics_(EmptyStateMetrics::forHeight(std::nullopt)), icon_(icon) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's own background shows through, not the palette's grey.
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    inner_ = new QWidget;
    auto* l = new QVBoxLayout(inner_);
    l->setAlignment(Qt::AlignCenter);
    l->setSpacing(0);
    circle_ = new Circle(inner_);
    auto* cl = new QVBoxLayout(circle_);
    glyph_ = new QLabel(Icons::glyph(icon), circle_);
    glyph_->setAlignment(Qt::AlignCenter);
    Theme::setTextColor(glyph_, Theme::alpha(Theme::brand, 0.55));
    cl->addWidget(glyph_);
    l->addWidget(circle_, 0, Qt::AlignHCenter);
    l->addSpacing(metrics_.gapAfterIcon);
    auto* t = HeadingKit::label(title, HeadingKit::heading(17), inner_);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setObjectName(QStringLiteral("emptyTitle"));
    // A sentence for a title wraps as the subtitle does (below): at its own width, capped.
    t->setMaximumWidth(480);
    // The text's own width with 2 px to spare, but at most 240: a title 90 px wide gets a minimum
    // of 92, one of 600 px gets 240 and wraps.
    t->setMinimumWidth(qMin(240, t->fontMetrics().horizontalAdvance(title) + 2));
    l->addWidget(t, 0, Qt::AlignHCenter);
    if (!subtitle.isEmpty()) {
        l->addSpacing(6);
        auto* s = HeadingKit::label(subtitle, HeadingKit::body(Theme::slate, 14), inner_);
        s->setAlignment(Qt::AlignCenter);
        s->setWordWrap(true);
        s->setMaximumWidth(480);
        // The text's own width, not a wrapped label's guess: a short title must not narrow it
        // into more lines than its height holds. Capped so that a phone's panel, inside a sheet's
        // margins, never scrolls sideways.
        s->setMinimumWidth(qMin(240, s->fontMetrics().horizontalAdvance(subtitle) + 2));
        l->addWidget(s, 0, Qt::AlignHCenter);
    }
    if (action) {
        l->addSpacing(metrics_.gapBeforeAction);
        l->addWidget(action, 0, Qt::AlignHCenter);
    }
    scroll->setWidget(inner_);
    outer->addWidget(scroll);
    // Comes last because it needs the glyph, the circle and the filled layout to exist.
    apply(metrics_);
}

// Pushes a set of metrics into the widgets already built, so a resize creates nothing new. The
// constructor uses it for the first set, resizeEvent for later ones.
void EmptyState::apply(const EmptyStateMetrics& m) {
    metrics_ = m;
    QFont f(Theme::iconFamily());
    f.setPixelSize(m.iconSize);
    glyph_->setFont(f);
    // The padding counts on both sides: 44 + 2 * 22 = 88 for the roomy disc, 32 + 2 * 14 = 60 for
    // the compact one.
    const int d = m.iconSize + 2 * m.circlePadding;
    circle_->setFixedSize(d, d);
    circle_->layout()->setContentsMargins(0, 0, 0, 0);
    auto* l = static_cast<QVBoxLayout*>(inner_->layout());
    l->setContentsMargins(m.margin, m.margin, m.margin, m.margin);
    // Spacer items sit right after the circle and before the action.
    if (auto* gap = l->itemAt(1) ? l->itemAt(1)->spacerItem() : nullptr) gap->changeSize(0, m.gapAfterIcon);
    const int last = l->count() - 1;
    if (last >= 2 && l->itemAt(last)->widget() && l->itemAt(last - 1)->spacerItem() && last - 1 > 2)
        l->itemAt(last - 1)->spacerItem()->changeSize(0, m.gapBeforeAction);
    // A spacer's changeSize does not tell its layout; without this the old gaps would stay until
    // something else made the layout recompute.
    l->invalidate();
}

void EmptyState::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A height at Qt's maximum widget size counts as unbounded. Comparing the compact flag alone
    // is enough, since there are just two sets, and it spares the layout work on resizes that stay
    // on one side of the limit.
    const auto m = EmptyStateMetrics::forHeight(e->size().height() >= QWIDGETSIZE_MAX ? std::nullopt : std::optional<int>(e->size().height()));
    if (m.compact != metrics_.compact) apply(m);
}

namespace ModulePageUi {

// Without a callback there is no search field and searchOut is left untouched, so a caller must
// start its pointer at null. With neither callback nor child the band comes back empty.
QWidget* filterPanel(QWidget* child, std::function<void(const QString&)> onSearchChanged, const QString& searchHint,
                     QLineEdit** searchOut) {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("filterPanel"));
    band->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(band, "headerBar");
    auto* l = new QVBoxLayout(band);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(0);
    if (onSearchChanged) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("moduleSearch"));
        const QString hint = searchHint.isEmpty() ? AppTranslations::tr(QStringLiteral("search")) : searchHint;
        FieldLook::decorate(edit, hint, QStringLiteral("search"), QString(), FieldBox::Look::Module);
        edit->setClearButtonEnabled(true);
        // textChanged also fires for the clear button and for text set by code, so the callback
        // hears of those changes too, not only of typing.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [cb = std::move(onSearchChanged)](const QString& t) { cb(t); });
        l->addWidget(edit);
        if (searchOut) *searchOut = edit;
        if (child) l->addSpacing(12);
    }
    if (child) l->addWidget(child);
    return band;
}

QWidget* listCard(QWidget* child, std::optional<QColor> borderColor, QMargins margin, std::function<void()> onTap) {
    auto* holder = new QWidget;
    auto* hl = new QVBoxLayout(holder);
    const QMargins sm = Card::shadowMargins();
    // The margin is meant from the card's visible edge, so the shadow is taken off it and the
    // result kept from going below 0. With margins of 6 and shadows of 4, the holder adds 2 above
    // and 6 - 4 + 4 = 6 below; a top shadow of 10 would give 0. The side margins are used as
    // given, so the shadow's width comes on top of them.
    hl->setContentsMargins(margin.left(), qMax(0, margin.top() - sm.top()), margin.right(), qMax(0, margin.bottom() - sm.bottom() + 4));
    auto* card = new Card(holder);
    if (borderColor) card->setBorderColor(*borderColor);
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(sm.left() + 14, sm.top() + 14, sm.right() + 14, sm.bottom() + 14);
    cl->addWidget(child);
    if (onTap) {
        card->setTappable(true);
        QObject::connect(card, &Card::tapped, card, std::move(onTap));
    }
    hl->addWidget(card);
    return holder;
}

QWidget* emptyState(const QString& icon, const QString& title, QWidget* action, const QString& subtitle) {
    return new EmptyState(icon, title, subtitle, action);
}

QPushButton* fab(const QString& label, std::function<void()> onPressed, const QString& icon) {
    auto* b = new QPushButton(label);
    b->setProperty("look", QStringLiteral("fab"));
    b->setIcon(Icons::icon(icon, Theme::onBrand, 24));
    b->setIconSize(QSize(24, 24));
    b->setCursor(Qt::PointingHandCursor);
    // An empty callback is allowed and leaves a button that does nothing when clicked.
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onPressed)] {
        if (cb) cb();
    });
    return b;
}

void placeFabAboveBar(QWidget* fab, const QWidget* bar, bool centred) {
    QWidget* page = fab ? fab->parentWidget() : nullptr;
    if (!page) return;
    // No layout sizes the button, and the position below is reckoned from its size, so the size
    // has to be settled first.
    fab->adjustSize();
    // The bar must be a descendant of the page for mapTo to work. isHidden is asked rather than
    // isVisible so that a bar on a page not yet shown still counts. With the bar's top at 740 and
    // a button 56 high, the button goes to 740 - 56 - 16 = 668.
    const int floor = bar && !bar->isHidden() && bar->height() > 0 ? bar->mapTo(page, QPoint(0, 0)).y() : page->height();
    const int x = centred ? (page->width() - fab->width()) / 2 : 24;
    fab->move(x, floor - fab->height() - 16);
    raiseFloating(fab);
}

// On a page of 360 by 800, a button of 140 by 56 goes to 196, 720, which leaves 24 px on the right
// and below.
void placeFab(QWidget* fab) {
    if (!fab || !fab->parentWidget()) return;
    const QWidget* page = fab->parentWidget();
    fab->adjustSize();
    fab->move(page->width() - fab->width() - 24, page->height() - fab->height() - 24);
    raiseFloating(fab);
}

// Raising the button puts it over all its siblings, so the visible ones that cover the page are
// raised again after it. A hidden cover is passed over and keeps its place in the stack until a
// call finds it visible.
void raiseFloating(QWidget* fab) {
    if (!fab) return;
    fab->raise();
    QWidget* page = fab->parentWidget();
    if (!page) return;
    for (QWidget* sibling : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (sibling != fab && sibling->isVisible() && sibling->property(coversFloatingProperty).toBool()) sibling->raise();
}

QWidget* filterChipsRow(const QList<QWidget*>& chips) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (QWidget* c : chips) l->addWidget(c);
    // The stretch takes up the spare width, so a few chips stay together at the start instead of
    // spreading over the row.
    l->addStretch(1);
    scroll->setWidget(row);
    scroll->setFixedHeight(42);
    return scroll;
}

QWidget* filterChipsWrapped(const QList<QWidget*>& chips) {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : chips) flow->addWidget(c);
    // Marks the row's height as depending on its width: the narrower it gets, the more lines the
    // chips need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    return row;
}

Chip* filterChip(const QString& label, std::function<void()> onSelected, bool selected) {
    auto* c = new Chip(label, selected);
    QObject::connect(c, &Chip::clicked, c, [cb = std::move(onSelected)] {
        if (cb) cb();
    });
    return c;
}

// Off a phone the row comes back as it is and objectName goes unused, so a search by that name
// finds the strip only on a phone.
QWidget* figureStrip(QWidget* row, bool phone, const QString& objectName) {
    if (!phone) return row;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is read once, here, so the row must already hold its cards: a row 90 high makes a
    // strip of 104.
    scroll->setFixedHeight(row->sizeHint().height() + 14);  // room for the bar under the cards
    scroll->setWidget(row);
    return scroll;
}

// Differs from ModuleFormSheet::show in that the height does not follow the content and the child
// is not put in a scroll area: a child that can grow tall must scroll by itself.
BottomSheet* showSheet(QWidget* child, QWidget* context, const QString& icon, const QString& subtitle, const QString& title,
                       double heightFactor) {
    auto* sheet = new BottomSheet(context, heightFactor, BottomSheet::Height::Exact);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(icon, subtitle, title));
    l->addWidget(child, 1);
    sheet->open();
    return sheet;
}

QWidget* statusChip(const QColor& color, const QString& text) { return new Pill(text, color); }

// HeadingKit takes the icon before the label, the reverse of the order here. Both are strings, so
// the compiler would not notice a swap.
QWidget* fieldDecoration(QLineEdit* edit, const QString& label, const QString& icon) {
    return HeadingKit::fieldDecoration(edit, icon, label);
}

}  // namespace ModulePageUi
