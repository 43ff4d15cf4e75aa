/*
 * Builds the shared widgets of the real-estate pages and the rules they draw by. The functions in
 * ImmobilierTheme turn plain values, such as a count, a rate or a priority level, into text,
 * colours and ratios, and the widgets below ask them both when they are built and when they paint.
 * Widgets take their figures in the constructor and have no setter for them, so a changed figure
 * means building a new widget. ImmoKit at the end is a thin layer that hands its arguments to the
 * common page helpers, often in another order.
 */
#include "real_estate/ui/immobilier_theme.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/percent_text.h"
#include "ui/checkout_ui_theme.h"
#include "ui/chip.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ImmobilierTheme {

TextStyle title(int size) { return HeadingKit::heading(size); }

// An absent colour falls back to Theme::slate; a given one is used as it is.
TextStyle subtitle(int size, std::optional<QColor> color) { return HeadingKit::body(color.value_or(Theme::slate), size, 500); }

// The spacing is written twice because the style carries its own letterSpacing field beside the
// QFont. Change both together, or the field and the font disagree.
TextStyle label(const QColor& color) {
    TextStyle s = HeadingKit::body(color, 11, 600);
    s.letterSpacing = 0.3;
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return s;
}

// Callers that lay out inside the returned card add Card::shadowMargins() to their own padding, as
// the hero, metric and alert widgets below do.
Card* card(std::optional<QColor> borderColor, QWidget* parent) {
    return CheckoutUiTheme::card(borderColor.value_or(CheckoutUiTheme::cardBorder()), parent);
}

QWidget* inputDecoration(QLineEdit* edit, const QString& label, const QString& prefixIcon) {
    return ModulePageUi::fieldDecoration(edit, label, prefixIcon);
}

// The gradient is computed for the rectangle passed in, so the app bar and the small round hero
// badge each show its full run of colour.
QLinearGradient appBarGradient(const QRectF& rect) { return CheckoutUiTheme::headerGradient(rect); }

// A total below 1 gives 0, which avoids dividing by zero. The result is not capped: 5 occupied of
// 4 gives 1.25, so code that draws with it has to clamp it first.
double occupancyRatio(int occupied, int total) { return total < 1 ? 0.0 : double(occupied) / double(total); }

// The comparison uses the unrounded ratio. 4 of 5 is 0.8 and gets goodRate, while 43 of 54 is
// about 0.796 and gets lowRate although its text rounds to 80 %. An empty total has ratio 0 and so
// gets lowRate too.
QColor occupancyColour(double ratio) {
    const Theme::FigureColours& c = Theme::figureColours();
    return ratio >= 0.8 ? c.goodRate : c.lowRate;
}

// The rate is rounded to the nearest whole percent: 2 of 3 is 66.67 and reads "2 / 3 (67 %)". With
// no units, 0 of 0 reads "0 / 0 (0 %)".
QString occupancyText(int occupied, int total) {
    const long percent = std::lround(occupancyRatio(occupied, total) * 100.0);
    return QStringLiteral("%1 / %2 (%3 %)").arg(occupied).arg(total).arg(percent);
}

// NaN needs its own test because every comparison with it is false, so std::clamp would return it
// unchanged and it would reach the arc and the text. Other values are held within the range: 130
// becomes 100 and -5 becomes 0.
double gaugeRate(double percent) {
    if (std::isnan(percent)) return 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

// The text goes through the same clamp as the arc, so a rate of 130 shows as 100 in both.
QString gaugeText(double percent) {
    const double r = gaugeRate(percent);
    return Money::formatPercent(r, 1);
}

// The level is matched exactly, case included. An empty or unknown level drops to the last return
// instead of failing, so a new level needs its own line here to stand out.
Priority priority(const QString& level) {
    const Theme::FigureColours& c = Theme::figureColours();
    if (level == QLatin1String("high")) return {c.urgent, QStringLiteral("Urgent")};
    if (level == QLatin1String("medium")) return {c.lowRate, QStringLiteral("Priorité")};
    return {c.notice, QStringLiteral("Info")};
}

}  // namespace ImmobilierTheme

