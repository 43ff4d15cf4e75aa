/*
 * Builds the shell around a module's content: an app bar above, the content in the middle, a
 * bottom bar below, and a drawer that is either a temporary overlay or a permanent sidebar. Drawer
 * taps and tab changes go to one ShellNavigation, which also gets the means to close the drawer.
 * The frame keeps the menu mode, drawer rows and shop row it last built from. When the session's
 * shops change, it compares them with fresh values and rebuilds what differs. Resizing and showing
 * both end in fit(), which lays out the bar and overlay again.
 */
#include "shell/ui/module_page_frame.h"

#include "foundation/navigator.h"
#include "session/session_user.h"
#include "shell/shell_session.h"
#include "shell/shell_session_host.h"
#include "shell/shell_icons.h"
#include "shell/selling_entry.h"
#include "shell/shell_navigation.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/dorvik_drawer.h"
#include "ui/module_page_ui.h"
#include "shell/ui/shop_sheet.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The drawer over the frame: a dark scrim and the drawer at the left edge. A tap on the scrim
// or Escape closes it.
class DrawerOverlay : public QWidget {
public:
    // It lies on the page that holds the frame, beside the page's floating buttons, so that it
    // can cover them (a child of the frame stays under every sibling the page raises).
    DrawerOverlay(ModulePageFrame* frame, DorvikDrawer* drawer)
        : QWidget(frame->parentWidget() ? frame->parentWidget() : frame), frame_(frame), drawer_(drawer) {
        setObjectName(QStringLiteral("drawerOverlay"));
        // Marks the overlay as one that covers floating buttons; being their sibling is not enough
        // if the page raises them later.
        setProperty(ModulePageUi::coversFloatingProperty, true);
        drawer->setParent(this);
        setFocusPolicy(Qt::StrongFocus);
        place();
    }
    void place() {
        const QWidget* host = parentWidget();
        // The frame's geometry is in its parent's coordinates, so it fits an overlay on that
        // parent. A frame without a parent hosts the overlay itself and needs its own rect, which
        // starts at 0,0.
        setGeometry(host == frame_ ? frame_->rect() : frame_->geometry());
        drawer_->setGeometry(0, 0, DorvikDrawer::drawerWidth, height());
        raise();
    }
    DorvikDrawer* drawer() const { return drawer_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // An alpha of 138 out of 255 darkens the page by about 54 percent and leaves it
        // recognisable.
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press the drawer's widgets don't accept travels up to the overlay, so the position
        // must be tested or a press on a blank part of the drawer would close it.
        if (!drawer_->geometry().contains(e->position().toPoint())) frame_->closeDrawer();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) frame_->closeDrawer();
        else QWidget::keyPressEvent(e);
    }

private:
    ModulePageFrame* frame_;
    DorvikDrawer* drawer_;
};

QToolButton* barButton(const QString& icon, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(icon, Qt::white, 26));
    b->setIconSize(QSize(26, 26));
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    // Without focus, a click on the bar leaves the keyboard where it was, for instance in a field
    // of the content.
    b->setFocusPolicy(Qt::NoFocus);
    Theme::setLook(b, "barIcon");
    return b;
}
}  // namespace

