/*
 * Builds and paints the widgets the go-live wizard's steps are made of: top and bottom bars, a
 * step heading, clickable cards, a colour swatch, a checklist row and the shop's logo.
 * Constructors receive ready values and lay out child labels; the paint events then draw
 * backgrounds, borders and marks beneath or beside them. The cards and the swatch are
 * QAbstractButtons that connect nothing to their own clicks, so whoever creates them must connect
 * clicked. Apart from a logo that may arrive later, what a widget shows is settled in its
 * constructor, and a new choice or step needs a new widget.
 */
#include "storefront/ui/mise_en_ligne_wizard_views.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "shop_admin/storefront_logo_service.h"
#include "storefront/mise_en_ligne_wizard_state.h"
#include "storefront/site_web_hex_color.h"
#include "storefront/storefront_style_spec.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {
// Both the clamp on the step and the segment painting use this count, so the text and the bar
// cannot disagree on the total.
constexpr int kWizardSegments = MiseEnLigneWizardState::stepCount;

// Makes a text that lets the mouse through. Inside a card this is what makes the whole surface
// clickable: a label that took mouse events would sit between the pointer and the button. The top
// bar passes false for wrap to keep its texts on one line.
QLabel* wizardLabel(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent, bool wrap = true) {
    QLabel* l = HeadingKit::label(text, style, parent);
    l->setWordWrap(wrap);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A button keeps to its hint's width and height; these cards of wrapping texts must fit a phone
// and grow as their texts wrap.
void fitToWrappedTexts(QAbstractButton* b) {
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Icon counterpart of wizardLabel: it too lets clicks reach the button beneath, and its fixed size
// keeps the layout from stretching or squeezing the picture.
QLabel* wizardIcon(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(Icons::icon(name, colour, size).pixmap(size, size));
    l->setFixedSize(size, size);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Paints the body shared by the cards, under their child labels. It opens and closes its own
// painter, so a caller that wants to draw more must start a second one only after this returns; Qt
// allows one active painter per widget.
void wizardCardPaint(QWidget* w, const QColor& border, double borderWidth, int radius, bool shadow) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // Uneven insets leave space below for the shadow. In a card 100 px high the body runs from 1
    // to 96, and the shadow, shifted by 2, from 3 to 98, still inside the widget.
    const QRectF r = QRectF(w->rect()).adjusted(2, 1, -2, -4);
    if (shadow) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::nearBlack, 0.05));
        p.drawRoundedRect(r.translated(0, 2), radius, radius);
    }
    p.setPen(QPen(border, borderWidth));
    p.setBrush(Theme::surface);
    // A pen straddles its path, so the path moves in by half the border width. A border of 2 is
    // inset by 1 and its outer edge lands exactly on the body's edge.
    p.drawRoundedRect(r.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2), radius, radius);
}
}  // namespace

// The close button is present even when onClose is empty, and a click then does nothing. An empty
// onSkip leaves the skip button out altogether.
WizardTopBar::WizardTopBar(int step, std::function<void()> onClose, std::function<void()> onSkip, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WizardTopBar"));
    // The step counts from zero. A value outside the range falls back to the nearest end, so the
    // name lookup and the painted segments get a valid index.
    const int shown = std::clamp(step, 0, kWizardSegments - 1);
    // paintEvent reads this property back to know how many segments to light, so its name must
    // match there.
    setProperty("step", shown);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 8, 12, 14);
    col->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("WizardClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::onBrand, 22));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(T("close"));
    connect(close, &QToolButton::clicked, this, [onClose] { if (onClose) onClose(); });
    row->addWidget(close);
    auto* title = wizardLabel(T("ma_vitrine_wizard_title"), CheckoutUiTheme::title(17, Theme::onBrand), this, false);
    title->setObjectName(QStringLiteral("WizardTitle"));
    // The stretch gives the title the spare width, which pushes the buttons after it to the right
    // edge.
    row->addWidget(title, 1);
    if (onSkip) {
        auto* skip = new QPushButton(T("ma_vitrine_skip_later"), this);
        skip->setObjectName(QStringLiteral("WizardSkip"));
        Theme::setLook(skip, "onBar");
        skip->setCursor(Qt::PointingHandCursor);
        connect(skip, &QPushButton::clicked, this, [onSkip] { onSkip(); });
        row->addWidget(skip);
    }
    // The bar's own connectivity icon, which the page host binds; else its pinned one covers
    // the skip button.
    row->addWidget(new OfflineWifiAppBarButton(this));
    col->addLayout(row);
    // People count from one, so step 0 reads as current 1.
    auto* of = wizardLabel(trParams(QStringLiteral("ma_vitrine_step_of"),
                                    {{QStringLiteral("current"), QString::number(shown + 1)},
                                     {QStringLiteral("total"), QString::number(kWizardSegments)}}),
                           HeadingKit::body(Theme::alpha(Theme::onBrand, 0.85), 13, 600), this, false);
    of->setObjectName(QStringLiteral("WizardStepOf"));
    col->addWidget(of);
    // Room for the segments, painted under the layout.
    col->addSpacing(8);
    auto* name = wizardLabel(T(MiseEnLigneWizardState::stepNameKey(shown)), HeadingKit::body(Theme::onBrand, 15, 700), this, false);
    // paintEvent finds the label by this object name to place the segments; a rename has to be
    // made in both places.
    name->setObjectName(QStringLiteral("WizardStepName"));
    col->addWidget(name);
}

