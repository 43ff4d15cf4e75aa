/*
 * Frames, paints and measures the small parts of a form. A field shows its error by its text and
 * by a property on the input that styles can select on. The switch and the pill draw themselves,
 * so their size hints have to use the same font, flags and gaps as their paint code. A change of
 * the switch's state passes through setChecked, whether it comes from a tap, a key or a caller.
 */
#include "ui/field_box.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

FieldBox::FieldBox(const QString& label, QWidget* input, Look look, QWidget* parent) : QWidget(parent), input_(input) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(5);
    label_ = new QLabel(label, this);
    label_->setProperty("look", QStringLiteral("fieldLabel"));
    // A long label goes onto two lines rather than widen its form past a phone's screen.
    label_->setWordWrap(true);
    label_->setVisible(!label.isEmpty());
    error_ = new QLabel(this);
    error_->setProperty("look", QStringLiteral("fieldError"));
    error_->setWordWrap(true);
    error_->hide();
    // From here the box owns the input, which is destroyed with it.
    input->setParent(this);
    if (look == Look::Module) input->setProperty("look", QStringLiteral("module"));
    l->addWidget(label_);
    l->addWidget(input);
    l->addWidget(error_);
}

// An empty text clears the error. Style rules on a dynamic property are not evaluated again when
// it changes, so the input has to be repolished or it would keep its old look.
void FieldBox::setError(const QString& error) {
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
    input_->setProperty("invalid", !error.isEmpty());
    Theme::repolish(input_);
}

QString FieldBox::error() const { return error_->text(); }
// A box without label text stays without a label even when shown is true, so no empty line opens
// above the input.
void FieldBox::setLabelShown(bool shown) { label_->setVisible(shown && !label_->text().isEmpty()); }

namespace FieldLook {
void decorate(QLineEdit* edit, const QString& hint, const QString& prefixIcon, const QString& suffixIcon,
              FieldBox::Look look, int contentPadding) {
    edit->setPlaceholderText(hint);
    const QColor iconColor = look == FieldBox::Look::Module ? Theme::brand : Theme::slate;
    const int size = look == FieldBox::Look::Module ? 20 : 22;
    if (!prefixIcon.isEmpty()) edit->addAction(Icons::icon(prefixIcon, iconColor, size), QLineEdit::LeadingPosition);
    if (!suffixIcon.isEmpty()) edit->addAction(Icons::icon(suffixIcon, Theme::slate, size), QLineEdit::TrailingPosition);
    // The module look ignores contentPadding. On the form look the default 10 adds no style sheet;
    // another value is set less one pixel and not below zero, so 14 gives 13px and 0 gives 0px.
    if (look == FieldBox::Look::Module) edit->setProperty("look", QStringLiteral("module"));
    else if (contentPadding != 10)
        edit->setStyleSheet(QStringLiteral("padding:%1px;").arg(qMax(0, contentPadding - 1)));
    edit->setAttribute(Qt::WA_InputMethodEnabled, true);
}
}  // namespace FieldLook

namespace {
constexpr int kSwitchHeight = 44;
constexpr int kTrackWidth = 50;
constexpr int kTrackHeight = 30;
constexpr int kTrackInset = 2;  // from the right edge
// Shared by measuring and painting: with other flags in one of them, the height reserved would not
// match the lines drawn.
constexpr int kLabelFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;

QFont switchFont() { return Theme::font(Theme::tokens().type.control, 600); }
}  // namespace

SwitchButton::SwitchButton(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The Minimum policy makes the hinted height a floor: a layout may stretch the switch but not
    // squeeze it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SwitchButton::setChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    update();
    emit toggled(on);
}

// The label's room: left of the track, less a gap on either side.
QRect SwitchButton::labelRect(int width, int height) const {
    const Theme::Spacing& sp = Theme::tokens().spacing;
    return QRect(sp.xs, 0, qMax(0, width - kTrackWidth - kTrackInset - sp.l - sp.xs), height);
}

