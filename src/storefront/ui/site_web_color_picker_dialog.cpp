/*
 * Shows a modal card for choosing a colour and hands the choice back through a coroutine. The
 * picker state held by the dialog is the one source of truth: the box, the slider and the preset
 * dots change it, and its colorChanged signal runs refresh(), which brings the slider, preview,
 * hex text and preset borders back in line. The box and the slider hold a reference to that state
 * and read it each time they paint. Confirm closes with the state's colour, cancel closes without
 * one, and the awaiting function turns either into an optional.
 */
#include "storefront/ui/site_web_color_picker_dialog.h"

#include "foundation/app_translations.h"
#include "storefront/site_web_hex_color.h"
#include "ui/flow_layout.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The saturation-value box: white to the pure hue left to right, to black downwards.
class SiteWebSvBox : public QWidget {
public:
    SiteWebSvBox(SiteWebColorPickerState& state, QWidget* parent) : QWidget(parent), state_(state) {
        setObjectName(QStringLiteral("siteWebColorBox"));
        setFixedHeight(int(SiteWebColorPickerState::boxHeight));
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath clip;
        clip.addRoundedRect(r, 10, 10);
        p.setClipPath(clip);
        QLinearGradient across(r.topLeft(), r.topRight());
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, state_.pureHue());
        p.fillRect(r, across);
        // Laid over the first gradient, black running from clear to solid darkens the hue towards
        // the bottom. The order counts: filled second, the white-to-hue gradient would cover the
        // darkening.
        QLinearGradient down(r.topLeft(), r.bottomLeft());
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(1, Qt::black);
        p.fillRect(r, down);
        // The ring is drawn unclipped, so the rounded corners don't cut into it when the colour
        // lies near one; the widget's own edge still does.
        p.setClipping(false);
        // Value grows upwards while y grows downwards, hence 1 - value. Saturation 0.25 and value
        // 0.75 in a box 200 wide put the ring at x 50, a quarter of the way down.
        const QPointF at(state_.saturation() * width(), (1 - state_.value()) * SiteWebColorPickerState::boxHeight);
        // The wider, faint dark ring goes under the white one, so the marker still stands out
        // where the box is nearly white.
        p.setPen(QPen(Theme::alpha(Qt::black, 0.2), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 8, 8);
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(at, 7, 7);
    }
    void mousePressEvent(QMouseEvent* e) override { move(e); }
    // A move event has no button() of its own, so the held buttons are tested instead.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) move(e);
    }

private:
    // No repaint is asked for here; it comes back through colorChanged and refresh(). While
    // dragging, Qt keeps sending moves after the pointer has left the box, so the position can be
    // negative or larger than the size passed along with it.
    void move(QMouseEvent* e) {
        state_.setSaturationValue(e->position(), QSizeF(width(), SiteWebColorPickerState::boxHeight));
        e->accept();
    }
    SiteWebColorPickerState& state_;
};

// A square or circle of one colour with its border.
class SiteWebColourDot : public QAbstractButton {
public:
    SiteWebColourDot(int size, bool round, QWidget* parent) : QAbstractButton(parent), round_(round) { setFixedSize(size, size); }
    void setColours(const QColor& fill, const QColor& border, double width) {
        fill_ = fill;
        border_ = border;
        borderWidth_ = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border_, borderWidth_));
        p.setBrush(fill_);
        // A pen is centred on its outline, so the shape shrinks by half the border on each side to
        // keep the border inside the widget. A 28 dot with border 2 is drawn from 1 to 27.
        const QRectF r = QRectF(rect()).adjusted(borderWidth_ / 2, borderWidth_ / 2, -borderWidth_ / 2, -borderWidth_ / 2);
        if (round_)
            p.drawEllipse(r);
        else
            p.drawRoundedRect(r, 8, 8);
    }

private:
    bool round_;
    QColor fill_, border_;
    double borderWidth_ = 1;
};

