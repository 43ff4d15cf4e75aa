/*
 * Shows a shop's settings as one replaceable body widget inside a permanent outer layout. The body
 * builders read in_, which stays as it was given, and state_, which holds the selected section and
 * whether a phone has it open. A tap on a section changes state_ first and then calls rebuild,
 * which discards the old body and builds a new one from that state. resizeEvent chooses between
 * the two layouts and rebuilds only when the choice flips. Wherever the bar's title can change,
 * titleChanged is emitted last, because barTitle reads the same two values.
 */
#include "shop_admin/ui/config_boutique_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "shop_admin/storefront_logo_service.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSideWidth = 320;
constexpr int kLogoSize = 84;

// The round logo, or the brand's gradient with the storefront icon.
class LogoCircle : public QWidget {
public:
    LogoCircle(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setObjectName(QStringLiteral("hubLogo"));
        setFixedSize(kLogoSize, kLogoSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        // The clip rounds the picture as well as the gradient; without it a square pixmap would
        // also paint the widget's corners.
        p.setClipPath(circle);
        if (!picture_.isNull()) {
            p.drawPixmap(rect(), picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            return;
        }
        p.fillPath(circle, CheckoutUiTheme::headerGradient(QRectF(rect())));
        const QPixmap icon = Icons::icon(QStringLiteral("storefront"), Qt::white, 40).pixmap(40, 40);
        // Centres the icon: in the 84-pixel circle the offset is (84 - 40) / 2 = 22 on both axes.
        p.drawPixmap(QRect(QPoint((width() - 40) / 2, (height() - 40) / 2), QSize(40, 40)), icon);
    }

private:
    QPixmap picture_;
};

// A null pixmap is the answer for "no picture", whether the text is blank, an address or not
// decodable. LogoCircle and headerCard both test for it with isNull.
QPixmap logoPixmap(const QString& logo) {
    QPixmap pm;
    const QString t = logo.trimmed();
    if (t.isEmpty() || StorefrontLogoService::isHttpUrl(t)) return pm;  // an address: the gradient until a loader exists
    // The result of loadFromData needs no check: bytes that are not an image leave pm null, which
    // is already the "no picture" answer.
    if (const auto bytes = StorefrontLogoService::decodeLogoBytes(t)) pm.loadFromData(*bytes);
    return pm;
}

// Made without a parent; the layout it is added to gives it one, and with it an owner.
QWidget* divider() {
    auto* d = new QWidget;
    d->setFixedHeight(1);
    d->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(d, "divider");
    return d;
}

// Takes ownership of content, which must already have its layout, since Qt does not show a layout
// added after setWidget. The content follows the viewport's width, and with the horizontal bar off
// anything that cannot shrink to that width is cut off instead of scrolled.
QScrollArea* scroller(QWidget* content) {
    auto* s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setWidget(content);
    return s;
}

// A row: icon, title (and subtitle), a count or nothing, a chevron; runs tap.
QWidget* row(const QString& icon, const QString& title, const QString& subtitle, const QString& trailing, bool large,
             bool selected, std::function<void()> tap, const QString& name) {
    auto* inner = new QWidget;
    if (selected) {
        inner->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(inner, "brandWell");
    }
    auto* l = new QHBoxLayout(inner);
    l->setContentsMargins(12, large ? 14 : 10, 12, large ? 14 : 10);
    l->setSpacing(12);
    // Slate is left for the small unselected row only; a selected row and a large one both get the
    // brand colour.
    const QColor tone = selected ? Theme::brand : (large ? Theme::brand : Theme::slate);
    l->addWidget(Icons::label(icon, tone, large ? 24 : 20, inner));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = HeadingKit::label(title, CheckoutUiTheme::title(large ? 15 : 14, selected ? Theme::brand : CheckoutUiTheme::ink), inner);
    t->setWordWrap(true);
    // A font is set as a whole, so the lambda changes the weight on a copy and hands that back,
    // keeping the family and size that the label already had.
    if (!selected && !large) t->setFont([&] { QFont f = t->font(); f.setWeight(QFont::Medium); return f; }());
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = HeadingKit::label(subtitle, CheckoutUiTheme::subtitle(12), inner);
        s->setWordWrap(true);
        texts->addWidget(s);
    }
    l->addLayout(texts, 1);
    // Only an empty string hides the count: a section without tiles passes "0", which is shown.
    if (!trailing.isEmpty()) l->addWidget(HeadingKit::label(trailing, CheckoutUiTheme::subtitle(13), inner));
    auto* chevron = Icons::label(QStringLiteral("chevron_right"), selected ? Theme::brand : Theme::slate, 20, inner);
    l->addWidget(chevron);
    auto* well = new DebouncedInkWell(inner, std::move(tap), 10);
    // The name goes on the well, the widget that is returned and tapped, and not on inner.
    well->setObjectName(name);
    well->setCursor(Qt::PointingHandCursor);
    return well;
}

// Stacks ready-made widgets in a card, with lines between neighbours only: three rows get two
// dividers, one row none. A list that starts with a heading passes dividers as false, or a line
// would separate the heading from its first row.
QWidget* configCardOf(const QList<QWidget*>& rows, const QString& name, bool dividers = true) {
    auto* card = new Card;
    card->setObjectName(name);
    auto* l = new QVBoxLayout(card);
    // The card's shadow takes up part of its own rectangle, so its margins are added to the 6
    // pixels of padding to keep the rows off it.
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 6, sm.top() + 6, sm.right() + 6, sm.bottom() + 6);
    l->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i && dividers) l->addWidget(divider());
        l->addWidget(rows[i]);
    }
    return card;
}
}  // namespace

