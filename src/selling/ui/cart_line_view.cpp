/*
 * Builds one cart line from its own copy of the Panier, and the totals box shown under the lines.
 * A tap on the amount, badge or stepper starts a coroutine of the controller or the line actions
 * in the background; the view does not update its own figures afterwards, so a changed line needs
 * a new view. Presses on the picture, title, note or bare row share one timer, which asks for the
 * comment unless a release stops it first. The controller and actions are held by reference and
 * must outlive the view.
 */
#include "selling/ui/cart_line_view.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "selling/cart_line_actions.h"
#include "selling/selling_controller.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The icon takes five eighths of the side in whole pixels: a side of 32 gives 20, a side of 28
// gives 17. The button has no parent until a layout adopts it.
QPushButton* qtyButton(const QString& icon, bool filled, int size) {
    auto* b = new QPushButton;
    b->setFixedSize(size, size);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(Icons::icon(icon, filled ? Theme::onBrand : Theme::slate, size * 5 / 8));
    b->setIconSize(QSize(size * 5 / 8, size * 5 / 8));
    Theme::setLook(b, filled ? "solid squarer" : "bare squarer");
    if (filled) Theme::setTone(b, Theme::Tone::brand);
    return b;
}

// Calls action on each click and runs the coroutine it returns, logging a failure under the name
// in what. The cast is unchecked, so w must be a QPushButton. Only the pointer what is kept for
// later clicks, so it has to be a string literal or something that lives as long. With w as
// context, the connection ends with the button.
void background(QWidget* w, std::function<QCoro::Task<void>()> action, const char* what) {
    QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, w, [action = std::move(action), what] {
        runInBackground(action(), logBackgroundFailure(QString::fromLatin1(what)));
    });
}

}  // namespace