// The hue slider: a 12-high track filled in the pure hue up to a round thumb of that hue, with
// a soft halo while pressed; a press anywhere on the track jumps there.
class SiteWebHueSlider : public QSlider {
public:
    SiteWebHueSlider(SiteWebColorPickerState& state, QWidget* parent) : QSlider(Qt::Horizontal, parent), state_(state) {
        // Twice the halo's radius, 32 in all, so the halo fits the full height.
        setFixedHeight(2 * kOverlay);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor hue = state_.pureHue();
        const double cy = height() / 2.0;
        // The track starts and ends one halo radius inside the widget, so thumb and halo still fit
        // at both ends. At width 200 it runs from 16 to 184.
        const QRectF track(kOverlay, cy - kTrack / 2.0, width() - 2.0 * kOverlay, kTrack);
        // With the range 0 to 360 and width 200, value 90 gives 16 + 168 * 90 / 360 = 58. The qMax
        // avoids dividing by zero when the range is empty.
        const double x = track.left() + track.width() * (value() - minimum()) / qMax(1, maximum() - minimum());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(hue, 0.24));
        p.drawRoundedRect(track, kTrack / 2.0, kTrack / 2.0);
        p.setBrush(hue);
        p.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), kTrack), kTrack / 2.0, kTrack / 2.0);
        if (isSliderDown()) {
            p.setBrush(Theme::alpha(hue, 0.2));
            p.drawEllipse(QPointF(x, cy), kOverlay, kOverlay);
        }
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(hue);
        p.drawEllipse(QPointF(x, cy), kThumb, kThumb);
    }
    // The left button bypasses QSlider's own handling. The down flag is set by hand because the
    // move and release handlers and the halo all depend on it.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QSlider::mousePressEvent(e);
        setSliderDown(true);
        jump(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (isSliderDown()) jump(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (isSliderDown()) {
            // The release point counts as a last jump. The repaint follows once the flag is
            // cleared, so the halo disappears.
            jump(e);
            setSliderDown(false);
            update();
        }
    }

private:
    static constexpr int kTrack = 12, kThumb = 10, kOverlay = 16;
    // The reverse of the mapping in paintEvent: at width 200 a press at x 100 gives (100 - 16) /
    // 168 = 0.5, which is hue 180. Presses beyond the track are clamped to its ends, and the span
    // is at least 1 so a very narrow widget can't cause a division by zero.
    void jump(QMouseEvent* e) {
        const double span = qMax(1.0, width() - 2.0 * kOverlay);
        const double ratio = std::clamp((e->position().x() - kOverlay) / span, 0.0, 1.0);
        setValue(minimum() + int(std::lround(ratio * (maximum() - minimum()))));
        e->accept();
    }
    SiteWebColorPickerState& state_;
};

}  // namespace