// Paints the gradient and the progress segments. The segments are not widgets: their height on the
// bar follows the step name's laid-out position, so they move along when fonts or texts change the
// layout.
void WizardTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, Theme::brandDark);
    g.setColorAt(1, QColor(0x14, 0x6C, 0x52));
    p.fillRect(rect(), g);
    // The segments sit in the gap left above the step's name.
    const QLabel* name = findChild<QLabel*>(QStringLiteral("WizardStepName"));
    // The 4 px segments start 10 px above the name and so end 6 px before it. The fallback from
    // the bar's height serves only if the label is not found.
    const int y = name ? name->geometry().top() - 10 : height() - 30;
    const int step = property("step").toInt();
    const int left = 12, gap = 4;
    // Side margins and the gaps between segments come off first. With five steps and a bar 360 px
    // wide, (360 - 24 - 16) / 5 gives segments of 64 px. The division is done in double so that
    // leftover pixels are spread evenly.
    const double w = (width() - 2 * left - gap * (kWizardSegments - 1)) / double(kWizardSegments);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kWizardSegments; ++i) {
        // The current step counts as lit: step 2 fills the first three segments.
        p.setBrush(i <= step ? Theme::onBrand : Theme::alpha(Theme::onBrand, 0.25));
        p.drawRoundedRect(QRectF(left + i * (w + gap), y, w, 4), 2, 2);
    }
}

WizardBottomBar::WizardBottomBar(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WizardBottomBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 12);
    // The layout reparents the child to this bar, which from then on deletes it.
    row->addWidget(child);
}

// A 4 px fade over the surface colour along the top edge makes the bar look raised above the
// content scrolling behind it.
void WizardBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::surface);
    QLinearGradient g(0, 0, 0, 4);
    g.setColorAt(0, Theme::alpha(Theme::nearBlack, 0.06));
    g.setColorAt(1, Theme::alpha(Theme::nearBlack, 0));
    p.fillRect(QRect(0, 0, width(), 4), g);
}

SoftSliverHeader::SoftSliverHeader(const QString& title, const QString& subtitle, int horizontalPadding, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SoftSliverHeader"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(horizontalPadding, 16, horizontalPadding, 12);
    col->setSpacing(6);
    // The side padding also picks the title size: 24 or more counts as a roomy layout and gets 28,
    // anything narrower gets 24.
    col->addWidget(wizardLabel(title, CheckoutUiTheme::title(horizontalPadding >= 24 ? 28 : 24), this));
    col->addWidget(wizardLabel(subtitle, CheckoutUiTheme::subtitle(14), this));
}

