/*
 * Builds a mock carousel post out of widgets and shows it as a centred card over a scrim.
 * showFacebookCarouselPreview creates the overlay and the dialog, hands the dialog to the overlay,
 * connects its close signal and then opens it. The dialog's constructor lays out the post with one
 * pager card per slide and ends by selecting the first page. From then on page changes go through
 * setPage, which moves the pager, the dots and the hint together; eventFilter calls it when a drag
 * ends. The overlay takes the card's height from the dialog's sizeHint, and the scroll area
 * absorbs what does not fit.
 */
#include "meta/ui/facebook_carousel_preview_dialog.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "meta/facebook_carousel_service.h"
#include "social/social_presence_service.h"
#include "ui/elided_label.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/modal_overlay.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

// One dot per card: the current one larger and in the accent colour, eased over 180 ms.
class CarouselPreviewDots : public QWidget {
public:
    CarouselPreviewDots(int count, QColor accent, QWidget* parent) : QWidget(parent), count_(count), accent_(std::move(accent)) {
        setObjectName(QStringLiteral("carouselPreviewDots"));
        setFixedHeight(12);
        anim_.setDuration(180);
        anim_.setStartValue(0.0);
        anim_.setEndValue(1.0);
        // The animated value is not stored here: each tick just asks for a repaint, and paintEvent
        // reads the current value from the animation.
        QObject::connect(&anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setCurrent(int page) {
        // The outgoing page is kept so that its dot can shrink while the new one grows.
        previous_ = current_;
        current_ = page;
        // Starting a running animation has no effect in Qt, so it is stopped first; a quick second
        // page turn then eases from the beginning again.
        anim_.stop();
        anim_.start();
    }
    // Each dot owns a 14 px slot, the same step paintEvent uses, so 5 dots ask for 70 px.
    QSize sizeHint() const override { return QSize(count_ * 14, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme::Tokens& t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Outside a running animation the progress counts as 1, so the current dot is drawn at its
        // full size and colour.
        const qreal k = anim_.state() == QAbstractAnimation::Running ? anim_.currentValue().toReal() : 1.0;
        const qreal step = 14;
        // Centres the row of slots and starts in the middle of the first. With 3 dots in a width
        // of 300 the centres fall at 136, 150 and 164.
        qreal x = (width() - count_ * step) / 2.0 + step / 2;
        for (int i = 0; i < count_; ++i, x += step) {
            // The share is how far a dot is towards the current look: it rises for the new page,
            // falls for the previous one and is 0 for the rest. The current page is tested first,
            // so it wins when both indexes are equal, as after the first setPage(0). Halfway
            // through, both dots have 0.5 and a diameter of 7.
            qreal share = i == current_ ? k : (i == previous_ ? 1 - k : 0);
            const qreal d = 6 + 2 * share;
            const QColor& g = t.colors.greyLight;
            // Blends each channel from grey to the accent by the same share. A channel at 0.8 in
            // the grey and 0.2 in the accent gives 0.65 at a share of 0.25.
            const QColor c = QColor::fromRgbF(g.redF() + (accent_.redF() - g.redF()) * share, g.greenF() + (accent_.greenF() - g.greenF()) * share,
                                              g.blueF() + (accent_.blueF() - g.blueF()) * share);
            p.setBrush(c);
            p.drawEllipse(QPointF(x, height() / 2.0), d / 2, d / 2);
        }
    }

private:
    int count_;
    QColor accent_;
    int current_ = 0;
    int previous_ = -1;
    QVariantAnimation anim_;
};

namespace {

// Stacks the picture over a text band. The picture takes the stretch, so the band keeps its
// natural height; 72 px of the card's height are set aside for it when the picture's height is
// worked out, which gives 184 for a card of 256.
QWidget* fcpSlideCard(ProduitImageLoader& images, const FacebookCarouselSlide& s, const QColor& accent, int height, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("carouselSlideCard"));
    Theme::setLook(card, "outlinedTile");
    auto* l = new QVBoxLayout(card);
    // One pixel on each side keeps the picture and the band off the tile's outline.
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    auto* picture = createImageContainer(images, Qt::KeepAspectRatioByExpanding, s.picture, std::max(80, height - 72), std::nullopt, card);
    l->addWidget(picture, 1);
    auto* band = new QFrame(card);
    Theme::setLook(band, "pale");
    auto* bl = new QHBoxLayout(band);
    bl->setContentsMargins(t.spacing.base, t.spacing.m, t.spacing.base, t.spacing.m);
    bl->setSpacing(t.spacing.m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(t.spacing.xxs);
    auto* name = new ElidedLabel(s.name, band);
    // The label may cut a long name short, so the tooltip carries it whole.
    name->setToolTip(s.name);
    name->setObjectName(QStringLiteral("carouselSlideName"));
    Theme::setText(name, t.type.body, 700, Theme::Tone::ink);
    auto* description = new LineClampLabel(s.description, 2, band);
    Theme::setText(description, t.type.caption, 500, Theme::Tone::slate);
    texts->addWidget(name);
    texts->addWidget(description);
    bl->addLayout(texts, 1);
    auto* cta = new TintLabel(accent, t.radii.small, band);
    cta->setObjectName(QStringLiteral("carouselSlideCta"));
    cta->setText(T("social_facebook_carousel_preview_cta"));
    cta->setContentsMargins(t.spacing.m, t.spacing.xs, t.spacing.m, t.spacing.xs);
    Theme::setText(cta, t.type.micro, 700, Theme::Tone::onBrand);
    bl->addWidget(cta, 0, Qt::AlignVCenter);
    l->addWidget(band);
    return card;
}

// The stretches on both sides keep icon and text centred in whatever width the row gives. The
// result is display only: no click is connected to it.
QWidget* fcpAction(const QString& icon, const QString& label, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(t.spacing.xs);
    h->addStretch();
    h->addWidget(Icons::label(icon, t.colors.slate, 18, w));
    auto* l = new QLabel(label, w);
    Theme::setText(l, t.type.small, 600, Theme::Tone::slate);
    h->addWidget(l);
    h->addStretch();
    return w;
}

// The scrim and the centred card of the preview.
class FcpOverlay : public ModalOverlay {
public:
    FcpOverlay(QWidget* host) : ModalOverlay(host, QColor(0, 0, 0, 138)) {}
    // Makes the overlay the card's parent and so its owner. This has to come before open(),
    // because a child added to a parent already on screen stays hidden until it is shown
    // explicitly.
    void setCard(QWidget* card) {
        card_ = card;
        card_->setParent(this);
    }

protected:
    void layoutContent() override {
        if (!card_) return;
        // Leaves 16 px on each side in a narrow host: a width of 390 gives a card of 358, while
        // from 452 up it stays at 420.
        const int w = std::min(420, width() - 32);
        // The card is as tall as its content up to 90% of the overlay, but at least 200. In a
        // height of 800, content of 900 is cut to 720 and the card sits at y = 40.
        const int h = std::min(int(height() * 0.9), card_->sizeHint().height());
        card_->setFixedSize(w, std::max(h, 200));
        card_->move((width() - w) / 2, std::max(16, (height() - card_->height()) / 2));
    }
    void paintEvent(QPaintEvent* e) override {
        ModalOverlay::paintEvent(e);
        // Drawn after the base has painted, and beneath the dialog, since Qt paints children over
        // their parent.
        if (card_) paintCard(card_);
    }

private:
    QWidget* card_ = nullptr;
};

}  // namespace

FacebookCarouselPreviewDialog::FacebookCarouselPreviewDialog(ProduitImageLoader& images, const Boutique& shop, const QString& message,
                                                             std::vector<FacebookCarouselSlide> slides, int windowHeight, QWidget* parent)
    : QWidget(parent), slides_(std::move(slides)) {
    setObjectName(QStringLiteral("facebookCarouselPreview"));
    const QColor accent(shop.siteWeb.couleurPrincipale);
    // A missing or unreadable shop colour gives an invalid QColor, and the brand colour takes its
    // place. The avatar, the slide buttons and the dots all use the result.
    accent_ = accent.isValid() ? accent : Theme::tokens().colors.brand;
    const Theme::Tokens& t = Theme::tokens();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content_ = content;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(t.spacing.x4, t.spacing.xxl, t.spacing.x4, t.spacing.x4);
    col->setSpacing(t.spacing.l);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(T("social_facebook_carousel_preview_title"), content);
    title->setWordWrap(true);
    Theme::setText(title, t.type.large, 700, Theme::Tone::ink);
    titleRow->addWidget(title, 1);
    auto* close = HeadingKit::closeButton(QStringLiteral("carouselPreviewClose"), content);
    connect(close, &QPushButton::clicked, this, &FacebookCarouselPreviewDialog::closeRequested);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(titleRow);

    auto* post = new QFrame(content);
    post->setObjectName(QStringLiteral("carouselPreviewPost"));
    Theme::setLook(post, "outlinedTile");
    auto* pl = new QVBoxLayout(post);
    pl->setContentsMargins(t.spacing.l, t.spacing.l, t.spacing.l, t.spacing.m);
    pl->setSpacing(t.spacing.base);
    auto* head = new QHBoxLayout;
    head->setSpacing(t.spacing.base);
    auto* avatar = new TintLabel(Theme::alpha(accent_, 0.12), 20, post);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(Icons::icon(QStringLiteral("storefront"), accent_, 22).pixmap(22, 22));
    head->addWidget(avatar);
    auto* who = new QVBoxLayout;
    who->setSpacing(0);
    auto* name = new QLabel(SocialPresenceService::displayName(shop), post);
    name->setObjectName(QStringLiteral("carouselPreviewShop"));
    name->setWordWrap(true);
    Theme::setText(name, t.type.body, 700, Theme::Tone::ink);
    auto* line = new QLabel(T("social_facebook_carousel_preview_sponsored"), post);
    Theme::setText(line, t.type.caption, 500, Theme::Tone::slate);
    who->addWidget(name);
    who->addWidget(line);
    head->addLayout(who, 1);
    head->addWidget(Icons::label(QStringLiteral("more_horiz"), t.colors.slate, 20, post));
    pl->addLayout(head);
    auto* caption = new LineClampLabel(FacebookCarouselService::buildCaption(shop, message), 4, post);
    caption->setObjectName(QStringLiteral("carouselPreviewCaption"));
    Theme::setText(caption, t.type.small, 500, Theme::Tone::slateDark);
    pl->addWidget(caption);

    // The pager takes 32% of the window's height, held between 200 and 280: a window of 600 gives
    // 200, one of 800 gives 256 and one of 1000 gives 280.
    const int pagerHeight = std::clamp(int(windowHeight * 0.32), 200, 280);
    pager_ = new QStackedWidget(post);
    pager_->setObjectName(QStringLiteral("carouselPreviewPager"));
    pager_->setFixedHeight(pagerHeight);
    for (const FacebookCarouselSlide& s : slides_) {
        QWidget* card = fcpSlideCard(images, s, accent_, pagerHeight, pager_);
        card->installEventFilter(this);
        // Mouse events go first to the innermost widget under the pointer, so the filter is put on
        // the descendants as well as the card. They are collected once, here; a widget added to a
        // card later would not be watched.
        for (QWidget* child : card->findChildren<QWidget*>()) child->installEventFilter(this);
        pager_->addWidget(card);
    }
    pl->addWidget(pager_);
    dots_ = new CarouselPreviewDots(pageCount(), accent_, post);
    pl->addWidget(dots_);
    auto* rule = new QFrame(post);
    Theme::setLook(rule, "divider");
    rule->setFixedHeight(1);
    pl->addWidget(rule);
    auto* actions = new QHBoxLayout;
    // Facebook's own words, shown as it shows them.
    actions->addWidget(fcpAction(QStringLiteral("thumb_up"), QStringLiteral("Like"), post), 1);
    actions->addWidget(fcpAction(QStringLiteral("chat_bubble_outline"), QStringLiteral("Comment"), post), 1);
    actions->addWidget(fcpAction(QStringLiteral("share"), QStringLiteral("Share"), post), 1);
    pl->addLayout(actions);
    col->addWidget(post);

    hint_ = new QLabel(content);
    hint_->setObjectName(QStringLiteral("carouselPreviewHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    Theme::setText(hint_, t.type.caption, 500, Theme::Tone::slate);
    col->addWidget(hint_);
    scroll->setWidget(content);
    // Must stay last: setPage uses pager_, dots_ and hint_, which have no value until the lines
    // above set them. It also writes the first hint text.
    setPage(0);
}

// Measured on the content because Qt bounds a scroll area's own size hint, whatever the length of
// what it holds.
QSize FacebookCarouselPreviewDialog::sizeHint() const { return QSize(420, content_->sizeHint().height() + 2); }

// Out-of-range pages are clamped, so a swipe past either end stays on that end. With no slides it
// returns early, as clamping needs at least one page, and the hint stays empty. Pages count from 0
// but the hint counts from 1.
void FacebookCarouselPreviewDialog::setPage(int page) {
    if (slides_.empty()) return;
    page_ = std::clamp(page, 0, pageCount() - 1);
    pager_->setCurrentIndex(page_);
    dots_->setCurrent(page_);
    hint_->setText(trParams(trKey("social_facebook_carousel_preview_hint"),
                            {{QStringLiteral("current"), QString::number(page_ + 1)}, {QStringLiteral("total"), QString::number(pageCount())}}));
}

bool FacebookCarouselPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // A horizontal drag over a card turns the page.
    if (event->type() == QEvent::MouseButtonPress) {
        // Global coordinates make press and release comparable even when different widgets report
        // them.
        pressX_ = int(static_cast<QMouseEvent*>(event)->globalPosition().x());
    } else if (event->type() == QEvent::MouseButtonRelease && pressX_ >= 0) {
        const int dx = int(static_cast<QMouseEvent*>(event)->globalPosition().x()) - pressX_;
        // An event a child ignores travels on to its parent, which is filtered too. Clearing the
        // start here makes one release turn at most one page.
        pressX_ = -1;
        // Moves of 40 px or less count as a tap. From 500 to 450 dx is -50, a drag to the left,
        // which goes to the next page.
        if (std::abs(dx) > 40) setPage(page_ + (dx < 0 ? 1 : -1));
    }
    // The drag is only observed: the event is passed on and the cards still receive it.
    return QWidget::eventFilter(watched, event);
}

void showFacebookCarouselPreview(QWidget* host, ProduitImageLoader& images, const Boutique& shop, const QString& message,
                                 std::vector<FacebookCarouselSlide> slides) {
    auto* overlay = new FcpOverlay(host);
    QWidget* window = ModalOverlay::hostWindow(host);
    // The height only sets the pager's size; 800 stands in when no host window is found.
    auto* dialog = new FacebookCarouselPreviewDialog(images, shop, message, std::move(slides), window ? window->height() : 800);
    overlay->setCard(dialog);
    // The guard turns null once the overlay is destroyed, so the handler never calls close()
    // through a dangling pointer.
    QPointer<ModalOverlay> guard(overlay);
    QObject::connect(dialog, &FacebookCarouselPreviewDialog::closeRequested, overlay, [guard] {
        if (guard) guard->close();
    });
    overlay->open();
}
