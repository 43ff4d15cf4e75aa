/*
 * Shows the sheet in which a Facebook carousel post is put together in three steps: choosing
 * products, writing the message, publishing. Taps and typing go to FacebookCarouselComposerState,
 * which holds the draft; its changed signal leads to refresh(), which brings the widgets in line
 * with it. refresh() rebuilds the scrolled body only when another step or phase is reached and
 * otherwise updates the present widgets in place. Pointers to step widgets are good only for the
 * current body, so rebuildBody() clears them first. The free function at the end hosts it all in a
 * bottom sheet and links the closing of the two.
 */
#include "meta/ui/facebook_carousel_composer_sheet.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "meta/facebook_carousel_service.h"
#include "meta/meta_services.h"
#include "meta/ui/facebook_carousel_preview_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/elided_label.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"
#include "ui/wait_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// The three segments under the header: done and current in green, the rest grey.
class CarouselStepBar : public QWidget {
public:
    explicit CarouselStepBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("carouselStepBar"));
        setFixedHeight(6);
    }
    // Only stores the step and asks for a repaint; the colours are worked out in paintEvent().
    void setStep(int step) {
        step_ = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Tokens& t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int n = FacebookCarouselComposerState::kSteps;
        const qreal gap = t.spacing.s;
        // The gaps are taken off before the width is shared out. With three segments, a gap of 8
        // and a width of 316, each is (316 - 16) / 3 = 100 wide and they start at 0, 108 and 216.
        const qreal w = (width() - gap * (n - 1)) / n;
        for (int i = 0; i < n; ++i) {
            // The comparison includes the current step: at step 1, segments 0 and 1 are green and
            // segment 2 is grey.
            p.setBrush(i <= step_ ? t.colors.brand : t.colors.border);
            p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), t.radii.tiny, t.radii.tiny);
        }
    }

private:
    int step_ = 0;
};