IntentCard::IntentCard(const QString& icon, const QString& title, const QString& subtitle, bool recommended, QWidget* parent)
    : QAbstractButton(parent), recommended_(recommended) {
    fitToWrappedTexts(this);
    setCursor(Qt::PointingHandCursor);
    // The button's own text is never drawn, since paintEvent paints only the card and the labels
    // show the words. It still lets code identify the card through text().
    setText(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 20);
    row->setSpacing(14);
    auto* square = new TintLabel(Theme::alpha(Theme::brand, 0.10), 12, this);
    square->setFixedSize(44, 44);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(Icons::icon(icon, Theme::brand, 24).pixmap(24, 24));
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(square, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(wizardLabel(title, CheckoutUiTheme::title(16), this), 1);
    if (recommended) {
        auto* badge = new TintLabel(Theme::alpha(Theme::brand, 0.12), 10, this);
        badge->setText(T("ma_vitrine_recommended"));
        const HeadingKit::TextStyle badgeText = HeadingKit::body(Theme::brand, 11, 700);
        badge->setFont(badgeText.font);
        Theme::setTextColor(badge, badgeText.color);
        badge->setContentsMargins(8, 2, 8, 2);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setObjectName(QStringLiteral("IntentRecommended"));
        head->addWidget(badge, 0, Qt::AlignTop);
    }
    col->addLayout(head);
    col->addWidget(wizardLabel(subtitle, CheckoutUiTheme::subtitle(13), this));
    row->addLayout(col, 1);
    row->addWidget(wizardIcon(QStringLiteral("chevron_right"), Theme::slate, 22, this), 0, Qt::AlignVCenter);
}

void IntentCard::paintEvent(QPaintEvent*) {
    wizardCardPaint(this, recommended_ ? Theme::alpha(Theme::brand, 0.4) : Theme::border, recommended_ ? 1.5 : 1, 16, true);
}

// Shows one storefront style as a small preview with its name and tagline. Colours are copied from
// the style's spec here, and the check icon is added only here, so a tile does not follow a later
// change of selection or accent.
ThemeChoiceTile::ThemeChoiceTile(const QString& styleId, bool selected, const QString& accentHex, QWidget* parent)
    : QAbstractButton(parent), styleId_(styleId), selected_(selected) {
    fitToWrappedTexts(this);
    const StorefrontStyleSpec& spec = StorefrontStyleSpec::forStyle(StorefrontStyles::fromId(styleId));
    // An accent that does not parse takes the style's own.
    const std::optional<QColor> parsed = siteWebParseHexColor(accentHex);
    accent_ = parsed ? *parsed : spec.defaultAccent;
    page_ = spec.previewBackground;
    setText(spec.label);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    auto* row = new QHBoxLayout(this);
    // The left margin keeps the texts clear of the 56 px preview, which paintEvent draws and the
    // layout knows nothing about. The texts start at 84, while the preview ends at 72.
    row->setContentsMargins(14 + 56 + 14, 14, 14, 18);
    row->setSpacing(10);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(wizardLabel(spec.label, CheckoutUiTheme::title(15), this));
    col->addWidget(wizardLabel(spec.tagline, CheckoutUiTheme::subtitle(12), this));
    row->addLayout(col, 1);
    if (selected) row->addWidget(wizardIcon(QStringLiteral("check_circle"), Theme::brand, 22, this), 0, Qt::AlignVCenter);
    setMinimumHeight(56 + 32);
}

// The layout's hint covers only the labels, so short texts could give a tile too small for the
// painted preview; 240 by 88 is the floor.
QSize ThemeChoiceTile::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(240, 56 + 32)); }

void ThemeChoiceTile::paintEvent(QPaintEvent*) {
    wizardCardPaint(this, selected_ ? Theme::brand : Theme::border, selected_ ? 2 : 1, 14, false);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the preview on the card's body, leaving out the 4 px kept free below it. At the
    // minimum height of 88 the top is (88 - 4 - 56) / 2 = 14.
    const QRectF swatch(16, (height() - 4 - 56) / 2.0, 56, 56);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(page_);
    p.drawRoundedRect(swatch, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(accent_);
    // The accent lies as a strip near the bottom of the page colour, 8 px in from the sides and
    // the bottom: 40 px wide and 16 high in the 56 px preview.
    p.drawRoundedRect(QRectF(swatch.left() + 8, swatch.bottom() - 8 - 16, swatch.width() - 16, 16), 4, 4);
}

AccentSwatch::AccentSwatch(const QColor& colour, bool selected, QWidget* parent)
    : QAbstractButton(parent), colour_(colour), selected_(selected) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    // HexRgb leaves out any alpha, so the tooltip reads as # and six capital digits.
    setToolTip(colour.name(QColor::HexRgb).toUpper());
}

