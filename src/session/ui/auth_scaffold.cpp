/*
 * Draws the shared frame of the sign-in pages: a painted gradient background with a scrolling,
 * centred card that holds logo, title, body and footer. The constructor builds the card around an
 * empty body_, which is there for a page's own fields, and the helper methods build links, phone
 * and text fields, eye buttons and submit buttons. Field helpers register with or listen to a
 * FormState, which carries values, errors and resets. Margins and card width are worked out anew
 * on each resize. The logo widget and the wait and error feedback sit at the end.
 */
#include "session/ui/auth_scaffold.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "clock/clock.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/phone_field.h"
#include "ui/make_form.h"
#include "ui/page_back.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kLogoHeight = 40;
constexpr int kBackSize = 44;


QIcon chevronLeft(const QColor& color) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(28, 13);
    path.lineTo(18, 24);
    path.lineTo(28, 35);
    p.drawPath(path);
    return QIcon(pm);
}

ScreenMetrics metricsOf(const QWidget* w) {
    // A window has no native handle until it is created for display, so measurements taken in the
    // constructor can fall back to a ratio of 1.0.
    const double dpr = w->window() && w->window()->windowHandle() ? w->window()->windowHandle()->devicePixelRatio() : 1.0;
    return {QSizeF(w->size()), dpr};
}
}  // namespace

// The nesting is scroll area, content_, card_. Stretches above, below and beside the card centre
// it while there is room, and the scroll area takes over when the card is taller than the window.
AuthScaffold::AuthScaffold(const AuthPageSources& sources, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    // Promises Qt that paintEvent covers every pixel, so Qt skips clearing the background; the
    // full gradient fill there keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport here and content_ below leave their backgrounds unfilled; otherwise they would
    // hide the gradient painted by this widget.
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);

    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(content_);
    col->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    card_ = new Card;
    card_->setRadius(20);
    card_->setBorderColor(Qt::transparent);
    card_->setShadow(QColor(0, 0, 0, 60), 8, 28);
    // Fields on the white card need a fill of their own to be seen: the card's look gives it to them.
    Theme::setLook(card_, "authCard");
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With 100 against 1 on either side the card takes nearly the full width, until the maximum
    // set in layoutForSize stops it and the side stretches share the rest equally.
    row->addWidget(card_, 100);
    row->addStretch(1);
    col->addLayout(row);
    col->addStretch(1);
    scroll_->setWidget(content_);

    auto* cl = new QVBoxLayout(card_);
    cl->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    backButton_ = new QToolButton(card_);
    backButton_->setObjectName(QStringLiteral("backButton"));
    backButton_->setIcon(chevronLeft(Theme::darkText));
    backButton_->setIconSize(QSize(26, 26));
    backButton_->setFixedSize(kBackSize, kBackSize);
    backButton_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(backButton_, "paleRound");
    backButton_->hide();
    PageBack::mark(backButton_);
    auto* balance = new QWidget(card_);  // keeps the logo centred when the back button shows
    balance->setFixedSize(kBackSize, kBackSize);
    balance->hide();
    // Kept as a property so that setBackAction can find the spacer from the button. The two must
    // show and hide together: one alone would push the logo aside by about half of its 44 pixels.
    backButton_->setProperty("balance", QVariant::fromValue<QObject*>(balance));
    top->addWidget(backButton_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(new AuthLogo(card_), 0, Qt::AlignCenter);
    top->addStretch(1);
    top->addWidget(balance);
    cl->addLayout(top);
    cl->addSpacing(14);

    auto* titleLabel = new QLabel(title, card_);
    titleLabel->setObjectName(QStringLiteral("authTitle"));
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(Theme::font(22, 800));
    Theme::setTone(titleLabel, Theme::Tone::ink);
    cl->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, card_);
        sub->setObjectName(QStringLiteral("authSubtitle"));
        sub->setWordWrap(true);
        sub->setAlignment(Qt::AlignCenter);
        sub->setFont(Theme::font(14, 500));
        Theme::setTone(sub, Theme::Tone::slate);
        cl->addSpacing(4);
        cl->addWidget(sub);
    }
    cl->addSpacing(14);

    // Left empty here; whatever is added to it appears between the title block and the footer.
    body_ = new QVBoxLayout;
    body_->setSpacing(4);
    cl->addLayout(body_);

    cl->addSpacing(18);
    const QString year = QString::number(sources.clock.now().date().year());
    auto* footer = new QLabel(AppTranslations::trParams(QStringLiteral("copyright"), {{QStringLiteral("year"), year}}), card_);
    footer->setObjectName(QStringLiteral("copyright"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer->setFont(Theme::font(12, 500));
    Theme::setTone(footer, Theme::Tone::muted);
    cl->addWidget(footer);

    // Needs content_, card_ and both their layouts, so it comes last.
    layoutForSize();
}

// Reveals the button and its spacer, which start hidden. Connections add up, so a second call
// would make one click run both actions; set it once per page.
void AuthScaffold::setBackAction(std::function<void()> action) {
    backButton_->show();
    if (auto* balance = qobject_cast<QWidget*>(backButton_->property("balance").value<QObject*>())) balance->show();
    connect(backButton_, &QToolButton::clicked, this, [a = std::move(action)] {
        if (a) a();
    });
}

// Returns a row without a parent, to be placed in a layout that takes it over. The connection
// belongs to the button and ends with it.
QWidget* AuthScaffold::link(const QString& text, std::function<void()> action, Qt::Alignment align) {
    auto* b = new QPushButton(text);
    Theme::setLook(b, "text inlineLink");
    Theme::setTone(b, Theme::Tone::brand);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [a = std::move(action)] {
        if (a) a();
    });
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // Right puts a stretch before the button, left puts one after it, centre puts both. promptLink
    // counts on the left case, where the button is the first item of the row.
    if (align & (Qt::AlignRight | Qt::AlignHCenter)) l->addStretch(1);
    l->addWidget(b);
    if (align & (Qt::AlignLeft | Qt::AlignHCenter)) l->addStretch(1);
    return w;
}