namespace {
// Works on a copy, so the caller's style keeps its weight. A weight of 0 or less, like the default
// -1, leaves the style's own weight in place.
QLabel* immoStyled(const QString& text, const HeadingKit::TextStyle& style, int weight = -1) {
    HeadingKit::TextStyle s = style;
    if (weight > 0) s.font.setWeight(QFont::Weight(weight));
    return HeadingKit::label(text, s);
}
}  // namespace

// Stacks a row of fixed height over the optional strip. The two together must match what
// sizeHint() reports, since the vertical policy set at the end is Fixed.
ImmoAppBar::ImmoAppBar(Navigator& nav, const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                       QWidget* bottomStrip, QWidget* parent)
    : QWidget(parent), strip_(bottomStrip) {
    setObjectName(QStringLiteral("immoAppBar"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(4);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("immoBack"));
    back->setAutoRaise(true);
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), Theme::onBrand, 24));
    back->setIconSize(QSize(24, 24));
    back->setCursor(Qt::PointingHandCursor);
    // The lambda holds a reference to the navigator, which therefore has to outlive the bar.
    // Passing this as context drops the connection when the bar is destroyed.
    connect(back, &QToolButton::clicked, this, [&nav] { nav.back(); });
    row->addWidget(back);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->setContentsMargins(0, 0, 0, 0);
    QFont tf = Theme::font(subtitle.isEmpty() ? 18 : 17, 700);
    title_ = new QLabel(title, bar);
    title_->setObjectName(QStringLiteral("immoAppBarTitle"));
    title_->setFont(tf);
    title_->setAlignment(Qt::AlignCenter);
    Theme::setTextColor(title_, Theme::onBrand);
    // This stretch and its twin after the labels centre the title block vertically, whether it has
    // one line or two.
    titles->addStretch(1);
    titles->addWidget(title_);
    // Without a subtitle no label is created and subtitle_ stays null, so users of subtitleLabel()
    // must check it.
    if (!subtitle.isEmpty()) {
        subtitle_ = new QLabel(subtitle, bar);
        subtitle_->setObjectName(QStringLiteral("immoAppBarSubtitle"));
        subtitle_->setFont(Theme::font(12, 500));
        subtitle_->setAlignment(Qt::AlignCenter);
        Theme::setTextColor(subtitle_, Theme::alpha(Theme::onBrand, 0.7));
        titles->addWidget(subtitle_);
    }
    titles->addStretch(1);
    // The actions are mirrored by as much room on the left, so the title stays centred.
    auto* right = new QWidget(bar);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(2);
    // Adding an action to the layout also makes it a child of this row, so the bar owns it from
    // here on.
    for (QWidget* a : actions) rightRow->addWidget(a);
    // The bar's own connectivity icon, which the page host binds; else its pinned one covers
    // the last action.
    rightRow->addWidget(new OfflineWifiAppBarButton(right));
    // The mirror gives way first when many actions need the room.
    const int side = std::max(0, right->sizeHint().width() - back->sizeHint().width() - 4);
    // The width is measured once, from the actions as they are now, less what the back button and
    // 4 of spacing already take. Actions hinting 120 beside a back button of 40 give a spacer of
    // 76. The Maximum policy lets it shrink below that but not grow, and actions narrower than the
    // back button give 0.
    row->addSpacerItem(new QSpacerItem(side, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    row->addLayout(titles, 1);
    row->addWidget(right);
    v->addWidget(bar);
    if (strip_) v->addWidget(strip_);
    setAttribute(Qt::WA_StyledBackground, false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A strip with a capped height counts at that cap, otherwise at its own hint. A strip fixed at 40
// makes the bar 56 + 40 = 96 high. minimumSizeHint() returns the same size, so layouts do not
// squeeze the strip away.
QSize ImmoAppBar::sizeHint() const {
    int strip = 0;
    if (strip_) strip = strip_->maximumHeight() < QWIDGETSIZE_MAX ? strip_->maximumHeight() : strip_->sizeHint().height();
    return QSize(QWidget::sizeHint().width(), kHeight + strip);
}

// Fills the whole widget, strip area included, so one gradient runs behind both the row and the
// strip.
void ImmoAppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ImmobilierTheme::appBarGradient(QRectF(rect())));
}

ImmoHeroHeader::ImmoHeroHeader(const QString& title, const QString& subtitle, QWidget* trailing, bool compact, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("immoHeroHeader"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Card* c = ImmobilierTheme::card(std::nullopt, this);
    outer->addWidget(c);
    auto* row = new QHBoxLayout(c);
    const int pad = compact ? 12 : 16;
    row->setContentsMargins(Card::shadowMargins() + QMargins(pad, pad, pad, pad));
    row->setSpacing(compact ? 10 : 14);
    auto* badge = new QLabel(c);
    const int size = compact ? 40 : 48;
    badge->setFixedSize(size, size);
    {
        // Drawn at twice the size with a device pixel ratio of 2, so it stays sharp on dense
        // screens while the code below works in logical units: a 48 badge has 96 pixels a side.
        // The transparent fill is needed because a new QPixmap holds undefined content, which
        // would show around the circle.
        QPixmap pm(size * 2, size * 2);
        pm.setDevicePixelRatio(2);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0, 0, size, size);
        p.setPen(Qt::NoPen);
        p.setBrush(ImmobilierTheme::appBarGradient(r));
        p.drawEllipse(r);
        const QPixmap icon = Icons::icon(QStringLiteral("apartment"), Theme::onBrand, size / 2).pixmap(size / 2, size / 2);
        // Half the badge's size, offset by a quarter, centres the icon: in a 48 badge a 24 icon
        // starts at 12.
        p.drawPixmap(QPointF(size / 4.0, size / 4.0), icon);
        badge->setPixmap(pm);
    }
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* t = immoStyled(title, ImmobilierTheme::title(compact ? 17 : 20), 800);
    t->setObjectName(QStringLiteral("immoHeroTitle"));
    t->setWordWrap(true);
    QLabel* s = immoStyled(subtitle, ImmobilierTheme::subtitle(compact ? 12 : 13));
    s->setObjectName(QStringLiteral("immoHeroSubtitle"));
    s->setWordWrap(true);
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

// When content is given it takes the place of the value: the value text is not shown and
// valueLabel() returns null.
ImmoMetricCard::ImmoMetricCard(const QString& label, const QString& value, const QString& icon, const QColor& accent, QWidget* content,
                               bool compact, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("immoMetricCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Card* c = ImmobilierTheme::card(Theme::alpha(accent, 0.12), this);
    outer->addWidget(c);
    auto* v = new QVBoxLayout(c);
    const int pad = compact ? 10 : 14;
    v->setContentsMargins(Card::shadowMargins() + QMargins(pad, pad, pad, pad));
    v->setSpacing(compact ? 6 : 10);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel* l = immoStyled(label, ImmobilierTheme::label(Theme::slate));
    l->setObjectName(QStringLiteral("immoMetricLabel"));
    // Two cards side by side on a phone: a long label wraps rather than be cut.
    l->setWordWrap(true);
    l->setMinimumWidth(0);
    // Ignored makes the layout disregard the label's preferred width, so a long text cannot widen
    // the card. The stretch of 1 gives the label what the icon leaves.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(l, 1);
    const int iconSize = compact ? 16 : 18;
    auto* square = new TintLabel(Theme::alpha(accent, 0.12), 8, c);
    square->setFixedSize(iconSize + 12, iconSize + 12);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(Icons::icon(icon, accent, iconSize).pixmap(iconSize, iconSize));
    head->addWidget(square);
    v->addLayout(head);
    if (content) {
        v->addWidget(content);
    } else {
        HeadingKit::TextStyle vs = ImmobilierTheme::title(compact ? 18 : 22);
        value_ = immoStyled(value, vs, 800);
        value_->setObjectName(QStringLiteral("immoMetricValue"));
        // As with the label, a long figure does not push the card wider than its column.
        value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->addWidget(value_);
    }
}

// The bottom margin of 16 keeps the text row clear of the track, which paintEvent() draws in the
// lowest 8; the other 8 are the gap. Change the margin and the track height together.
ImmoOccupancyBar::ImmoOccupancyBar(int occupied, int total, QWidget* parent) : QWidget(parent), occupied_(occupied), total_(total) {
    setObjectName(QStringLiteral("immoOccupancyBar"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 16);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(HeadingKit::label(T("immo_occupancy"), ImmobilierTheme::subtitle()));
    row->addStretch(1);
    HeadingKit::TextStyle cs = HeadingKit::body(Theme::brand, 12, 700);
    count_ = HeadingKit::label(text(), cs);
    count_->setObjectName(QStringLiteral("immoOccupancyText"));
    row->addWidget(count_);
    v->addLayout(row);
}

QString ImmoOccupancyBar::text() const { return ImmobilierTheme::occupancyText(occupied_, total_); }
double ImmoOccupancyBar::ratio() const { return ImmobilierTheme::occupancyRatio(occupied_, total_); }
QColor ImmoOccupancyBar::colour() const { return ImmobilierTheme::occupancyColour(ratio()); }

void ImmoOccupancyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, height() - 8, width(), 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::border);
    p.drawRoundedRect(track, 4, 4);
    // The ratio can pass 1 when more units are occupied than exist, so it is clamped to keep the
    // fill inside the track. On a track 200 wide, 3 of 4 fills 150. The count above still shows
    // the unclamped rate.
    const double r = std::clamp(ratio(), 0.0, 1.0);
    if (r > 0) {
        p.setBrush(colour());
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * r, track.height()), 4, 4);
    }
}