// The disc is 30 px wide whether selected or not. The ring's 2 px stroke stays inside the widget
// and leaves a 3 px gap around the disc, so selecting a colour does not shift it.
void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        p.setPen(QPen(Theme::darkText, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
}

ShareActionTile::ShareActionTile(const QString& icon, const QString& title, const QString& subtitle, bool done, QWidget* parent)
    : QAbstractButton(parent), done_(done) {
    fitToWrappedTexts(this);
    setCursor(Qt::PointingHandCursor);
    setText(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 16);
    row->setSpacing(12);
    row->addWidget(wizardIcon(icon, Theme::brand, 24, this), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(wizardLabel(title, CheckoutUiTheme::title(15), this));
    col->addWidget(wizardLabel(subtitle, CheckoutUiTheme::subtitle(12), this));
    row->addLayout(col, 1);
    auto* mark = wizardIcon(done ? QStringLiteral("check_circle") : QStringLiteral("chevron_right"), done ? Theme::brand : Theme::slate, 22, this);
    // The object name carries the state, so a lookup by name can tell a done tile from an open one
    // without comparing icons.
    mark->setObjectName(done ? QStringLiteral("ShareDone") : QStringLiteral("ShareOpen"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
}

void ShareActionTile::paintEvent(QPaintEvent*) {
    wizardCardPaint(this, done_ ? Theme::alpha(Theme::brand, 0.4) : Theme::border, 1, 14, true);
}

ChecklistRow::ChecklistRow(const QString& label, bool done, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The bottom margin is the gap between rows stacked in a list without spacing of their own.
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(10);
    auto* mark = wizardIcon(done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), done ? Theme::brand : Theme::slate,
                            20, this);
    mark->setObjectName(done ? QStringLiteral("ChecklistDone") : QStringLiteral("ChecklistOpen"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(wizardLabel(label, CheckoutUiTheme::subtitle(14), this), 1);
}

// Picks a picture in the constructor, or leaves picture_ null so that paintEvent draws the shop's
// initial. The storefront's own logo comes before the shop's general one.
LogoAvatar::LogoAvatar(const Boutique& shop, ProduitImageLoader& images, QWidget* parent)
    : QWidget(parent), initial_(MiseEnLigneWizardState::logoInitial(shop.nom)) {
    setFixedSize(56, 56);
    // Trimming before the empty check makes a logo of blanks count as none, so the shop's general
    // logo gets its turn.
    QString logo = shop.siteWeb.logo.value_or(QString()).trimmed();
    if (logo.isEmpty()) logo = shop.logo.toString().trimmed();
    if (logo.isEmpty()) return;
    if (StorefrontLogoService::isHttpUrl(logo)) {
        // A cached thumbnail is there for the first paint, which avoids a flash of the initial.
        // The request is for 112, twice the avatar's 56 px side, to stay sharp on dense screens.
        // Both calls must ask for the same size to match.
        if (const QImage* cached = images.cachedThumbnail(logo, 112)) {
            picture_ = *cached;
            return;
        }
        // The avatar may be deleted before the download ends, for instance when its page is
        // rebuilt. The guarded pointer then turns null and the result is dropped. A failed load
        // also returns early and keeps the initial.
        QPointer<LogoAvatar> self(this);
        auto task = images.thumbnail(logo, 112);
        task.then([self](const std::optional<QImage>& img) {
            if (!self || !img) return;
            self->picture_ = *img;
            self->update();
        });
        return;
    }
    // A logo that is not a web address is taken as encoded image data. If it cannot be decoded, or
    // the bytes are no image, picture_ stays null and the initial shows.
    if (const auto bytes = StorefrontLogoService::decodeLogoBytes(logo)) picture_ = QImage::fromData(*bytes);
}

void LogoAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.1));
    // The tinted circle goes first, so it shows through a logo with transparent parts and backs
    // the initial.
    p.drawEllipse(rect());
    if (!picture_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        p.setClipPath(clip);
        // Scales the picture to cover the whole circle and crops the excess evenly. A 112 by 56
        // logo stays that size and is drawn from x = -28, so its middle half fills the avatar and
        // the clip cuts the rest.
        const QSize s = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), picture_);
        return;
    }
    p.setPen(Theme::brand);
    p.setFont(Theme::font(22, 700));
    p.drawText(rect(), Qt::AlignCenter, initial_);
}