ModulePageFrame::ModulePageFrame(Navigator& nav, ModulePageSetup setup, QWidget* content, QWidget* parent)
    : QWidget(parent), nav_(nav), session_(shellSessionOf(nav)), setup_(std::move(setup)), sheet_(std::make_unique<ShopSheet>(this)) {
    setObjectName(QStringLiteral("modulePage"));
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(this, "page");
    navigation_ = new ShellNavigation(nav_, session_, *sheet_, sellingEntryOf(nav_), [this] { closeDrawer(); }, this);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(64);
    Theme::setLook(bar, "appBar");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 0, 6, 0);
    barLayout->setSpacing(6);
    if (setup_.withDrawer) {
        drawerButton_ = barButton(ShellIcons::menu, QStringLiteral("drawerButton"), bar);
        connect(drawerButton_, &QToolButton::clicked, this, &ModulePageFrame::openDrawer);
        barLayout->addWidget(drawerButton_);
    } else {
        auto* back = barButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"), bar);
        PageBack::mark(back);
        connect(back, &QToolButton::clicked, this, [this] {
            // The screen's handler runs first and may close an inner view. The navigator goes back
            // if there is no handler or it returns false.
            if (!backOverride_ || !backOverride_()) nav_.back();
        });
        barLayout->addWidget(back);
    }
    // A title longer than a phone's bar is cut rather than widening the page past its window.
    auto* title = title_ = new ElidedLabel(setup_.title, bar);
    barLayout_ = barLayout;
    title->setObjectName(QStringLiteral("appBarTitle"));
    Theme::setLook(title, "appBarTitle");
    barLayout->addWidget(title, 1);
    barLayout->addWidget(new OfflineWifiAppBarButton(bar));

    bar_ = new DesktopBottomBar(
        session_, setup_.tabIndex, [this](int index, std::function<void()> cancelled) { navigation_->openTab(index, cancelled); },
        this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The row is horizontal so that setSidebar can insert the drawer at index 0, left of the
    // content.
    bodyLayout_ = new QHBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    bodyLayout_->addWidget(content, 1);
    layout->addLayout(bodyLayout_, 1);
    layout->addWidget(bar_);
    // The bar is built even when the screen shows none, so bottomBar() and followMenuMode can use
    // it without a null check.
    if (!setup_.bottomBar) bar_->hide();

    // The starting values that followMenuMode compares with; they must describe what was just
    // built, or the first change could be missed.
    menuMode_ = DrawerMenuConfig::menuMode(session_);
    drawerRows_ = DrawerMenuBuilder::shownRows(session_, setup_.shop);
    shopRow_ = DorvikDrawer::shopRowKey(session_);
    // Checked after the write that announced it: the write may come from a tap in this very drawer.
    shopsWatch_ = ShellSession::onShopsChanged(session_, [this] {
        if (menuCheckPending_) return;
        // Several announcements before the event loop turns lead to a single check. The timer is
        // tied to the frame, so it does nothing once the frame is gone.
        menuCheckPending_ = true;
        QTimer::singleShot(0, this, [this] {
            menuCheckPending_ = false;
            followMenuMode();
        });
    });
}

// The open drawer lies on the page, not on the frame: it goes with the frame.
ModulePageFrame::~ModulePageFrame() {
    // The observer's callback captures this frame and must not outlive it.
    LocalSession::removeSessionShopsObserver(shopsWatch_);
    delete overlay_.data();
}

// Returns early when mode, rows and shop row are all unchanged, so an unrelated write to the shops
// neither rebuilds nor closes an open drawer. The tabs depend on the mode alone here; a change of
// rows rebuilds just the drawer.
void ModulePageFrame::followMenuMode() {
    const DrawerMenuConfig::MenuMode mode = DrawerMenuConfig::menuMode(session_);
    const QStringList rows = DrawerMenuBuilder::shownRows(session_, setup_.shop);
    const QString shopRow = DorvikDrawer::shopRowKey(session_);
    if (mode == menuMode_ && rows == drawerRows_ && shopRow == shopRow_) return;
    drawerRows_ = rows;
    shopRow_ = shopRow;
    if (mode != menuMode_) bar_->rebuildTabs();
    menuMode_ = mode;
    if (sidebar_) {
        // setSidebar ignores a request for the state it is already in, so a rebuild has to switch
        // it off and on again.
        setSidebar(false);
        setSidebar(true);
    }
    if (overlay_) {
        closeDrawer();
        openDrawer();
    }
    fit();
}

QToolButton* ModulePageFrame::addBarAction(const QString& icon, const QString& name, const QString& tooltip,
                                           std::function<void()> onTap) {
    QWidget* bar = title_->parentWidget();
    auto* b = barButton(icon, name, bar);
    b->setToolTip(tooltip);
    connect(b, &QToolButton::clicked, this, [cb = std::move(onTap)] { cb(); });
    // Before the connectivity icon, which stays last.
    barLayout_->insertWidget(barLayout_->count() - 1, b);
    return b;
}

