/*
 * Builds a side menu and shows it over a host widget. The opening call puts the drawer inside a
 * full-size overlay that paints the scrim, follows the host's size and owns the drawer from then
 * on. An entry's tap, the close row and the drawer's own signal lead to the overlay's close, which
 * hides at once and deletes later. The overlay is found again by its object name, so one host
 * shows one drawer at a time.
 */
#include "hr/ui/rh_dashboard_end_drawer.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The overlay's constructor sets this name and openOn searches for it, so both must use this
// constant. The cast in openOn rests on the name alone: no other direct child of a host may carry
// it.
const char* const kRhedOverlayName = "rhDashboardEndDrawerOverlay";

// The header on the brand gradient.
class RhedHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Paint::brandGradient(p, rect(), 0, Theme::brand, Theme::brandDark);
    }
};

// The red count pill of an entry.
class RhedBadge : public QLabel {
public:
    RhedBadge(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setObjectName(QStringLiteral("rhMenuBadge"));
        setAlignment(Qt::AlignCenter);
        setFont(Theme::font(11, 700));
        setContentsMargins(7, 2, 7, 2);
        Theme::setTextColor(this, Theme::onBrand);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::errorRed);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter is ended before QLabel paints the count, since two painters cannot be active
        // on one widget.
        p.end();
        QLabel::paintEvent(e);
    }
};

// The overlay holding the drawer: the scrim over the host, the drawer at its right edge.
class RhedOverlay : public QWidget {
public:
    RhedOverlay(QWidget* host, RhDashboardEndDrawer* drawer) : QWidget(host), drawer_(drawer) {
        setObjectName(QString::fromLatin1(kRhedOverlayName));
        // Marks the overlay for ModulePageUi as a widget that covers floating ones; the dashboard
        // page passes its floating button to that helper on show and on resize.
        setProperty(ModulePageUi::coversFloatingProperty, true);
        setFocusPolicy(Qt::StrongFocus);
        // Reparenting makes the overlay the drawer's owner, so deleting the overlay deletes the
        // drawer too. It comes before place(), whose coordinates for the drawer are the overlay's.
        drawer->setParent(this);
        host->installEventFilter(this);
        place();
    }
    // Covers the whole host and sets the drawer against its right edge. A host 1000 wide puts the
    // drawer at x 700 with width 300; a host 260 wide gives it all 260 from x 0. The raise brings
    // the overlay back over its siblings after each resize.
    void place() {
        setGeometry(parentWidget()->rect());
        const int w = qMin(RhDashboardEndDrawer::drawerWidth, width());
        drawer_->setGeometry(width() - w, 0, w, height());
        raise();
    }
    RhDashboardEndDrawer* drawer() const { return drawer_; }
    // Hiding comes first because the deletion waits for the event loop: until then openOn tells a
    // closed overlay from an open one by its hidden state.
    void close() {
        hide();
        deleteLater();
    }

protected:
    // Watches the host's resizes to stay as large as it is. Returning false lets the host handle
    // the event as usual.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && e->type() == QEvent::Resize) place();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::alpha(Qt::black, 0.54));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press that the drawer's own widgets ignore travels up to the overlay, so the position
        // is checked: a press within the drawer must not close it.
        if (!drawer_->geometry().contains(e->position().toPoint())) close();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) close();
        else QWidget::keyPressEvent(e);
    }

private:
    RhDashboardEndDrawer* drawer_;
};

// Builds one menu entry as a card without a parent; the layout it is added to takes it over. The
// badge is added only when the item says it shows one, which is also what allows reading the
// optional count.
QWidget* rhedTile(const RhModuleMenuItem& item, std::function<void()> onTap) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("rhMenuTile"));
    card->setBorderColor(Theme::alpha(item.color, 0.25));
    card->setTappable(true);
    card->setCursor(Qt::PointingHandCursor);
    QObject::connect(card, &Card::tapped, card, std::move(onTap));
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(Card::shadowMargins() + QMargins(10, 10, 8, 10));
    h->setSpacing(8);
    auto* disc = new QWidget(card);
    disc->setFixedSize(32, 32);
    auto* dl = new QVBoxLayout(disc);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(Icons::label(item.icon, item.color, 24, disc), 0, Qt::AlignCenter);
    h->addWidget(disc, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(item.title, card);
    title->setObjectName(QStringLiteral("rhMenuTitle"));
    title->setWordWrap(true);
    Theme::setText(title, 15, 700, Theme::Tone::ink);
    texts->addWidget(title);
    auto* sub = new LineClampLabel(item.subtitle, 2, card);
    sub->setObjectName(QStringLiteral("rhMenuSubtitle"));
    Theme::setText(sub, 12, 500, Theme::Tone::slate);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    if (item.showsBadge()) h->addWidget(new RhedBadge(RhModuleMenuItem::badgeText(*item.badge), card), 0, Qt::AlignVCenter);
    h->addWidget(Icons::label(QStringLiteral("chevron_left"), Theme::slate, 20, card), 0, Qt::AlignVCenter);
    return card;
}
}  // namespace