QSize SwitchButton::sizeHint() const {
    // The chrome counts xs twice while labelRect takes it off once, so at the hinted width the
    // label has its own advance plus one xs and stays on a single line.
    const int chrome = kTrackWidth + kTrackInset + Theme::tokens().spacing.l + 2 * Theme::tokens().spacing.xs;
    return QSize(QFontMetrics(switchFont()).horizontalAdvance(label_) + chrome, kSwitchHeight);
}

// As narrow as the track and a short word beside it: the rest of the label wraps.
QSize SwitchButton::minimumSizeHint() const {
    const int chrome = kTrackWidth + kTrackInset + Theme::tokens().spacing.l + 2 * Theme::tokens().spacing.xs;
    const int word = QFontMetrics(switchFont()).averageCharWidth() * 8;
    // A label shorter than eight average characters needs no more than its full width, hence the
    // smaller of the two.
    return QSize(qMin(sizeHint().width(), chrome + word), kSwitchHeight);
}

int SwitchButton::heightForWidth(int width) const {
    // 10000 is just a height no label reaches, so the text is measured by the room's width alone.
    // A single short line keeps the 44 of kSwitchHeight; a text 60 high asks for 60 plus the base
    // spacing above and below.
    const QRect room = labelRect(width, 10000);
    const int text = QFontMetrics(switchFont()).boundingRect(QRect(0, 0, room.width(), 10000), kLabelFlags, label_).height();
    return qMax(kSwitchHeight, text + 2 * Theme::tokens().spacing.base);
}

bool SwitchButton::labelFits() const {
    const QRect room = labelRect(width(), height());
    const QRect needed = QFontMetrics(switchFont()).boundingRect(room, kLabelFlags, label_);
    // Wrapping breaks between words only, so one word wider than the room fails on width, while
    // too many lines fail on height.
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(width() - kTrackWidth - kTrackInset, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(checked_ ? Theme::brand : QColor(0xCB, 0xD5, 0xE1));
    p.drawRoundedRect(track, 15, 15);
    // The 24 wide knob keeps 3 from the track's edges. QRectF::right() is left plus width, so on
    // the 50 wide track the knob starts at 3 when off and at 50 - 27 = 23 when on.
    const qreal knobX = checked_ ? track.right() - 27 : track.left() + 3;
    p.setBrush(Theme::onBrand);
    p.drawEllipse(QRectF(knobX, track.top() + 3, 24, 24));
    p.setPen(Theme::darkText);
    p.setFont(switchFont());
    p.drawText(labelRect(width(), height()), kLabelFlags, label_);
}

void SwitchButton::mouseReleaseEvent(QMouseEvent*) { setChecked(!checked_); }

void SwitchButton::keyPressEvent(QKeyEvent* e) {
    // Other keys go to the base class, which leaves them ignored so that they can travel on to the
    // parent.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) setChecked(!checked_);
    else QWidget::keyPressEvent(e);
}

Pill::Pill(const QString& text, const QColor& color, QWidget* parent) : QWidget(parent), text_(text), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::set(const QString& text, const QColor& color) {
    text_ = text;
    color_ = color;
    // The size is fixed to the hint, which depends on the text: without updateGeometry() a longer
    // text would be painted in the old width.
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const {
    const QFontMetrics fm(Theme::font(11, 700));
    // Leaves 10 on either side of the text and 4 above and below. The font has to stay the one
    // paintEvent sets, or the text would not fit its pill.
    return QSize(fm.horizontalAdvance(text_) + 20, fm.height() + 8);
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the middle of the 1 pixel border on pixel centres, so it is drawn
    // sharp and not cut at the widget's edge. A pill 20 high gets a shape 19 high with a radius of
    // 9.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color_, 0.25), 1));
    p.setBrush(Theme::alpha(color_, 0.12));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(color_);
    p.setFont(Theme::font(11, 700));
    p.drawText(rect(), Qt::AlignCenter, text_);
}