CartLineView::CartLineView(const Panier& line, SellingController& controller, CartLineActions& actions, bool wide,
                           QWidget* parent)
    : QWidget(parent), line_(line), controller_(controller), actions_(actions), wide_(wide) {
    setObjectName(QStringLiteral("cartLine"));
    longPress_ = new QTimer(this);
    // Single shot, so one long hold asks for the comment once instead of every 500 ms.
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] { emit commentRequested(line_); });

    const int side = wide_ ? 56 : 72;
    const std::optional<QString> url = line_.produit.value(QStringLiteral("image")).toString();
    auto* picture = createImageContainer(controller_.context().images, Qt::KeepAspectRatioByExpanding, url, side, side);
    picture->setFixedSize(side, side);

    title_ = new QLabel(controller_.cartItemTitle(line_));
    title_->setObjectName(QStringLiteral("cartLineTitle"));
    title_->setWordWrap(true);
    title_->setFont(Theme::font(wide_ ? 14 : 13, 700));
    // Room for two wrapped lines plus 2 pixels; a longer title is cut. A line spacing of 18 gives
    // a limit of 38.
    title_->setMaximumHeight(QFontMetrics(title_->font()).lineSpacing() * 2 + 2);
    Theme::setTone(title_, Theme::Tone::ink);

    const QString note = line_.produit.value(QStringLiteral("note")).toString();
    if (!note.isEmpty()) {
        note_ = new QLabel;
        note_->setObjectName(QStringLiteral("cartLineNote"));
        QFont f = Theme::font(12, 400);
        f.setItalic(wide_);
        note_->setFont(f);
        Theme::setTone(note_, Theme::Tone::grey);
        note_->setText(note);  // one line: elided at paint by the label's width
        note_->setMinimumWidth(10);
        // Ignoring the text's own width keeps a long note from widening the line; the label takes
        // what the column has, and paintEvent shortens the text to that.
        note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    amount_ = new QPushButton(controller_.cartLineTotal(line_));
    amount_->setObjectName(QStringLiteral("cartLineAmount"));
    amount_->setFlat(true);
    amount_->setCursor(Qt::PointingHandCursor);
    amount_->setFont(Theme::font(wide_ ? 15 : 14, 800));
    Theme::setLook(amount_, wide_ ? "bare flush rightText" : "bare flush leftText");
    Theme::setTone(amount_, Theme::Tone::brand);
    background(amount_, [this] { return controller_.editCartItemPrice(line_); }, "selling.editPrice");

    // Outside hospitality shops course_ stays null, so the layout code below tests it before
    // adding it.
    if (controller_.isHospitality()) {
        course_ = new QPushButton(AppTranslations::trParams(QStringLiteral("course_short"), {{QStringLiteral("course"), QString::number(line_.course)}}));
        course_->setObjectName(QStringLiteral("courseBadge"));
        course_->setToolTip(T("course_hint"));
        course_->setCursor(Qt::PointingHandCursor);
        course_->setFixedHeight(26);
        // Courses up to 1 get the soft badge; from 2 on it is filled in the brand colour, so later
        // courses stand out.
        const bool neutral = line_.course <= 1;
        Theme::setLook(course_, neutral ? "chipSoft" : "chipSoft solid");
        if (!neutral) Theme::setTone(course_, Theme::Tone::brand);
        background(course_, [this] { return actions_.cycleCourse(line_); }, "selling.course");
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(title_);
    if (note_) {
        if (wide_) column->addSpacing(4);
        column->addWidget(note_);
    }
    column->addSpacing(8);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The two forms mirror each other: wide puts the stepper first and the amount at the right
    // edge, compact starts with the amount and ends with the stepper. In both, the amount takes
    // the spare width.
    if (wide_) {
        bottom->addWidget(stepper(false));
        if (course_) {
            bottom->addSpacing(6);
            bottom->addWidget(course_);
        }
        bottom->addSpacing(8);
        bottom->addWidget(amount_, 1);
    } else {
        bottom->addWidget(amount_, 1);
        if (course_) {
            bottom->addSpacing(6);
            bottom->addWidget(course_);
        }
        bottom->addSpacing(8);
        bottom->addWidget(stepper(true));
    }
    column->addLayout(bottom);

    // Setting the layout on this view also makes it the parent of the widgets created above
    // without one, so they are deleted with it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(wide_ ? QMargins(10, 10, 10, 10) : QMargins(0, 4, 0, 4));
    row->setSpacing(10);
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addLayout(column, 1);

    // The amount, badge and stepper buttons are left out, so holding one of them does not start
    // the comment timer.
    for (QWidget* w : {static_cast<QWidget*>(picture), static_cast<QWidget*>(title_)}) watchLongPress(w);
    if (note_) watchLongPress(note_);
}

QString CartLineView::titleText() const { return title_->text(); }

// Besides returning the box, this fills minus_, quantity_ and plus_. The constructor calls it
// once, from the branch that fits the form; a second call would leave the getters pointing at the
// newer buttons only.
QWidget* CartLineView::stepper(bool compact) {
    const int side = compact ? 28 : 32;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("quantityStepper"));
    box->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(box, "stepper");
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(3, 3, 3, 3);
    l->setSpacing(2);
    minus_ = qtyButton(QStringLiteral("remove"), false, side);
    minus_->setObjectName(QStringLiteral("minus"));
    plus_ = qtyButton(QStringLiteral("add"), true, side);
    plus_->setObjectName(QStringLiteral("plus"));
    quantity_ = new QPushButton(QString::number(line_.quantite));
    quantity_->setObjectName(QStringLiteral("quantity"));
    quantity_->setMinimumWidth(compact ? 28 : 36);
    quantity_->setFixedHeight(side);
    quantity_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(quantity_, "bare heavy");
    background(minus_, [this] { return actions_.minus(line_); }, "selling.minus");
    background(plus_, [this] { return actions_.plus(line_); }, "selling.plus");
    background(quantity_, [this] { return actions_.typeQuantity(line_); }, "selling.quantity");
    l->addWidget(minus_);
    l->addWidget(quantity_);
    l->addWidget(plus_);
    return box;
}

void CartLineView::watchLongPress(QWidget* w) { w->installEventFilter(this); }