// One product of step 0: its picture, name and price, a green frame and check when chosen.
class CarouselProductTile : public QWidget {
public:
    // The tile never changes its own choice. A tap calls onTap, the state decides, and refresh()
    // comes back with setSelected(), so a tap the state turns down leaves the tile as it was.
    CarouselProductTile(ProduitImageLoader& images, const Produit& p, QString price, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("carouselTile_") + p.id);
        setCursor(Qt::PointingHandCursor);
        const Theme::Tokens& t = Theme::tokens();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(t.spacing.base, t.spacing.base, t.spacing.l, t.spacing.base);
        row->setSpacing(t.spacing.l);
        // The picture box is fixed at 52 by 52 and filled by expanding, so a picture that is not
        // square is not stretched.
        row->addWidget(createImageContainer(images, Qt::KeepAspectRatioByExpanding, p.image, 52, 52, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(t.spacing.xxs);
        // One line: a long name ends in "…" with the whole of it in the tooltip.
        auto* name = new ElidedLabel(p.nom, this);
        name->setToolTip(p.nom);
        name->setObjectName(QStringLiteral("carouselTileName"));
        Theme::setText(name, t.type.body, 700, Theme::Tone::ink);
        auto* priceLabel = new QLabel(price, this);
        Theme::setText(priceLabel, t.type.small, 500, Theme::Tone::slate);
        texts->addWidget(name);
        texts->addWidget(priceLabel);
        row->addLayout(texts, 1);
        mark_ = new QLabel(this);
        row->addWidget(mark_);
        // Gives the mark its first icon, so it has to come after mark_ is made.
        setSelected(false);
    }
    // Changes the mark at once and the frame through the repaint, since paintEvent() reads
    // selected_. Calling it again with the same value does no harm, and refresh() does so for
    // every tile.
    void setSelected(bool on) {
        selected_ = on;
        const Theme::Tokens& t = Theme::tokens();
        mark_->setPixmap(Icons::icon(on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                     on ? t.colors.brand : t.colors.border, 24)
                             .pixmap(24, 24));
        update();
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Tokens& t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = selected_ ? 1.6 : 1.0;
        p.setPen(QPen(selected_ ? t.colors.brand : t.colors.border, w));
        p.setBrush(selected_ ? Theme::alpha(t.colors.brand, 0.05) : t.colors.surface);
        // A pen draws half its width on each side of the line, so the frame is moved inwards by
        // that half: 0.8 for the chosen 1.6 pen, 0.5 for the plain one. Without it the outer half
        // would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), t.radii.large, t.radii.large);
    }
    // Acts on release and only inside the tile, so a press that is dragged off it chooses nothing.
    // Other buttons are ignored, and an empty onTap is allowed.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    QLabel* mark_;
    bool selected_ = false;
};

namespace {

// A label that wraps, used for the texts whose length depends on the language or on what the user
// wrote.
QLabel* fccWrapped(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

}  // namespace

// Builds the frame once: handle, header, step bar, scroll area and footer. Later changes replace
// only what is inside the scroll area. The state is a child of this widget and is deleted with it.
FacebookCarouselComposerSheet::FacebookCarouselComposerSheet(const MetaUiSources& sources, FacebookCarouselComposerState::Args args,
                                                             QWidget* parent)
    : QWidget(parent), sources_(sources) {
    setObjectName(QStringLiteral("facebookCarouselComposer"));
    // The wait callback can be called after this widget is gone; the guarded pointer then gives a
    // null window instead of a dangling one.
    QPointer<QWidget> self(this);
    state_ = new FacebookCarouselComposerState(
        {sources.meta.carousel(), sources.settings, sources.share,
         [self](bool shown) { WaitOverlay::setShown(shown, self ? self->window() : nullptr); }},
        std::move(args), this);
    const Theme::Tokens& t = Theme::tokens();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(HeadingKit::sheetHandle(this));

    auto* header = new QWidget(this);
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(t.spacing.x4, t.spacing.s, t.spacing.m, t.spacing.m);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(t.spacing.xxs);
    auto* title = new QLabel(T("social_facebook_carousel_sheet_title"), header);
    title->setObjectName(QStringLiteral("carouselSheetTitle"));
    title->setWordWrap(true);
    Theme::setText(title, t.type.title, 700, Theme::Tone::ink);
    stepLine_ = new QLabel(header);
    stepLine_->setObjectName(QStringLiteral("carouselStepLine"));
    Theme::setText(stepLine_, t.type.small, 500, Theme::Tone::slate);
    titles->addWidget(title);
    titles->addWidget(stepLine_);
    head->addLayout(titles, 1);
    auto* close = HeadingKit::closeButton(QStringLiteral("carouselClose"), header);
    connect(close, &QPushButton::clicked, this, &FacebookCarouselComposerSheet::closeRequested);
    head->addWidget(close, 0, Qt::AlignTop);
    col->addWidget(header);

    auto* barHolder = new QWidget(this);
    auto* barRow = new QHBoxLayout(barHolder);
    barRow->setContentsMargins(t.spacing.x4, 0, t.spacing.x4, t.spacing.m);
    bar_ = new CarouselStepBar(barHolder);
    barRow->addWidget(bar_);
    col->addWidget(barHolder);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The only stretching row of the column, so the body takes the height left over and the header
    // and footer stay in view while it scrolls.
    col->addWidget(scroll_, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("carouselFooter"));
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(t.spacing.x4, t.spacing.m, t.spacing.x4, t.spacing.x4);
    foot->setSpacing(t.spacing.l);
    back_ = new QPushButton(T("back"), footer);
    back_->setObjectName(QStringLiteral("carouselBack"));
    Theme::setLook(back_, "outline");
    back_->setMinimumHeight(48);
    connect(back_, &QPushButton::clicked, this, [this] { state_->back(); });
    forward_ = new PrimaryButton(QString(), footer);
    forward_->setObjectName(QStringLiteral("carouselForward"));
    // One button with two roles: on steps 0 and 1 it moves on, on step 2 it publishes. The limit
    // of 2 must agree with the one in refresh(), which sets the label.
    connect(forward_, &QPushButton::clicked, this, [this] {
        if (state_->step() < 2) {
            state_->next();
            return;
        }
        // The click does not wait for the post. Progress comes back through the state's
        // publishing() in refresh(), and an error that escapes the task goes to the background
        // failure handler under this name.
        runInBackground(state_->publish(), logBackgroundFailure(QStringLiteral("carousel publish")));
    });
    foot->addWidget(back_, 1);
    foot->addWidget(forward_, 2);
    col->addWidget(footer);

    // The two lambdas refer to the toast centre itself, not to this local name, so it has to
    // outlive the sheet. The connections end with this widget, their context object.
    ToastCenter& toasts = sources.toasts;
    connect(state_, &FacebookCarouselComposerState::failed, this,
            [&toasts](const QString& message, const QString& title) { MakeForm::errorMessage(toasts, message, title); });
    connect(state_, &FacebookCarouselComposerState::succeeded, this,
            [&toasts](const QString& message, const QString& title) { MakeForm::successMessage(toasts, message, title); });
    // A finished post leaves by the same signal as the close button, so the host has one way out
    // to handle.
    connect(state_, &FacebookCarouselComposerState::finished, this, &FacebookCarouselComposerSheet::closeRequested);
    connect(state_, &FacebookCarouselComposerState::changed, this, &FacebookCarouselComposerSheet::refresh);
    // The signals alone would draw nothing until the first change, so the sheet is filled once
    // here. It comes before start() and after the connections, so that changes made by start() are
    // not missed.
    refresh();
    runInBackground(state_->start(), logBackgroundFailure(QStringLiteral("carousel composer")));
}

// The title comes as a key and is translated here, while the hint comes as finished text because
// the first step fills numbers into its own.
QWidget* FacebookCarouselComposerSheet::stepHeading(const char* titleKey, const QString& hint, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(t.spacing.xs);
    auto* title = fccWrapped(T(titleKey), t.type.large, 700, Theme::Tone::ink, box);
    title->setObjectName(QStringLiteral("carouselStepTitle"));
    l->addWidget(title);
    l->addWidget(fccWrapped(hint, t.type.small, 500, Theme::Tone::slate, box));
    return box;
}

// Runs on every changed signal, so it has to be repeatable at any moment. The body is settled
// first, because the lines after it fill the widgets a rebuild has just made.
void FacebookCarouselComposerSheet::refresh() {
    const int step = state_->step();
    stepLine_->setText(state_->stepText());
    bar_->setStep(step);
    // -3: a shop without id, which has nothing to post to; -1: still reading.
    const int key = state_->shop().id.isEmpty() ? -3 : state_->loading() || !state_->initialised() ? -1 : step;
    // Choosing a product on step 0 leaves the key at 0 and the body stays, along with its scroll
    // position. Going from step 0 to 1, or from reading (-1) to step 0, changes the key and
    // rebuilds. A rebuild on each signal would also replace the message field under the user's
    // cursor.
    if (key != builtFor_) {
        // Set before the call, as rebuildBody() picks the body by builtFor_.
        builtFor_ = key;
        rebuildBody();
    }
    // New tiles start unchosen, so this pass also restores the choice when the user comes back to
    // step 0. On the other steps the map is empty.
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) it.value()->setSelected(state_->isSelected(it.key()));
    // A null pointer here means that the current step has no such widget: counter_ belongs to step
    // 0, summaryCount_ to the last one.
    if (counter_) counter_->setText(state_->counterText());
    if (summaryCount_) summaryCount_->setText(state_->counterText());
    // The icon is redrawn only when the enabled state really flips. A new button starts enabled
    // with the green icon, which already fits when automatic choice is possible.
    if (autoSelect_ && autoSelect_->isEnabled() != state_->canAutoSelect()) {
        autoSelect_->setEnabled(state_->canAutoSelect());
        // A coloured glyph keeps its colour when disabled: grey it with the text.
        const Theme::Tokens& t = Theme::tokens();
        autoSelect_->setIcon(Icons::icon(QStringLiteral("auto_awesome"), autoSelect_->isEnabled() ? t.colors.brand : t.colors.disabledText, 18));
    }
    // Without a warning key the label is hidden, not just emptied, since its tinted box would
    // still show.
    if (warning_) {
        const QString w = state_->warningKey();
        warning_->setText(w.isEmpty() ? QString() : T(w));
        warning_->setVisible(!w.isEmpty());
    }
    // On step 0 there is nothing to go back to and the button is hidden; on later steps it stays
    // visible and the state decides whether it works.
    back_->setVisible(step > 0);
    back_->setEnabled(state_->canGoBack());
    // The button is reused for all steps, so both branches set label, icon, loading and enabled.
    // One left out would carry over from the step before, such as the send icon after going back
    // from step 2 to step 1.
    if (step < 2) {
        forward_->setLabel(T("ma_vitrine_continue"));
        forward_->setIcon(QIcon());
        forward_->setLoading(false);
        forward_->setEnabled(state_->canContinue());
    } else {
        forward_->setLabel(T("social_facebook_publish_carousel"));
        forward_->setIcon(Icons::icon(QStringLiteral("send"), Theme::tokens().colors.onBrand, 18));
        forward_->setLoading(state_->publishing());
        forward_->setEnabled(state_->canPublish());
    }
    // Both negative keys, the shop without an id and the reading phase, hide the button, as
    // neither has a step to leave.
    forward_->setVisible(key >= 0);
}

// Forgets the old step's widgets before they are deleted below. A pointer kept here would make the
// next refresh() write to a deleted widget. Clearing tiles_ drops only the pointers; the tiles go
// with their body.
void FacebookCarouselComposerSheet::rebuildBody() {
    tiles_.clear();
    counter_ = nullptr;
    autoSelect_ = nullptr;
    warning_ = nullptr;
    summaryCount_ = nullptr;
    QWidget* body = nullptr;
    // A shop without an id gets an empty body. It is tested before the general negative case,
    // which would show a spinner that never ends.
    if (builtFor_ == -3) {
        body = new QWidget;
    } else if (builtFor_ < 0) {
        body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->addStretch();
        l->addWidget(new Spinner(32, 3, Theme::tokens().colors.brand, body), 0, Qt::AlignCenter);
        l->addStretch();
    } else if (builtFor_ == 0) {
        body = buildSelectStep();
    } else if (builtFor_ == 1) {
        body = buildMessageStep();
    } else {
        body = buildPublishStep();
    }
    body->setObjectName(QStringLiteral("carouselStepBody"));
    // takeWidget() gives the old body back to the caller, so it is deleted here; on the first call
    // it returns null, and deleting null does nothing. The back and forward buttons sit in the
    // footer, outside the body, so a click on them does not delete its own sender.
    delete scroll_->takeWidget();
    scroll_->setWidget(body);
}

// Builds step 0 with its tiles unchosen and its counter empty; refresh() fills both in right after
// the rebuild.
QWidget* FacebookCarouselComposerSheet::buildSelectStep() {
    const Theme::Tokens& t = Theme::tokens();
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(t.spacing.x4, t.spacing.s, t.spacing.x4, t.spacing.x4);
    l->setSpacing(t.spacing.l);
    // The limits in the hint come from the carousel service's own constants, so the text follows
    // them when they change.
    l->addWidget(stepHeading("social_facebook_carousel_guided_select_title",
                             trParams(trKey("social_facebook_carousel_guided_select_hint"),
                                      {{QStringLiteral("min"), QString::number(FacebookCarouselService::kMinSlides)},
                                       {QStringLiteral("max"), QString::number(FacebookCarouselService::kMaxSlides)}}),
                             body));
    auto* row = new QHBoxLayout;
    row->setSpacing(t.spacing.l);
    autoSelect_ = new QPushButton(T("social_facebook_carousel_auto_select"), body);
    autoSelect_->setObjectName(QStringLiteral("carouselAutoSelect"));
    autoSelect_->setIcon(Icons::icon(QStringLiteral("auto_awesome"), t.colors.brand, 18));
    Theme::setLook(autoSelect_, "outline");
    connect(autoSelect_, &QPushButton::clicked, this, [this] { state_->autoSelect(); });
    counter_ = new QLabel(body);
    counter_->setObjectName(QStringLiteral("carouselCounter"));
    counter_->setWordWrap(true);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Theme::setText(counter_, t.type.small, 700, Theme::Tone::brand);
    row->addWidget(autoSelect_);
    row->addWidget(counter_, 1);
    l->addLayout(row);
    const std::vector<Produit> eligible = state_->eligibleProducts();
    // With no eligible product a centred text takes the place of the tiles; the loop below then
    // adds nothing.
    if (eligible.empty()) {
        auto* none = fccWrapped(T("social_facebook_carousel_no_products"), t.type.body, 500, Theme::Tone::slate, body);
        none->setObjectName(QStringLiteral("carouselNoProducts"));
        none->setAlignment(Qt::AlignCenter);
        l->addSpacing(t.spacing.x6);
        l->addWidget(none);
    }
    for (const Produit& p : eligible) {
        // The lambda keeps its own copy of the id, because p refers to a local vector that is gone
        // when the tile is tapped.
        const QString id = p.id;
        auto* tile = new CarouselProductTile(sources_.images, p, state_->tilePrice(p), [this, id] { state_->toggle(id); }, body);
        // refresh() later asks the state about each tile by this id.
        tiles_.insert(id, tile);
        l->addWidget(tile);
    }
    l->addStretch();
    return body;
}

// Builds step 1 from the state, so a message typed earlier is there again when the user returns to
// this step.
QWidget* FacebookCarouselComposerSheet::buildMessageStep() {
    const Theme::Tokens& t = Theme::tokens();
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(t.spacing.x4, t.spacing.s, t.spacing.x4, t.spacing.x4);
    l->setSpacing(t.spacing.l);
    l->addWidget(stepHeading("social_facebook_carousel_guided_message_title", T("social_facebook_carousel_guided_message_hint"), body));
    auto* label = new QLabel(T("social_facebook_carousel_message"), body);
    Theme::setLook(label, "fieldLabel");
    l->addWidget(label);
    auto* edit = new QPlainTextEdit(body);
    edit->setObjectName(QStringLiteral("carouselMessage"));
    edit->setPlaceholderText(T("social_facebook_carousel_message_hint"));
    // Set before textChanged is connected, so filling the field is not reported back to the state
    // as typing.
    edit->setPlainText(state_->message());
    // Room for four lines plus 18 for the frame and margins: a line spacing of 17 gives 17 * 4 +
    // 18 = 86. A longer message scrolls inside the field.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * 4 + 18);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { state_->setMessage(edit->toPlainText()); });
    l->addWidget(edit);
    // The count and the pictures below are read once, when the step is built. That is enough, as
    // nothing on this step changes the choice.
    auto* count = fccWrapped(CountText::tr(trKey("social_facebook_carousel_guided_selected_preview"), state_->selectedCount()),
                             t.type.small, 700, Theme::Tone::ink, body);
    count->setObjectName(QStringLiteral("carouselSelectedCount"));
    l->addWidget(count);
    auto* strip = new QScrollArea(body);
    strip->setObjectName(QStringLiteral("carouselStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto* pictures = new QWidget;
    auto* h = new QHBoxLayout(pictures);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    for (const FacebookCarouselSlide& s : state_->selectedSlides())
        h->addWidget(createImageContainer(sources_.images, Qt::KeepAspectRatioByExpanding, s.picture, 72, 72, pictures));
    // Keeps a few pictures together at the left instead of spread over the strip.
    h->addStretch();
    strip->setWidget(pictures);
    // The height leaves room for the scroll bar below the 72-high pictures: with a bar of 14 it is
    // 72 + 14 + 4 = 90. Without that room the bar would cut into them, and vertical scrolling is
    // switched off.
    strip->setFixedHeight(72 + strip->horizontalScrollBar()->sizeHint().height() + 4);
    l->addWidget(strip);
    l->addStretch();
    return body;
}

// Builds the last step: a summary of the draft, the warning, and the preview and share buttons.
// Publishing itself is left to the footer's button.
QWidget* FacebookCarouselComposerSheet::buildPublishStep() {
    const Theme::Tokens& t = Theme::tokens();
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(t.spacing.x4, t.spacing.s, t.spacing.x4, t.spacing.x4);
    l->setSpacing(t.spacing.l);
    l->addWidget(stepHeading("social_facebook_carousel_guided_publish_title", T("social_facebook_carousel_guided_publish_hint"), body));
    auto* summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("carouselSummary"));
    Theme::setLook(summary, "paleCard");
    auto* sl = new QVBoxLayout(summary);
    sl->setContentsMargins(t.spacing.xl, t.spacing.l, t.spacing.xl, t.spacing.l);
    sl->setSpacing(t.spacing.s);
    summaryCount_ = fccWrapped(state_->counterText(), t.type.body, 700, Theme::Tone::ink, summary);
    sl->addWidget(summaryCount_);
    auto* message = fccWrapped(state_->summaryMessage(), t.type.small, 500, Theme::Tone::slateDark, summary);
    message->setObjectName(QStringLiteral("carouselSummaryMessage"));
    sl->addWidget(message);
    l->addWidget(summary);
    // Starts empty. The refresh() that asked for this rebuild goes on to set its text or hide it,
    // so the empty box is not left standing.
    warning_ = fccWrapped(QString(), t.type.small, 600, Theme::Tone::warning, body);
    warning_->setObjectName(QStringLiteral("carouselWarning"));
    Theme::setLook(warning_, "warningTint");
    warning_->setContentsMargins(t.spacing.l, t.spacing.base, t.spacing.l, t.spacing.base);
    l->addWidget(warning_);
    auto* preview = new QPushButton(T("social_facebook_preview_carousel"), body);
    preview->setObjectName(QStringLiteral("carouselPreview"));
    preview->setIcon(Icons::icon(QStringLiteral("visibility"), t.colors.brand, 18));
    preview->setMinimumHeight(44);
    Theme::setLook(preview, "outline");
    connect(preview, &QPushButton::clicked, this, &FacebookCarouselComposerSheet::openPreview);
    l->addWidget(preview);
    auto* share = new QPushButton(T("social_facebook_share_caption"), body);
    share->setObjectName(QStringLiteral("carouselShareCaption"));
    share->setIcon(Icons::icon(QStringLiteral("share"), t.colors.brand, 18));
    share->setMinimumHeight(44);
    // sources_.share may be null, and the button is then disabled. refresh() does not touch it, so
    // this holds until the body is rebuilt.
    share->setEnabled(sources_.share != nullptr);
    Theme::setLook(share, "outline");
    connect(share, &QPushButton::clicked, this,
            [this] { runInBackground(state_->shareCaption(), logBackgroundFailure(QStringLiteral("carousel caption"))); });
    l->addWidget(share);
    l->addStretch();
    return body;
}

// The state may give no slides, and then no dialog opens. The message is read at the click, so the
// preview shows the current draft.
void FacebookCarouselComposerSheet::openPreview() {
    const std::optional<std::vector<FacebookCarouselSlide>> slides = state_->preview();
    if (!slides) return;
    showFacebookCarouselPreview(this, sources_.images, state_->shop(), state_->message(), *slides);
}

// The arguments are taken by value and moved into the composer's state, because the sheet stays
// open after this function has returned.
void showFacebookCarouselComposerSheet(QWidget* host, MetaUiSources sources, Boutique shop,
                                       std::optional<std::vector<Produit>> products, QStringList initialSelection,
                                       std::function<void()> onPublished) {
    auto* sheet = new BottomSheet(host, 0.88, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("facebookCarouselComposerSheet"));
    sheet->setPanelColor(Theme::tokens().colors.surface);
    // The composer is made with the sheet's panel as its parent, so it is deleted together with
    // the panel and needs no owner here.
    auto* composer = new FacebookCarouselComposerSheet(
        sources, {std::move(shop), std::move(products), std::move(initialSelection), std::move(onPublished)}, sheet->panel());
    sheet->panelLayout()->addWidget(composer, 1);
    QPointer<BottomSheet> guard(sheet);
    // The composer only asks to be closed; the sheet does it. The guard covers a request that
    // comes when the sheet is already gone.
    QObject::connect(composer, &FacebookCarouselComposerSheet::closeRequested, sheet, [guard] {
        if (guard) guard->close();
    });
    QPointer<FacebookCarouselComposerSheet> content(composer);
    // Tells the state that the sheet has closed, also when the close did not start from the
    // composer's own button. The pointer is checked, as the composer may have been deleted by
    // then.
    sheet->onClosed([content](const QVariant&) {
        if (content) content->state().close();
    });
    // Opened last, with the content and both closing links in place.
    sheet->open();
}
