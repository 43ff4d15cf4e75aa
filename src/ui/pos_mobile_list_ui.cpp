/*
 * Builds the parts of a list screen as ready-made widgets: row cards, a search panel, filter
 * headers and an overflow menu. Cards and the search panel are delegated to ModulePageUi, while
 * both filter variants share one header and one card frame. No state is held: counts, expansion
 * and selection are read while building, and taps only call back to the caller. The mobile flag
 * picks the tighter spacing and smaller heading.
 */
#include "ui/pos_mobile_list_ui.h"

#include "foundation/app_translations.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace PosMobileListUi {

namespace {

// Turns the whole header into one tap target. Labels inside let the mouse events through to it,
// whereas the clear button takes its own clicks, so clearing does not also fire onTap.
class TapHeader : public QWidget {
public:
    explicit TapHeader(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The widget under the press also gets the release, even outside its area; the rect test
        // lets the user cancel by dragging away.
        if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

QWidget* header(int activeFilters, bool mobile, const std::function<void()>& onClear, std::function<void()> onTap,
                const QString& chevron) {
    auto* h = new TapHeader(std::move(onTap));
    h->setObjectName(QStringLiteral("filterHeader"));
    auto* row = new QHBoxLayout(h);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Icons::label(QStringLiteral("filter_list"), Theme::brand, 18));
    row->addSpacing(8);
    // The stretch of 1 gives the title the spare width and pushes pill, clear button and chevron
    // to the right end.
    row->addWidget(HeadingKit::label(AppTranslations::tr(QStringLiteral("search_filters")), HeadingKit::heading(mobile ? 14 : 16)), 1);
    if (activeFilters > 0) {
        auto* pill = new QLabel(QString::number(activeFilters));
        pill->setObjectName(QStringLiteral("filterCount"));
        pill->setFont(Theme::font(11, 700));
        Theme::setLook(pill, "countPill");
        row->addWidget(pill);
        row->addSpacing(8);
        // The clear button depends on two things, active filters and a callback; with a count but
        // no callback, the pill stands alone.
        if (onClear) {
            auto* clear = new QPushButton(AppTranslations::tr(QStringLiteral("clear_all")));
            clear->setObjectName(QStringLiteral("clearAll"));
            clear->setFlat(true);
            clear->setFont(Theme::font(12, 600));
            clear->setCursor(Qt::PointingHandCursor);
            Theme::setLook(clear, "link");
            Theme::setTone(clear, Theme::Tone::error);
            QObject::connect(clear, &QPushButton::clicked, clear, onClear);
            row->addWidget(clear);
        }
    }
    row->addWidget(Icons::label(chevron, Theme::brand, 22));
    return h;
}

// Uses the same gutter twice, outside the card as distance from the screen edge and inside it as
// padding. The card takes inner as its child, and the returned outer widget owns everything.
QWidget* filterCard(bool mobile, QWidget* inner) {
    auto* outer = new QWidget;
    auto* ov = new QVBoxLayout(outer);
    const Theme::Spacing& s = Theme::tokens().spacing;
    const int side = Theme::gutter(mobile ? Theme::Band::phone : Theme::Band::tablet);
    ov->setContentsMargins(side, mobile ? s.xs : s.m, side, mobile ? s.xs : s.m);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("filterCard"));
    Theme::setLook(card, "filterCard");
    auto* cv = new QVBoxLayout(card);
    cv->setContentsMargins(side, mobile ? s.l : s.xl, side, mobile ? s.l : s.xl);
    cv->setSpacing(0);
    cv->addWidget(inner);
    ov->addWidget(card);
    return outer;
}

}  // namespace

QColor pageBackground(bool mobile) { return mobile ? Theme::paleField : Theme::pageBackground; }

QWidget* listCard(QWidget* content, std::optional<QColor> borderColor, std::function<void()> onTap, bool selected) {
    // Selection overrides the caller's border colour with a green whose alpha is 0x73, 115 of 255
    // or about 45 percent.
    const std::optional<QColor> border = selected ? std::optional<QColor>(QColor::fromRgba(0x730B8E36)) : borderColor;
    QWidget* card = ModulePageUi::listCard(content, border, QMargins(0, 6, 0, 6), std::move(onTap));
    // The properties expose the state on the widget; borderColor is set only if there is a border,
    // so its absence means none was asked for.
    card->setProperty("selected", selected);
    if (border) card->setProperty("borderColor", *border);
    return card;
}

QWidget* searchPanel(const QString& hint, std::function<void(const QString&)> onSearchChanged, QWidget* filterRow) {
    return ModulePageUi::filterPanel(filterRow, std::move(onSearchChanged), hint);
}

QWidget* filterBar(int activeFilters, bool mobile, std::function<void()> onClear, std::function<void()> onTap) {
    return filterCard(mobile, header(activeFilters, mobile, onClear, std::move(onTap), QStringLiteral("expand_more")));
}

// expanded is read once, here: a tap on the header only calls onToggle, and neither the chevron
// nor the body changes by itself.
QWidget* collapsibleFilters(int activeFilters, QWidget* body, bool mobile, bool expanded, std::function<void()> onClear,
                            std::function<void()> onToggle) {
    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(header(activeFilters, mobile, onClear, std::move(onToggle),
                        expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    if (body) {
        v->addSpacing(expanded ? 12 : 0);
        v->addWidget(body);
        // Visibility is set after addWidget on purpose: by then body has a parent, while showing a
        // parentless widget would open it as a window of its own.
        body->setVisible(expanded);
    }
    return filterCard(mobile, inner);
}

QWidget* appBarOverflowMenu(const QList<MenuEntry>& entries) {
    // An empty placeholder spares callers a null check, as they can add the result to a bar in
    // both cases.
    if (entries.isEmpty()) {
        auto* none = new QWidget;
        none->setObjectName(QStringLiteral("emptyOverflowMenu"));
        none->setFixedSize(0, 0);
        return none;
    }
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("overflowMenu"));
    button->setIcon(Icons::icon(QStringLiteral("more_vert"), Theme::onBrand, 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
    // along.
    auto* menu = new QMenu(button);
    Theme::setLook(menu, "overflow");
    for (const MenuEntry& e : entries) {
        QAction* a = menu->addAction(Icons::icon(e.icon, Theme::brand, 18), e.label);
        // The callback is copied into the connection because entries is only borrowed for this
        // call; an entry without one closes the menu and does nothing more.
        QObject::connect(a, &QAction::triggered, button, [tap = e.onTap] { if (tap) tap(); });
    }
    button->setMenu(menu);
    return button;
}

}  // namespace PosMobileListUi