// Only watches: the event is passed on, so the picture and labels still handle it. A release after
// 300 ms stops the timer and nothing is emitted; a hold of 500 ms emits commentRequested.
bool CartLineView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) longPress_->start();
    else if (event->type() == QEvent::MouseButtonRelease) longPress_->stop();
    return QWidget::eventFilter(watched, event);
}

void CartLineView::mousePressEvent(QMouseEvent* event) {
    // Covers presses that reach the row itself, such as on its margins. A press on a label can
    // arrive here after the filter has seen it; start then restarts the same timer, so there is
    // still one request.
    longPress_->start();
    QWidget::mousePressEvent(event);
}

void CartLineView::mouseReleaseEvent(QMouseEvent* event) {
    longPress_->stop();
    QWidget::mouseReleaseEvent(event);
}

void CartLineView::paintEvent(QPaintEvent*) {
    if (note_) {
        // Shortening starts from the full note, not from the label's text, which may already be
        // cut; a line that grows wider gets its words back.
        const QString full = line_.produit.value(QStringLiteral("note")).toString();
        const QString shown = note_->fontMetrics().elidedText(full, Qt::ElideRight, note_->width());
        // Setting a text asks for another paint, so it is done only when the text differs;
        // otherwise painting would keep triggering itself.
        if (note_->text() != shown) note_->setText(shown);
    }
    // The compact form is a plain row, without the card drawn below.
    if (!wide_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(Theme::surface);
    const int r = Theme::tokens().radii.large;
    // The half-pixel inset puts the 1-pixel pen on whole pixels and keeps the border inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

// ---- Order summary

OrderSummaryView::OrderSummaryView(qint64 total, qint64 reduction, const QString& devise, bool wide, bool largeText,
                                   bool shortWindow, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("orderSummary"));
    const OrderSummary s = OrderSummary::of(total, reduction);
    // Large text counts only in the wide form, where the sizes 13 and 17 become 14 and 18.
    const int step = wide && largeText ? 1 : 0;
    auto* l = new QVBoxLayout(this);
    const int m = shortWindow ? 8 : 14;
    l->setContentsMargins(m, shortWindow ? 6 : 12, m, shortWindow ? 6 : 12);
    l->setSpacing(shortWindow ? 4 : 8);
    // Adds one label and amount pair and records it in rows_, so the order of the calls below is
    // the order that rows returns. It captures by reference and is used only inside this
    // constructor.
    const auto row = [&](const QString& label, const QString& amount, Theme::Tone tone, int size, int weight) {
        auto* h = new QHBoxLayout;
        auto* a = new QLabel(label);
        auto* b = new QLabel(amount);
        for (QLabel* x : {a, b}) {
            x->setFont(Theme::font(size, weight));
            Theme::setTone(x, tone);
        }
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(a, 1);
        h->addWidget(b);
        l->addLayout(h);
        rows_ << qMakePair(a, b);
    };
    row(T("gross_total") + QLatin1Char(':'), Money::moneyFormat(docdb::Value(s.gross), devise), Theme::Tone::slateDark, 13 + step, 600);
    // The minus sign is put before the formatted amount here. Without a discount the row is left
    // out, so rows holds two pairs instead of three.
    if (s.showsDiscount())
        row(T("discount") + QLatin1Char(':'), QLatin1Char('-') + Money::moneyFormat(docdb::Value(s.discount), devise),
            Theme::Tone::error, 13 + step, 600);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    Theme::setLook(rule, "divider");
    l->addWidget(rule);
    row(T("net_to_pay") + QLatin1Char(':'), Money::moneyFormat(docdb::Value(s.net), devise), Theme::Tone::brand, 17 + step, 800);
}

QList<QPair<QString, QString>> OrderSummaryView::rows() const {
    QList<QPair<QString, QString>> out;
    // Read back from the labels, so the texts are those on screen, with the colon and the minus
    // sign.
    for (const auto& [a, b] : rows_) out << qMakePair(a->text(), b->text());
    return out;
}

void OrderSummaryView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(Theme::surfaceHover);
    const int r = Theme::tokens().radii.large;
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}
