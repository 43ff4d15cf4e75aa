#pragma once

#include "currency_archive/currency_archive_hub_state.h"

#include <QWidget>

class CurrencyArchiveCardDelegate;
class ModulePageFrame;
class Navigator;
class QListView;
class QStackedLayout;

// The archive hub of one shop: its archives as cards, newest first, each opening the order,
// customer, expense and cash-session screens in their archive mode.
class CurrencyArchivePage : public QWidget {
    Q_OBJECT
public:
    CurrencyArchivePage(const CurrencyChangeArchiveService& archives, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    CurrencyArchiveHubState& state() const { return *state_; }
    QListView* list() const { return list_; }
    CurrencyArchiveCardDelegate* delegate() const { return delegate_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showStatus();

    CurrencyArchiveHubState* state_;
    ModulePageFrame* frame_;
    QStackedLayout* stack_;
    QWidget* missing_;
    QWidget* loading_;
    QWidget* emptyHolder_;
    QWidget* empty_ = nullptr;
    QListView* list_;
    CurrencyArchiveCardDelegate* delegate_;
};