RhDashboardEndDrawer::RhDashboardEndDrawer(QString subtitle, std::vector<RhModuleMenuItem> items, std::optional<QString> title,
                                           QWidget* parent)
    : QWidget(parent), items_(std::move(items)) {
    setObjectName(QStringLiteral("rhDashboardEndDrawer"));
    // The drawer fills its own background in paintEvent, so no style sheet background is asked
    // for.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new RhedHeader(this);
    header->setObjectName(QStringLiteral("rhDrawerHeader"));
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(20, 28, 20, 20);
    hv->setSpacing(4);
    // Only a missing title is replaced by the translation; a title that is set but empty stays
    // empty.
    auto* t = new QLabel(title.value_or(AppTranslations::tr(QStringLiteral("hr_modules"))), header);
    t->setObjectName(QStringLiteral("rhDrawerTitle"));
    t->setWordWrap(true);
    Theme::setText(t, 20, 800, Theme::Tone::onBrand);
    hv->addWidget(t);
    auto* s = new LineClampLabel(subtitle, 2, header);
    s->setObjectName(QStringLiteral("rhDrawerSubtitle"));
    Theme::setText(s, 13, 500, Theme::Tone::onBrand);
    hv->addWidget(s);
    v->addWidget(header);

    if (items_.empty()) {
        auto* none = new QLabel(AppTranslations::tr(QStringLiteral("permission_denied")), this);
        none->setObjectName(QStringLiteral("rhDrawerEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        Theme::setText(none, 14, 600, Theme::Tone::slate);
        v->addWidget(none, 1);
    } else {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("rhDrawerList"));
        auto* lv = new QVBoxLayout(list);
        lv->setContentsMargins(4, 8, 4, 8);
        lv->setSpacing(2);
        // Each tile keeps its index, not a copy of the item, and goes through activate(), so a tap
        // and a call from code take the same path.
        for (int i = 0; i < int(items_.size()); ++i) lv->addWidget(rhedTile(items_[std::size_t(i)], [this, i] { activate(i); }));
        // The stretch keeps a short list at the top instead of spreading the tiles over the
        // height.
        lv->addStretch(1);
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("rhDrawerScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the list, which was made without a parent.
        area->setWidget(list);
        v->addWidget(area, 1);
    }

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    Theme::setLook(rule, "divider");
    v->addWidget(rule);
    // The close row lies outside the scroll area, so it stays in view however long the menu is. It
    // is a Card for its tap signal, with shadow and border made transparent to look flat.
    auto* closeRow = new Card(this);
    closeRow->setObjectName(QStringLiteral("rhDrawerClose"));
    closeRow->setTappable(true);
    closeRow->setCursor(Qt::PointingHandCursor);
    closeRow->setShadow(Qt::transparent, 0, 0);
    closeRow->setBorderColor(Qt::transparent);
    connect(closeRow, &Card::tapped, this, &RhDashboardEndDrawer::closeRequested);
    auto* ch = new QHBoxLayout(closeRow);
    ch->setContentsMargins(20, 12, 20, 16);
    ch->setSpacing(12);
    ch->addWidget(Icons::label(QStringLiteral("close"), Theme::slate, 22, closeRow));
    auto* closeText = new QLabel(AppTranslations::tr(QStringLiteral("close")), closeRow);
    Theme::setText(closeText, 15, 600, Theme::Tone::ink);
    ch->addWidget(closeText, 1);
    v->addWidget(closeRow);
}

void RhDashboardEndDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::surface);
}

// An index outside the list is ignored. The callback is copied before the signal, and no member is
// used after it, so the call does not depend on what the signal's receivers do to the drawer. An
// entry without a callback just closes the menu.
void RhDashboardEndDrawer::activate(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    // The entry may open a page over this one: the drawer is gone first, as a person sees it.
    const std::function<void()> run = items_[std::size_t(index)].onTap;
    emit closeRequested();
    if (run) run();
}

// Returns nothing for a null host. When a drawer is already open on the host, that one is returned
// as it is and the new subtitle, entries and title are dropped.
RhDashboardEndDrawer* RhDashboardEndDrawer::openOver(QWidget* host, QString subtitle, std::vector<RhModuleMenuItem> items,
                                                     std::optional<QString> title) {
    if (!host) return nullptr;
    if (RhDashboardEndDrawer* open = openOn(host)) return open;
    auto* drawer = new RhDashboardEndDrawer(std::move(subtitle), std::move(items), std::move(title));
    auto* overlay = new RhedOverlay(host, drawer);
    // The guard turns null when the overlay is deleted, so a late signal finds nothing to close.
    QPointer<RhedOverlay> guard(overlay);
    connect(drawer, &RhDashboardEndDrawer::closeRequested, overlay, [guard] {
        if (guard) guard->close();
    });
    overlay->show();
    overlay->raise();
    // Without the focus the overlay would not get the Escape key.
    overlay->setFocus();
    return drawer;
}

RhDashboardEndDrawer* RhDashboardEndDrawer::openOn(const QWidget* host) {
    if (!host) return nullptr;
    // A closed one is hidden until its deletion comes.
    for (QWidget* o : host->findChildren<QWidget*>(QString::fromLatin1(kRhedOverlayName), Qt::FindDirectChildrenOnly))
        if (!o->isHidden()) return static_cast<RhedOverlay*>(o)->drawer();
    return nullptr;
}