// The width is raised to at least 1 so that the size and the pen stay positive. width_ must be set
// before the body runs, since sizeHint() reads it.
ImmoOccupationGauge::ImmoOccupationGauge(double percent, int width, QWidget* parent)
    : QWidget(parent), percent_(percent), width_(std::max(1, width)) {
    setObjectName(QStringLiteral("immoOccupationGauge"));
    setFixedSize(sizeHint());
}

// The height is a little more than half the width, leaving room under the arc's centre for the
// round pen ends: a width of 100 gives 62.
QSize ImmoOccupationGauge::sizeHint() const { return QSize(width_, int(std::lround(width_ * 0.62))); }

void ImmoOccupationGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width_;
    const double stroke = 0.12 * w;
    // A pen paints half its width on each side of the path, so the square is inset by half the
    // stroke to keep the arc from being cut at the edges. At width 100 the stroke is 12 and the
    // square runs from 6 to 94.
    const QRectF square(stroke / 2, stroke / 2, w - stroke, w - stroke);
    QPen pen(Theme::border, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Qt's angles run anticlockwise from three o'clock, in sixteenths of a degree.
    p.drawArc(square, 180 * 16, -180 * 16);
    const double f = std::clamp(fraction(), 0.0, 1.0);
    if (f > 0) {
        pen.setColor(Theme::brand);
        p.setPen(pen);
        // Starts at the left end, and the negative span goes clockwise over the top. A fraction of
        // 0.75 covers 135 degrees, passed as -2160. Zero is skipped above, as round caps could
        // leave a dot.
        p.drawArc(square, 180 * 16, -int(std::lround(f * 180 * 16)));
    }
    p.setPen(Theme::darkText);
    // The size follows the gauge's width and is kept at 1 or more, because a font size of 0 is not
    // valid in Qt.
    p.setFont(Theme::font(std::max(1, int(std::lround(0.22 * w))), 800));
    const QRectF textRect(0, 0, w, height() - 2);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom, text());
}