// state_ is built from in_ and not from inputs, which has been moved from by then. This relies on
// in_ being declared before state_ in the class, because members are initialised in the order of
// declaration.
ConfigBoutiquePage::ConfigBoutiquePage(ConfigBoutiqueInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), state_(int(in_.categories.size()), in_.initialIndex) {
    setObjectName(QStringLiteral("configBoutiquePage"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The two-column body's minimum width must not keep a phone's page from narrowing to the
    // width that swaps it for the list.
    l->setSizeConstraint(QLayout::SetNoConstraint);
    // phone_ is still false here, so the first body is always the two-column one; a resizeEvent
    // with a phone's width replaces it.
    rebuild();
}

// In the two-column layout the state is not even asked to go back, because no section is ever
// opened over a list there. The rebuild must follow state_.back(), as phoneBody reads the state to
// choose its screen.
bool ConfigBoutiquePage::handleBack() {
    if (!phone_ || !state_.back()) return false;
    rebuild(true);
    emit titleChanged(barTitle());
    return true;
}

QString ConfigBoutiquePage::barTitle() const {
    if (!phone_) return in_.title;
    // The count check keeps the index valid when the hub was given no categories; the title then
    // falls back to the general one.
    if (state_.sectionOpen() && state_.count() > 0) return T(in_.categories[size_t(state_.selected())].titleKey);
    return T(QStringLiteral("settings"));
}

void ConfigBoutiquePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An embedded hub keeps the two columns however narrow its pane becomes.
    const bool phone = !in_.embedded && dorvikDeviceType(width()) == DeviceType::mobile;
    // Resizes arrive in quick succession while a window is dragged; only one that crosses the
    // boundary costs a rebuild. state_ is left alone, so the selection carries over from one
    // layout to the other.
    if (phone != phone_) {
        phone_ = phone;
        rebuild();
        emit titleChanged(barTitle());
    }
}

void ConfigBoutiquePage::rebuild(bool fade) {
    // The deletion has to wait for the event loop: the tap that leads here usually comes from a
    // row inside this very body, and deleting it at once would destroy the widget whose handler is
    // still running.
    if (body_) body_->deleteLater();
    body_ = phone_ ? phoneBody() : desktopBody();
    layout()->addWidget(body_);
    if (phone_ && fade) fadeIn(body_);
}

// The effect and the animation both belong to the body, so a rebuild in the middle of a fade takes
// them away with it.
void ConfigBoutiquePage::fadeIn(QWidget* body) {
    auto* effect = new QGraphicsOpacityEffect(body);
    body->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", body);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Clearing the effect also deletes it. Left in place, it would keep the body rendering through
    // an off-screen image on each repaint, even at full opacity.
    connect(fade, &QPropertyAnimation::finished, body, [body] { body->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Called by the two-column body alone, and so again at each of its rebuilds. logoPicture_ is set
// here; in the phone layout it keeps the value from the last header built, and there is always
// one, since the constructor starts with two columns.
QWidget* ConfigBoutiquePage::headerCard() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("hubHeaderCard"));
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 16, sm.top() + 18, sm.right() + 16, sm.bottom() + 16);
    l->setSpacing(6);
    const QPixmap pm = logoPixmap(in_.logo);
    logoPicture_ = !pm.isNull();
    l->addWidget(new LogoCircle(pm, card), 0, Qt::AlignHCenter);
    auto* title = HeadingKit::label(in_.title, CheckoutUiTheme::title(17), card);
    title->setObjectName(QStringLiteral("hubTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    // Caps the wrapped title at two lines plus 4 pixels: a line spacing of 22 gives 48. The height
    // comes from the label's own font, so the font must be set before this.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    l->addWidget(title);
    auto* caption = HeadingKit::label(T(QStringLiteral("settings")), CheckoutUiTheme::subtitle(13), card);
    caption->setAlignment(Qt::AlignHCenter);
    l->addWidget(caption);
    // A missing value and one made of spaces both end up empty here, so neither leaves a blank
    // contact line or a lone divider.
    const QString phone = in_.telephone.value_or(QString()).trimmed();
    const QString address = in_.adresse.value_or(QString()).trimmed();
    if (!phone.isEmpty() || !address.isEmpty()) {
        auto* d = divider();
        d->setObjectName(QStringLiteral("hubContactDivider"));
        l->addSpacing(6);
        l->addWidget(d);
        for (const auto& [icon, text, name] : {std::tuple{"phone", phone, "hubPhone"}, std::tuple{"place", address, "hubAddress"}}) {
            if (text.isEmpty()) continue;
            auto* r = new QWidget(card);
            r->setObjectName(QString::fromLatin1(name));
            auto* rl = new QHBoxLayout(r);
            rl->setContentsMargins(0, 2, 0, 2);
            rl->addWidget(Icons::label(QString::fromLatin1(icon), Theme::slate, 18, r));
            auto* t = HeadingKit::label(text, CheckoutUiTheme::subtitle(13, CheckoutUiTheme::ink), r);
            t->setWordWrap(true);
            rl->addWidget(t, 1);
            l->addWidget(r);
        }
    }
    return card;
}

QWidget* ConfigBoutiquePage::desktopBody() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("config-desktop-body"));
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(16, 16, 16, 16);
    h->setSpacing(16);

    auto* side = new QWidget;
    auto* sl = new QVBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(12);
    sl->addWidget(headerCard());
    QList<QWidget*> nav;
    // The heading travels as the first entry of the list, so it sits inside the same card as the
    // rows.
    nav << HeadingKit::label(T(QStringLiteral("site_web_settings_sections")), CheckoutUiTheme::subtitle(12));
    nav.back()->setContentsMargins(12, 8, 12, 4);
    for (int i = 0; i < int(in_.categories.size()); ++i) {
        const ConfigBoutiqueCategory& c = in_.categories[size_t(i)];
        nav << row(c.icon, T(c.titleKey), QString(), QString(), false, i == state_.selected(),
                   [this, i] {
                       // No titleChanged is needed here: in this layout barTitle gives the shop's
                       // title whichever section is selected.
                       state_.select(i);
                       rebuild();
                   },
                   QStringLiteral("config-nav-") + QString::number(i));
    }
    sl->addWidget(configCardOf(nav, QStringLiteral("hubSectionsCard"), false));
    sl->addStretch(1);
    auto* sideScroll = scroller(side);
    sideScroll->setFixedWidth(kSideWidth);
    // Only the panel is added with a stretch, so the side column stays at its 320 pixels and the
    // panel takes all the remaining width.
    h->addWidget(sideScroll);

    auto* panel = new Card;
    panel->setObjectName(QStringLiteral("hubMainPanel"));
    auto* pl = new QVBoxLayout(panel);
    const QMargins sm = Card::shadowMargins();
    pl->setContentsMargins(sm.left() + 16, sm.top() + 14, sm.right() + 16, sm.bottom() + 12);
    pl->setSpacing(6);
    // Guards the index below; without categories the panel is an empty card.
    if (!in_.categories.empty()) {
        const ConfigBoutiqueCategory& c = in_.categories[size_t(state_.selected())];
        auto* title = HeadingKit::label(T(c.titleKey), CheckoutUiTheme::title(18), panel);
        title->setObjectName(QStringLiteral("hubPanelTitle"));
        pl->addWidget(title);
        if (!c.subtitleKey.isEmpty()) {
            auto* sub = HeadingKit::label(T(c.subtitleKey), CheckoutUiTheme::subtitle(13), panel);
            sub->setWordWrap(true);
            pl->addWidget(sub);
        }
        pl->addWidget(divider());
        auto* content = new QWidget;
        auto* cl = new QVBoxLayout(content);
        cl->setContentsMargins(0, 6, 0, 6);
        cl->setSpacing(8);
        // The quick actions belong to the hub and not to the section, so they come back above the
        // tiles of whichever section is selected, and scroll with them.
        if (!in_.quickActions.empty()) {
            QList<QWidget*> quick;
            quick << HeadingKit::label(T(QStringLiteral("config_quick_access")), CheckoutUiTheme::subtitle(12));
            for (const ConfigBoutiqueTile& t : in_.quickActions)
                quick << row(t.icon, T(t.titleKey), t.subtitleKey.isEmpty() ? QString() : T(t.subtitleKey), QString(), false,
                             false, t.run, QStringLiteral("config-quick-tile"));
            cl->addWidget(configCardOf(quick, QStringLiteral("config-quick-access"), false));
        }
        QList<QWidget*> tiles;
        for (const ConfigBoutiqueTile& t : c.tiles)
            tiles << row(t.icon, T(t.titleKey), t.subtitleKey.isEmpty() ? QString() : T(t.subtitleKey), QString(), false, false,
                         t.run, QStringLiteral("config-tile-") + t.titleKey);
        // The panel is a card already, so the tiles go into a bare widget instead of through
        // configCardOf, with the same rule for dividers.
        auto* list = new QWidget;
        auto* ll = new QVBoxLayout(list);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(0);
        for (int i = 0; i < tiles.size(); ++i) {
            if (i) ll->addWidget(divider());
            ll->addWidget(tiles[i]);
        }
        cl->addWidget(list);
        cl->addStretch(1);
        pl->addWidget(scroller(content), 1);
    }
    h->addWidget(panel, 1);
    return body;
}

// Shows one of two screens, the list or the open section. An open section without any category
// leaves just the padding and the stretch.
QWidget* ConfigBoutiquePage::phoneBody() {
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(10);
    if (!state_.sectionOpen()) {
        content->setObjectName(QStringLiteral("config-mobile-hub"));
        l->addWidget(HeadingKit::label(in_.title, CheckoutUiTheme::title(20)));
        l->addWidget(HeadingKit::label(T(QStringLiteral("site_web_settings_sections")), CheckoutUiTheme::subtitle(13)));
        QList<QWidget*> rows;
        for (int i = 0; i < int(in_.categories.size()); ++i) {
            const ConfigBoutiqueCategory& c = in_.categories[size_t(i)];
            rows << row(c.icon, T(c.titleKey), QString(), QString::number(c.tiles.size()), true, false,
                        [this, i] {
                            // The order matters: the rebuild and the title both read the section
                            // that this opens.
                            state_.openSection(i);
                            rebuild(true);
                            emit titleChanged(barTitle());
                        },
                        QStringLiteral("config-mobile-row-") + QString::number(i));
        }
        l->addWidget(configCardOf(rows, QStringLiteral("hubMobileList")));
    } else if (!in_.categories.empty()) {
        const ConfigBoutiqueCategory& c = in_.categories[size_t(state_.selected())];
        content->setObjectName(QStringLiteral("config-mobile-section-") + QString::number(state_.selected()));
        if (!c.subtitleKey.isEmpty()) {
            auto* sub = HeadingKit::label(T(c.subtitleKey), CheckoutUiTheme::subtitle(13));
            sub->setWordWrap(true);
            l->addWidget(sub);
        }
        QList<QWidget*> rows;
        // Large rows without the tile's subtitle. The object name is built as in the two-column
        // layout, so a tile is found under one name in both.
        for (const ConfigBoutiqueTile& t : c.tiles)
            rows << row(t.icon, T(t.titleKey), QString(), QString(), true, false, t.run, QStringLiteral("config-tile-") + t.titleKey);
        l->addWidget(configCardOf(rows, QStringLiteral("hubMobileSection")));
    }
    l->addStretch(1);
    return scroller(content);
}
