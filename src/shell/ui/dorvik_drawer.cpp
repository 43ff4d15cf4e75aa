/*
 * Builds the drawer once, in its constructor, from the session and the shop given: header,
 * optional shop row, then a scrolling list with a DrawerRow for each permitted entry. Nothing here
 * updates it afterwards; a host compares shopRowKey values to learn that it must build another.
 * Clicks leave through the callbacks, activate for menu rows and pickShop for the shop row. The
 * accessors find the built widgets again by object name or type.
 */
#include "shell/ui/dorvik_drawer.h"

#include "foundation/app_translations.h"
#include "shell/shell_session.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the unnamed
// one below. It must run before the picture is loaded from its ":/" path.
static void initShellResources() { Q_INIT_RESOURCE(shell_assets); }

namespace {
// The picture under the header's dark layer, cropped to cover.
class DrawerHeader : public QWidget {
public:
    DrawerHeader(const QString& name, QWidget* parent) : QWidget(parent) {
        initShellResources();
        picture_.load(QStringLiteral(":/assets/images/bg-auth.jpg"));
        setFixedHeight(DorvikDrawer::headerHeight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(name, this);
        label->setObjectName(QStringLiteral("drawerUserName"));
        // Plain text, so that a name holding angle brackets is shown as typed and not read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        Theme::setText(label, Theme::tokens().type.keypad, 700, Theme::Tone::onBrand);
        const int pad = Theme::tokens().spacing.base;
        label->setContentsMargins(pad, pad, pad, pad);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!picture_.isNull()) {
            // Scales until both sides are covered, then centres, so the excess is cut evenly. An
            // 800 x 600 picture in a 280 x 160 header becomes 280 x 210 and starts at y = (160 -
            // 210) / 2 = -25.
            const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                               scaled.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(target, picture_);
        } else {
            // Without the picture the header still gets a dark ground for its light text.
            p.fillRect(rect(), Theme::brandDark);
        }
        p.fillRect(rect(), QColor(0, 0, 0, 153));  // 60 % black
    }

private:
    QPixmap picture_;
};

// The shop in use and the way to change it: a tap asks among the account's shops.
class DrawerShopRow : public QWidget {
public:
    DrawerShopRow(const QString& shopName, std::function<void()> pick, QWidget* parent) : QWidget(parent), pick_(std::move(pick)) {
        setObjectName(QStringLiteral("drawerShopInUse"));
        // A custom widget with no paintEvent of its own needs this attribute for a style sheet to
        // fill its background.
        setAttribute(Qt::WA_StyledBackground, true);
        Theme::setLook(this, "surface");
        setCursor(Qt::PointingHandCursor);
        setToolTip(AppTranslations::tr(QStringLiteral("shop_in_use_change")));
        setMinimumHeight(56);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(18, 6, 16, 6);
        layout->setSpacing(18);
        layout->addWidget(Icons::label(QStringLiteral("store"), Theme::brand, 22, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* caption = new QLabel(AppTranslations::tr(QStringLiteral("shop_in_use")), this);
        Theme::setText(caption, Theme::tokens().type.caption, 500, Theme::Tone::slate);
        texts->addWidget(caption);
        // An empty name means no favourite is set; the row then invites the user to choose one.
        auto* name = new QLabel(shopName.isEmpty() ? AppTranslations::tr(QStringLiteral("shop_in_use_choose")) : shopName, this);
        name->setObjectName(QStringLiteral("drawerShopInUseName"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        Theme::setText(name, Theme::tokens().type.control, 700, Theme::Tone::ink);
        texts->addWidget(name);
        layout->addLayout(texts, 1);
        layout->addWidget(Icons::label(QStringLiteral("swap_horiz"), Theme::slate, 22, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The labels and icon let clicks through to the row, so the whole row is the target.
        // Releasing outside it cancels.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && pick_) pick_();
    }

private:
    std::function<void()> pick_;
};
}  // namespace

// A press is told from a hold by hold_, a single-shot timer started on the left button. If it
// fires first, held_ is set and the later release does nothing; if the release comes first, it
// stops the timer and counts as a tap.
DrawerRow::DrawerRow(const DrawerEntry& entry, std::function<void(const DrawerEntry&, bool)> activate, QWidget* parent)
    : QWidget(parent), entry_(entry), activate_(std::move(activate)), hold_(new QTimer(this)) {
    setObjectName(QStringLiteral("drawerRow"));
    setProperty("labelKey", entry.labelKey);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 4, 16, 4);
    layout->setSpacing(18);
    layout->addWidget(Icons::label(entry.icon, Theme::brand, 22, this));
    auto* title = new QLabel(AppTranslations::tr(entry.labelKey), this);
    title->setObjectName(QStringLiteral("drawerRowTitle"));
    Theme::setText(title, Theme::tokens().type.control, 600, Theme::Tone::ink);
    layout->addWidget(title, 1);
    hold_->setSingleShot(true);
    // The platform's own press-and-hold time, so that the row reacts like other controls.
    hold_->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(hold_, &QTimer::timeout, this, [this] {
        // Set even for an entry without a long press: holding such a row and letting go does not
        // open it.
        held_ = true;
        update();
        if (entry_.longPress) activate_(entry_, true);
    });
}

void DrawerRow::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    // Cleared at each press, or one long press would block the taps after it.
    held_ = false;
    if (e->button() == Qt::LeftButton) hold_->start();
    update();
}

void DrawerRow::mouseReleaseEvent(QMouseEvent* e) {
    hold_->stop();
    // Read before it is cleared: a release counts only if the press began here and the pointer has
    // not left since.
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    // After a hold the long press has already run, so running the tap too would open two things.
    if (!wasPressed || held_ || !rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::RightButton) {
        // A right click acts on release and needs no hold; on an entry without a long press it
        // does nothing.
        if (entry_.longPress) activate_(entry_, true);
    } else if (e->button() == Qt::LeftButton) {
        activate_(entry_, false);
    }
}

// Leaving ends the press for good: coming back and releasing over the row activates nothing.
void DrawerRow::leaveEvent(QEvent*) {
    hold_->stop();
    pressed_ = false;
    update();
}

void DrawerRow::paintEvent(QPaintEvent*) {
    if (!pressed_) return;
    QPainter p(this);
    p.fillRect(rect(), Theme::alpha(Theme::brand, 0.08));
}

// pickShop is optional: without it there is no shop row, whatever the session holds. The shop
// parameter only steers the menu, while the shop row shows the session's favourite, so the two can
// differ.
DorvikDrawer::DorvikDrawer(const SessionServices* session, const std::optional<Boutique>& shop, std::function<void(const DrawerEntry&, bool)> activate,
                           QWidget* parent, std::function<void()> pickShop)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dorvikDrawer"));
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(this, "surface");
    setFixedWidth(drawerWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto user = ShellSession::user(session);
    layout->addWidget(new DrawerHeader(user ? user->nom : QString(), this));
    // The same key that hosts compare decides whether the row exists, so both agree on when it is
    // shown.
    if (pickShop && !shopRowKey(session).isEmpty()) {
        const std::optional<Boutique> inUse = ShellSession::favourite(session);
        layout->addWidget(new DrawerShopRow(inUse ? inUse->nom : QString(), std::move(pickShop), this));
        auto* line = new QWidget(this);
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground, true);
        Theme::setLook(line, "divider");
        layout->addWidget(line);
    }

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("drawerMenu"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("drawerList"));
    Theme::setLook(list, "surface");
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    for (const DrawerEntry& e : DrawerMenuBuilder::buildMenuItems(session, shop)) {
        // Tested before the divider case, so a divider that is not permitted is dropped too.
        if (!e.permitted) continue;  // a denied entry takes no room
        if (e.open == DrawerOpen::divider) {
            auto* line = new QWidget(list);
            line->setObjectName(QStringLiteral("drawerDivider"));
            line->setFixedHeight(1);
            line->setAttribute(Qt::WA_StyledBackground, true);
            Theme::setLook(line, "divider");
            rows->addSpacing(8);
            rows->addWidget(line);
            rows->addSpacing(8);
            continue;
        }
        // Each row gets its own copy of activate and of the entry, since the built list is gone
        // after the loop.
        rows->addWidget(new DrawerRow(e, activate, list));
    }
    // Takes the spare height, keeping a short menu at the top instead of spreading its rows.
    rows->addStretch(1);
    // Called once the list has its layout, as QScrollArea requires for the widget to show
    // properly.
    scroll->setWidget(list);
    // The header has a fixed height; the stretch gives the menu what remains, and longer menus
    // scroll.
    layout->addWidget(scroll, 1);
}

QString DorvikDrawer::headerName() const {
    auto* l = findChild<QLabel*>(QStringLiteral("drawerUserName"));
    return l ? l->text() : QString();
}

// Joins id and name so that a renamed shop changes the key as well: id 7 named Nord gives
// "shop:7/Nord". With several shops but no favourite the key is "shop:", which is not empty, so
// the row stays and offers the choice.
QString DorvikDrawer::shopRowKey(const SessionServices* session) {
    // A staff account works in his own shop only; one shop leaves nothing to pick.
    const auto user = ShellSession::user(session);
    if (!user || user->isShopBound() || ShellSession::localShops(session).size() < 2) return {};
    const std::optional<Boutique> inUse = ShellSession::favourite(session);
    return QStringLiteral("shop:") + (inUse ? inUse->id + QLatin1Char('/') + inUse->nom : QString());
}

// With no favourite this is the translated invitation to choose, as it reads the label's text and
// not the shop.
QString DorvikDrawer::shopInUseName() const {
    auto* l = findChild<QLabel*>(QStringLiteral("drawerShopInUseName"));
    return l ? l->text() : QString();
}

// The search goes through all levels, as it must: the rows sit in the scroll area's list, not
// directly under the drawer. Dividers are plain widgets and are left out.
QList<DrawerRow*> DorvikDrawer::rows() const { return findChildren<DrawerRow*>(); }

// Null for a key the menu does not have and for a denied entry, which gets no row. If two rows
// shared a key, the first found would be returned.
DrawerRow* DorvikDrawer::row(const QString& labelKey) const {
    for (DrawerRow* r : rows())
        if (r->entry().labelKey == labelKey) return r;
    return nullptr;
}
