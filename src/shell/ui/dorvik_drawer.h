#pragma once

#include "session/boutique.h"
#include "shell/drawer_menu.h"

#include <QWidget>

#include <functional>
#include <optional>

class QTimer;
struct SessionServices;

// One entry of the drawer: icon and title; a tap, and a long press (or a right click, its
// desktop form) for the entries that have one.
class DrawerRow : public QWidget {
    Q_OBJECT
public:
    DrawerRow(const DrawerEntry& entry, std::function<void(const DrawerEntry&, bool longPress)> activate,
              QWidget* parent = nullptr);
    const DrawerEntry& entry() const { return entry_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    DrawerEntry entry_;
    std::function<void(const DrawerEntry&, bool)> activate_;
    QTimer* hold_;
    bool pressed_ = false;
    bool held_ = false;
};

// The side drawer: a header with the session user's name over the house picture, the shop in
// use with its picker (for an account of several shops, when a picker is given), then the
// drawer menu for the hosting screen's shop.
class DorvikDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 280;
    static constexpr int headerHeight = 160;

    // session: whose user, rights and shops the drawer shows; none: nobody is signed in.
    DorvikDrawer(const SessionServices* session, const std::optional<Boutique>& shop, std::function<void(const DrawerEntry&, bool longPress)> activate,
                 QWidget* parent = nullptr, std::function<void()> pickShop = {});
    // What the shop-in-use row shows for the session (empty: no row), so that a host rebuilds
    // the drawer when another shop is made or chosen.
    static QString shopRowKey(const SessionServices* session);
    QString headerName() const;
    // The shop in use as the picker names it; empty without the picker.
    QString shopInUseName() const;
    QList<DrawerRow*> rows() const;
    DrawerRow* row(const QString& labelKey) const;
};
