#pragma once

#include "session/boutique.h"
#include "stock_control/stock_control_sources.h"
#include "stock_control/transfert_live_list.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

// One shop's transfers page without widgets: the live counts by status, the four tabs' live
// lists (all, pending, confirmed, rejected; a cancelled transfer is under "all" only), the search
// by shop name and the selected tab. Without the user's enterprise it builds no query.
class TransfertPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kTabs = 4;
    struct Tab {
        QString wide, narrow;
        QString status;  // "tous": every status
        QString icon;
        QString empty;   // the empty state's message
        bool offersNew;  // the empty state's new-transfer button
    };
    static const std::array<Tab, kTabs>& tabs();

    TransfertPageState(StockControlSources sources, Boutique shop, QObject* parent = nullptr);
    ~TransfertPageState() override;

    const Boutique& shop() const { return shop_; }
    const StockControlSources& sources() const { return sources_; }
    bool hasEnterprise() const { return !entrepriseId_.isEmpty(); }
    // Requesting a transfer moves stock later: a stock right.
    bool canCreate() const;

    TransfertListModel* list(int tab) const;
    const TransfertLiveList* liveList(int tab) const;

    // The counter cards, from the unfiltered list untouched by the search.
    struct Counts {
        bool loaded = false;
        int pending = 0, confirmed = 0, rejected = 0;
    };
    Counts counts() const;

    int currentTab() const { return tab_; }
    void selectTab(int tab);
    const QString& search() const { return search_; }
    void setSearch(const QString& text);

signals:
    void countsChanged();
    void tabChanged(int tab);
    // A tab's list answered, failed or was narrowed.
    void listChanged(int tab);

private:
    StockControlSources sources_;
    Boutique shop_;
    QString entrepriseId_;
    std::array<std::unique_ptr<TransfertLiveList>, kTabs> live_;
    std::array<TransfertListModel*, kTabs> models_{};
    int tab_ = 0;
    QString search_;
};
