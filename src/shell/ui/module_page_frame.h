#pragma once

#include "session/boutique.h"
#include "shell/drawer_menu_config.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>

class DesktopBottomBar;
class DorvikDrawer;
class ElidedLabel;
class Navigator;
class QHBoxLayout;
class QToolButton;
class ShellNavigation;
class ShopSheet;
struct SessionServices;

// What a module screen tells its frame.
struct ModulePageSetup {
    QString title;
    std::optional<Boutique> shop;    // the shop the screen works on
    bool withDrawer = false;         // offers the side drawer (opened from the bottom bar)
    std::optional<int> tabIndex;     // the bottom-bar tab the screen belongs to; none: the dashboard
    bool bottomBar = true;           // screens outside the bar's sections show none
    // The screen's own rule for the bottom bar by window size; none: the bar's own.
    std::function<bool(const QSize& window)> bottomBarFor;
};

// The frame of every main screen: app bar (drawer button with the with-drawer flag, else the
// way back; title; connectivity icon), content, and the desktop bottom bar with the screen's
// tab. The drawer opens over the whole frame.
class ModulePageFrame : public QWidget {
    Q_OBJECT
public:
    ModulePageFrame(Navigator& nav, ModulePageSetup setup, QWidget* content, QWidget* parent = nullptr);
    ~ModulePageFrame() override;

    const ModulePageSetup& setup() const { return setup_; }
    // An action button of the app bar, before the connectivity icon.
    QToolButton* addBarAction(const QString& icon, const QString& name, const QString& tooltip, std::function<void()> onTap);
    // A view of the app bar's own (a pill, a badge), before the connectivity icon.
    void addBarWidget(QWidget* widget);
    void setTitle(const QString& title);
    // A screen whose title is smaller than the bar's own: "appBarTitleSmall" (16) or
    // "appBarTitleMedium" (20); "appBarTitle" gives the bar's size back.
    void setTitleLook(const char* look);
    // A view in the title's place, centred (a logo); the title text is hidden.
    void setTitleWidget(QWidget* widget);
    // The drawer kept open at the left of the content, in place of the drawer button.
    void setSidebar(bool permanent);
    QWidget* sidebar() const { return sidebar_; }
    // The shop the drawer's entries are for.
    void setShop(const std::optional<Boutique>& shop);
    // Asked first when the way back is pressed; true: the screen handled it (it closed an inner view).
    void setBackOverride(std::function<bool()> handler) { backOverride_ = std::move(handler); }
    void openDrawer();
    void closeDrawer();
    bool drawerOpen() const;
    DorvikDrawer* drawer() const;
    DesktopBottomBar* bottomBar() const { return bar_; }
    QToolButton* drawerButton() const { return drawerButton_; }
    ShellNavigation& navigation() { return *navigation_; }
    ShopSheet& shopSheet() { return *sheet_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void fit();
    // The drawer and the bar follow a change of the kind of shop the session works in, and the
    // drawer a change of its rows (a module switched on while the session lasts).
    void followMenuMode();

    Navigator& nav_;
    const SessionServices* session_;  // the navigator's; none: nobody is signed in
    ModulePageSetup setup_;
    std::unique_ptr<ShopSheet> sheet_;
    ShellNavigation* navigation_;
    QToolButton* drawerButton_ = nullptr;
    DesktopBottomBar* bar_;
    QPointer<QWidget> overlay_;
    ElidedLabel* title_ = nullptr;
    QHBoxLayout* barLayout_ = nullptr;
    QHBoxLayout* bodyLayout_ = nullptr;
    QPointer<QWidget> sidebar_;
    std::function<bool()> backOverride_;
    DrawerMenuConfig::MenuMode menuMode_;
    QStringList drawerRows_;
    QString shopRow_;  // DorvikDrawer::shopRowKey when the drawer was built
    int shopsWatch_ = 0;
    bool menuCheckPending_ = false;
};