QWidget* AuthScaffold::promptLink(const QString& prompt, const QString& linkText, std::function<void()> action) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addStretch(1);
    auto* q = new QLabel(prompt.trimmed());
    q->setFont(Theme::font(14, 500));
    Theme::setTone(q, Theme::Tone::slate);
    l->addWidget(q);
    l->addWidget(link(linkText, std::move(action), Qt::AlignLeft)->layout()->itemAt(0)->widget());
    l->addStretch(1);
    return w;
}

// The click only reports to onToggle and changes neither the echo mode nor the icon; both follow
// when the function returned by addEyeButtons is called.
QAction* AuthScaffold::addEyeButton(QLineEdit* edit, std::function<void()> onToggle) {
    auto* eye = edit->addAction(Icons::icon(QStringLiteral("visibility"), Theme::slate, 22), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("eye"));
    QObject::connect(eye, &QAction::triggered, edit, [t = std::move(onToggle)] {
        if (t) t();
    });
    return eye;
}

// The icon is the same in both states; its colour tells them apart, slate while hidden and brand
// while shown.
void AuthScaffold::setEyeLook(QAction* eye, bool obscured) {
    eye->setIcon(Icons::icon(QStringLiteral("visibility"), obscured ? Theme::slate : Theme::brand, 22));
}