SiteWebColorPickerDialog::SiteWebColorPickerDialog(const QColor& initial, QWidget* host) : ModalOverlay(host), state_(initial) {
    setObjectName(QStringLiteral("siteWebColorPickerDialog"));
    card_ = new QWidget(this);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(16, 16, 16, 12);
    l->setSpacing(0);
    auto* title = new QLabel(T("public_website_color_pick"), card_);
    title->setObjectName(QStringLiteral("siteWebColorPickerTitle"));
    Theme::setText(title, Theme::tokens().type.title, 700, Theme::Tone::ink);
    l->addWidget(title);
    l->addSpacing(12);
    box_ = new SiteWebSvBox(state_, card_);
    l->addWidget(box_);
    l->addSpacing(12);
    hue_ = new SiteWebHueSlider(state_, card_);
    hue_->setObjectName(QStringLiteral("siteWebColorHue"));
    hue_->setRange(0, 360);
    // Set before valueChanged is connected, so the starting hue, cut to whole degrees here, isn't
    // written back to the state.
    hue_->setValue(int(state_.hue()));
    l->addWidget(hue_);
    l->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* preview = new SiteWebColourDot(40, false, card_);
    preview->setObjectName(QStringLiteral("siteWebColorPreview"));
    // The preview is a button by class only. Disabled, it takes no clicks, and it looks the same
    // because its paintEvent doesn't look at the enabled flag.
    preview->setEnabled(false);
    preview_ = preview;
    hex_ = new QLabel(card_);
    hex_->setObjectName(QStringLiteral("siteWebColorHex"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(14);
    mono.setWeight(QFont::DemiBold);
    hex_->setFont(mono);
    row->addWidget(preview_);
    row->addWidget(hex_, 1);
    l->addLayout(row);
    l->addSpacing(12);
    auto* presetRow = new QWidget(card_);
    auto* flow = new FlowLayout(presetRow, 8, 8);
    for (const QString& text : SiteWebColorPickerState::presets()) {
        auto* dot = new SiteWebColourDot(28, true, presetRow);
        // The name leaves out the text's first character: "#112233" would give
        // "siteWebColorPreset_112233".
        dot->setObjectName(QStringLiteral("siteWebColorPreset_") + text.mid(1));
        dot->setToolTip(text);
        dot->setCursor(Qt::PointingHandCursor);
        // The text is captured by value, since the loop's reference is gone by the time a dot is
        // clicked.
        connect(dot, &QAbstractButton::clicked, this, [this, text] { state_.selectPreset(text); });
        flow->addWidget(dot);
        // The list keeps the order of presets(); refresh() pairs dots and texts by index.
        presets_ << dot;
    }
    l->addWidget(presetRow);
    l->addSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(T("cancel"), card_);
    cancel->setObjectName(QStringLiteral("siteWebColorCancel"));
    Theme::setLook(cancel, "text");
    Theme::setTone(cancel, Theme::Tone::slate);
    auto* ok = new QPushButton(T("confirm"), card_);
    ok->setObjectName(QStringLiteral("siteWebColorConfirm"));
    Theme::setLook(ok, "primary");
    actions->addWidget(cancel);
    actions->addWidget(ok);
    l->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(ok, &QPushButton::clicked, this, [this] { close(QVariant::fromValue(state_.color())); });
    // The slider knows whole degrees only. If the state holds 200.7 and the slider reports 200,
    // the two count as equal and the state keeps its fraction.
    connect(hue_, &QSlider::valueChanged, this, [this](int v) {
        if (v != int(state_.hue())) state_.setHue(v);
    });
    connect(&state_, &SiteWebColorPickerState::colorChanged, this, [this] { refresh(); });
    refresh();
}

void SiteWebColorPickerDialog::refresh() {
    // Without the blocker, moving the slider to match the state would emit valueChanged and call
    // back into the state while it is still reporting its change.
    const QSignalBlocker block(hue_);
    hue_->setValue(int(state_.hue()));
    // The header declares the dots as plain QWidget because their class is local to this source.
    // The casts hold as long as the constructor puts nothing but SiteWebColourDot into preview_
    // and presets_.
    static_cast<SiteWebColourDot*>(preview_)->setColours(state_.color(), Theme::border, 1);
    hex_->setText(state_.hex());
    for (int i = 0; i < presets_.size(); ++i) {
        const QString text = SiteWebColorPickerState::presets()[i];
        const bool current = state_.isCurrentPreset(text);
        static_cast<SiteWebColourDot*>(presets_[i])->setColours(siteWebColorOrDefault(text), current ? QColor(0x11, 0x18, 0x27) : QColor(0xE5, 0xE7, 0xEB), 2);
        presets_[i]->setProperty("current", current);
    }
    // Both widgets paint straight from the state, so they need an explicit repaint, even when the
    // slider's whole-degree value has stayed the same.
    box_->update();
    hue_->update();
}

void SiteWebColorPickerDialog::layoutContent() { centreCard(card_, 352); }

// The card's face is painted on the overlay itself, after the base class, so that it ends up on
// top.
void SiteWebColorPickerDialog::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}

// The arguments are taken by value because the coroutine goes on after the caller's expression has
// ended. The QPointer turns null if the host is destroyed in the meantime.
QCoro::Task<std::optional<QColor>> showSiteWebColorPickerDialog(QPointer<QWidget> context, QColor initial) {
    if (!context) co_return std::nullopt;
    auto* dialog = new SiteWebColorPickerDialog(initial, context);
    dialog->open();
    auto result = dialog->result();
    const QVariant chosen = co_await result;
    // The host is checked again, since it may have been destroyed during the wait. A close without
    // a colour yields a variant of another type, so it ends as nullopt too.
    if (!context || chosen.typeId() != QMetaType::QColor) co_return std::nullopt;
    co_return chosen.value<QColor>();
}