void ModulePageFrame::addBarWidget(QWidget* widget) {
    widget->setParent(title_->parentWidget());
    barLayout_->insertWidget(barLayout_->count() - 1, widget, 0, Qt::AlignVCenter);
}

void ModulePageFrame::setTitle(const QString& title) { title_->setFullText(title); }

void ModulePageFrame::setTitleLook(const char* look) { Theme::setLook(title_, look); }

void ModulePageFrame::setTitleWidget(QWidget* widget) {
    // The title is hidden, not deleted: setTitle still writes to it, and the bar is reached
    // through its parent.
    title_->hide();
    widget->setParent(title_->parentWidget());
    barLayout_->insertWidget(barLayout_->indexOf(title_), widget, 1, Qt::AlignCenter);
}

void ModulePageFrame::setSidebar(bool permanent) {
    if (permanent == (sidebar_ != nullptr)) return;
    if (drawerButton_) drawerButton_->setVisible(!permanent);
    if (!permanent) {
        // Deleting the drawer also clears the QPointer, which is how the next call knows there is
        // no sidebar.
        delete sidebar_.data();
        return;
    }
    // The overlay would otherwise lie over the sidebar and show the same entries twice.
    closeDrawer();
    auto* drawer = new DorvikDrawer(
        session_, setup_.shop, [this](const DrawerEntry& e, bool longPress) { navigation_->activate(e, longPress); }, nullptr,
        [this] { navigation_->chooseShopInUse(); });
    drawer->setFixedWidth(DorvikDrawer::drawerWidth);
    sidebar_ = drawer;
    bodyLayout_->insertWidget(0, drawer);
}

void ModulePageFrame::setShop(const std::optional<Boutique>& shop) {
    setup_.shop = shop;
    // The stored rows move with the shop, so the next check in followMenuMode doesn't take this
    // change for a new one.
    drawerRows_ = DrawerMenuBuilder::shownRows(session_, setup_.shop);
    if (!sidebar_) return;
    // Rebuilt for the shop's entries.
    setSidebar(false);
    setSidebar(true);
}

void ModulePageFrame::openDrawer() {
    if (overlay_) return;
    // Built afresh at each opening, so it shows the rights and switches of the moment.
    auto* drawer = new DorvikDrawer(
        session_, setup_.shop, [this](const DrawerEntry& e, bool longPress) { navigation_->activate(e, longPress); }, nullptr,
        [this] { navigation_->chooseShopInUse(); });
    auto* overlay = new DrawerOverlay(this, drawer);
    overlay_ = overlay;
    overlay->show();
    overlay->raise();
    overlay->setFocus();
}

// Often called from a handler of the overlay itself, so it is hidden now and deleted once control
// is back in the event loop. Clearing the pointer at once lets openDrawer build a new drawer in
// the same turn.
void ModulePageFrame::closeDrawer() {
    if (!overlay_) return;
    overlay_->hide();
    overlay_->deleteLater();
    overlay_ = nullptr;
}

bool ModulePageFrame::drawerOpen() const { return overlay_ != nullptr; }

DorvikDrawer* ModulePageFrame::drawer() const {
    return overlay_ ? static_cast<DrawerOverlay*>(overlay_.data())->drawer() : nullptr;
}

void ModulePageFrame::fit() {
    QWidget* w = window();
    const QSize window = w ? w->size() : size();
    if (setup_.bottomBar) bar_->fitWindow(window);
    // The screen's rule is asked when fitWindow has left the bar visible, so it can take the bar
    // away but not bring it back.
    if (setup_.bottomBar && setup_.bottomBarFor && bar_->isVisibleTo(this)) bar_->setVisible(setup_.bottomBarFor(window));
    if (overlay_) static_cast<DrawerOverlay*>(overlay_.data())->place();
}

void ModulePageFrame::resizeEvent(QResizeEvent*) { fit(); }

void ModulePageFrame::showEvent(QShowEvent*) { fit(); }