// Wires a PhoneField into the form by hand: registration, value, reset and error each get their
// own link. The form is captured by reference, so it must outlive the field.
QWidget* AuthScaffold::phoneField(const AuthPageSources& sources, FormState& form, const QString& name, const QString& label,
                                  std::function<QString(const QString&)> validator,
                                  std::function<void(const QString&, const QString&)> onChanged) {
    // The validator sees what setRaw stores below, the number without its dial code. Without a
    // validator the answer is empty, which means no error.
    form.registerField(name, {QString(), [validator](const QVariant& raw) { return validator ? validator(raw.toString()) : QString(); },
                              {}, {}});
    auto* field = new PhoneField(
        label,
        [&form, name, onChanged](const PhoneNumber& n) {
            form.setRaw(name, n.number);
            if (onChanged) onChanged(n.dialCode, n.number);
        },
        QString(), QStringLiteral("phone"), sources.country);
    if (auto* b = field->findChild<QPushButton*>(QStringLiteral("countryButton"))) {
        Theme::setLook(b, "authCountry");
        // On a phone-wide card the number would squeeze the country to its arrow alone.
        QObject::connect(field->state(), &PhoneFieldState::countryKnown, b, [b] { b->setMinimumWidth(b->sizeHint().width()); });
    }
    // A reset of the form does not reach the visible editor by itself, so its text is cleared
    // here.
    QObject::connect(&form, &FormState::wasReset, field, [field] { field->numberEdit()->clear(); });
    auto* box = new FieldBox(label, field);
    // The signal reports errors for all fields of the form; without the name check this box would
    // show those of its neighbours.
    QObject::connect(&form, &FormState::errorChanged, box, [box, name](const QString& n, const QString& err) {
        if (n == name) box->setError(err);
    });
    auto* wrap = new QWidget;
    auto* l = new QVBoxLayout(wrap);
    l->setContentsMargins(0, 6, 0, 6);
    l->addWidget(box);
    return wrap;
}

// Gives null when the field holds no line edit of that object name.
QLineEdit* AuthScaffold::lineEditOf(QWidget* field, const QString& name) { return field->findChild<QLineEdit*>(name); }

QLineEdit* AuthScaffold::addTextField(FormState& form, QVBoxLayout* body, const QString& label, const QString& name,
                                      const QString& icon, bool secret, std::function<QString(const QString&)> validator,
                                      std::function<void(const QString&)> onChanged) {
    MakeForm::TextFieldOptions o;
    o.prefixIcon = icon;
    o.obscureText = secret;
    o.padding = QMargins(0, 5, 0, 0);
    o.validator = std::move(validator);
    o.onChanged = std::move(onChanged);
    QWidget* w = MakeForm::textField(form, label, name, o);
    body->addWidget(w);
    // Found again by the field's name, so the result may be null; addEyeButtons skips such
    // entries.
    return lineEditOf(w, name);
}

// Each eye gets the same onToggle, so clicking one can switch all of them. The state stays with
// the caller: a click runs onToggle, which flips the caller's flag and passes it to the returned
// function. The first state sets only the icons, so the edits must already be created with the
// matching secret flag.
std::function<void(bool)> AuthScaffold::addEyeButtons(const QList<QLineEdit*>& edits, bool obscured,
                                                      std::function<void()> onToggle) {
    // Guarded pointers, because the returned function may be called after an edit and its eye are
    // destroyed; such pairs are then skipped.
    QList<QPair<QPointer<QLineEdit>, QPointer<QAction>>> eyes;
    for (QLineEdit* edit : edits) {
        if (!edit) continue;
        QAction* eye = addEyeButton(edit, onToggle);
        setEyeLook(eye, obscured);
        eyes.append({edit, eye});
    }
    return [eyes](bool hidden) {
        for (const auto& [edit, eye] : eyes) {
            if (!edit || !eye) continue;
            edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
            setEyeLook(eye, hidden);
        }
    };
}

QWidget* AuthScaffold::submitButton(const QString& text, const QString& objectName, int topPadding,
                                    std::function<void()> onPressed) {
    MakeForm::ButtonOptions bo;
    bo.size = 50;
    bo.fontSize = 16;
    bo.padding = QMargins(0, topPadding, 0, 6);
    QPushButton* button = nullptr;
    // The button comes back through the pointer while w is what goes into the layout; the object
    // name is set on the button, so a lookup by name finds the button itself.
    QWidget* w = MakeForm::successBtn(std::move(onPressed), text, bo, &button);
    button->setObjectName(objectName);
    return w;
}

