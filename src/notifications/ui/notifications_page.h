#pragma once

#include "notifications/notifications_page_state.h"

#include <QWidget>

class ModulePageFrame;
class Navigator;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

// One shop's notifications, newest first; a tap opens the order, the app bar's button marks
// them all read.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    NotificationsPage(BoutiqueNotificationService& service, Navigator& nav, Boutique boutique, QWidget* parent = nullptr);

    NotificationsPageState& state() { return state_; }
    QListView* list() const { return list_; }
    QToolButton* markAllButton() const { return markAll_; }
    // "loading", "empty", "list" or "no_store".
    QString shownState() const;

private:
    void refresh();

    NotificationsPageState state_;
    ModulePageFrame* frame_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* list_ = nullptr;
    QToolButton* markAll_ = nullptr;
};