// The priority level is resolved once, and its colour then tints the border, the stripe and the
// badge, so the three agree.
ImmoAlertTile::ImmoAlertTile(const QString& title, const QString& message, const QString& priorityLevel, std::function<void()> onTap,
                             QWidget* trailing, bool compact, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("immoAlertTile"));
    setCursor(Qt::PointingHandCursor);
    const ImmobilierTheme::Priority look = ImmobilierTheme::priority(priorityLevel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Card* c = ImmobilierTheme::card(Theme::alpha(look.colour, 0.22), this);
    outer->addWidget(c);
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
    row->setSpacing(12);
    auto* stripe = new TintLabel(look.colour, 2, c);
    stripe->setFixedSize(4, compact ? 48 : 52);
    row->addWidget(stripe, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel* t = HeadingKit::label(title, ImmobilierTheme::title(13));
    t->setObjectName(QStringLiteral("immoAlertTitle"));
    // A narrow column (the dashboard's sidebar) wraps the title rather than cut it.
    t->setWordWrap(true);
    // Ignored lets the title shrink and wrap while the badge beside it keeps its natural width.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(t, 1);
    badge_ = new TintLabel(Theme::alpha(look.colour, 0.12), 8, c);
    badge_->setText(look.badge);
    badge_->setFont(HeadingKit::body(look.colour, 10, 700).font);
    Theme::setTextColor(badge_, look.colour);
    badge_->setObjectName(QStringLiteral("immoAlertBadge"));
    badge_->setContentsMargins(8, 2, 8, 2);
    head->addWidget(badge_);
    texts->addLayout(head);
    QLabel* m = HeadingKit::label(message, ImmobilierTheme::subtitle(12));
    m->setObjectName(QStringLiteral("immoAlertMessage"));
    m->setWordWrap(true);
    // Caps the height at three lines of the label's font plus 2 spare; longer messages are cut
    // there, so the tile's height stays bounded.
    m->setMaximumHeight(m->fontMetrics().lineSpacing() * 3 + 2);
    texts->addWidget(m);
    row->addLayout(texts, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

QString ImmoAlertTile::badge() const { return badge_->text(); }

// Qt sends the release to the widget that was pressed, even when the pointer has left it, so the
// rect test lets a user cancel by dragging off. Other buttons and an empty callback do nothing.
// The callback runs last, so no member is read after it returns.
void ImmoAlertTile::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

namespace ImmoKit {

QWidget* filterPanel(const QString& searchHint, std::function<void(const QString&)> onSearch, QWidget* filters, QLineEdit** searchOut) {
    return ModulePageUi::filterPanel(filters, std::move(onSearch), searchHint, searchOut);
}

// The holder exists only to carry the gap of 8 after the chip, and it has no parent until the
// caller places it. chipOut gives access to the chip itself, since the returned widget is the
// holder.
QWidget* filterChip(const QString& label, bool selected, std::function<void()> onSelected, Chip** chipOut) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    Chip* chip = ModulePageUi::filterChip(label, std::move(onSelected), selected);
    row->addWidget(chip);
    if (chipOut) *chipOut = chip;
    return holder;
}

// The helper takes the action before the message, the reverse of this function's order.
QWidget* emptyState(const QString& icon, const QString& title, const QString& message, QWidget* action) {
    return ModulePageUi::emptyState(icon, title, action, message);
}

QPushButton* fab(const QString& label, std::function<void()> onPressed) {
    return ModulePageUi::fab(label, std::move(onPressed), QStringLiteral("add"));
}

QWidget* formSection(const QString& title, const QString& icon, const QList<QWidget*>& fields) {
    return moduleFormSection(title, icon, fields);
}

// Passes the module's own minimum table width, so the lists of its pages share one limit.
QWidget* adaptiveList(const QString& name, const QList<ListPageViews::TableColumn>& columns, bool table, QWidget* list) {
    return ListPageViews::adaptiveList(name, columns, table, list, kTableMinWidth);
}

}  // namespace ImmoKit