// Runs once from the constructor and again on each resize, since both the screen padding and the
// card's maximum width depend on the current size.
void AuthScaffold::layoutForSize() {
    const ScreenMetrics m = metricsOf(this);
    const QMarginsF pad = authScreenPadding(m);
    content_->layout()->setContentsMargins(int(pad.left()), int(pad.top()) + 8, int(pad.right()), int(pad.bottom()) + 8);
    card_->setMaximumWidth(int(authCardMaxWidth(m)));
    const bool narrow = width() < Breakpoints::tablet;
    const QMargins s = Card::shadowMargins();
    const int h = narrow ? 20 : 32;
    const int v = narrow ? 22 : 30;
    // The padding is added to the room the card's shadow needs. Below the tablet breakpoint that
    // is 20 at the sides, 22 on top and 16 at the bottom; above it 32, 30 and 24.
    card_->layout()->setContentsMargins(s.left() + h, s.top() + v, s.right() + h, s.bottom() + v - 6);
}

void AuthScaffold::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutForSize();
}

// Paints from back to front: gradient, glow, one filled disc, two rings, then the dots. The
// translucent layers rely on the opaque gradient under them.
void AuthScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0.0, Theme::brandDark);
    g.setColorAt(1.0, Theme::brand);
    p.fillRect(r, g);
    // Soft light and a faint dot grid: texture without an image file.
    const qreal big = std::max(r.width(), r.height());
    // Sizes follow the longer side and positions follow both: at 1000 by 600 the glow sits at
    // (850, 60) with a radius of 550 and fades to nothing at its rim.
    QRadialGradient glow(QPointF(r.width() * 0.85, r.height() * 0.1), big * 0.55);
    glow.setColorAt(0.0, QColor(255, 255, 255, 46));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawEllipse(QPointF(r.width() * 0.08, r.height() * 0.95), big * 0.28, big * 0.28);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 22), 2));
    p.drawEllipse(QPointF(r.width() * 0.92, r.height() * 0.12), big * 0.16, big * 0.16);
    p.drawEllipse(QPointF(r.width() * 0.92, r.height() * 0.12), big * 0.24, big * 0.24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 16));
    // Starting half a step in keeps dots off the top and left edges: at a width of 100 they fall
    // on 13, 39, 65 and 91.
    constexpr int step = 26;
    for (int y = step / 2; y < height(); y += step)
        for (int x = step / 2; x < width(); x += step) p.drawEllipse(QPointF(x, y), 1.3, 1.3);
}

AuthLogo::AuthLogo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logo"));
    setFixedSize(sizeHint());
}

QSize AuthLogo::sizeHint() const {
    // Same font and text as in paintEvent, which starts the text at 50, the mark's 40 plus a gap
    // of 10. Change them together, or the fixed width set in the constructor cuts the name off.
    const QFontMetrics fm(Theme::font(26, 800));
    return QSize(kLogoHeight + 10 + fm.horizontalAdvance(QStringLiteral("Dorvik")) + 2, kLogoHeight);
}

void AuthLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(0, 0, kLogoHeight, kLogoHeight);
    Paint::brandGradient(p, mark, 11, Theme::brand, Theme::brandDark);
    // The mark's "D", scaled from its 64-unit drawing.
    p.save();
    p.translate(mark.topLeft());
    // The factor is 40 / 64 = 0.625, so the stroke from x 20 to 50 lands on 12.5 to 31.25 and the
    // pen of 6 becomes 3.75. The restore below keeps the text out of this scaling.
    p.scale(kLogoHeight / 64.0, kLogoHeight / 64.0);
    QPainterPath d;
    d.moveTo(20, 16);
    d.lineTo(33, 16);
    d.cubicTo(43, 16, 50, 23, 50, 32);
    d.cubicTo(50, 41, 43, 48, 33, 48);
    d.lineTo(20, 48);
    d.closeSubpath();
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(d);
    p.restore();
    p.setPen(Theme::brandDark);
    p.setFont(Theme::font(26, 800));
    p.drawText(QRectF(kLogoHeight + 10, 0, width() - kLogoHeight - 10, kLogoHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Dorvik"));
}

// The wait display is switched by separate calls, so each showWait needs a closeWait on every way
// out, failures included.
void UiApiFeedback::showWait() { MakeForm::waitWidget(true); }
void UiApiFeedback::closeWait() { MakeForm::waitWidget(false); }
void UiApiFeedback::showError(const QString& message, const QString& title) { MakeForm::errorMessage(toasts_, message, title); }
