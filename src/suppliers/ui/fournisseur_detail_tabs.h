#pragma once

#include "suppliers/fournisseur_detail_state.h"

#include <QWidget>

#include <functional>

class FournisseurDetailDelegate;
class QLabel;
class QListView;
class QStackedWidget;
class QTabBar;

// The five tabs of the supplier detail screen over its state: the summary the page gives, the
// deliveries with the received orders, the payments, the receipts and the trail. Each list is
// painted from the state's model and shows its progress, its empty text or its failure in place.
class FournisseurDetailTabs : public QWidget {
    Q_OBJECT
public:
    // What a tap on a row asks of the page.
    struct Actions {
        std::function<void(const FournisseurDetailDocuments::DocumentLivraison&)> pay;
        std::function<void(const LivraisonFournisseur&)> addReceipt;
        std::function<void(const LivraisonFournisseur&)> deleteLivraison;
        std::function<void(const docdb::Map&)> deletePaiement;
        std::function<void(const QString& nom, const QString& url)> viewRecu;
        std::function<void(const FournisseurDetailDocuments::RecuItem&)> deleteRecu;
    };

    FournisseurDetailTabs(FournisseurDetailState& state, bool desktop, QWidget* summary, Actions actions, QWidget* parent = nullptr);

    static constexpr int kTabs = 5;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar* tabBar() const { return bar_; }
    QListView* list(int tab) const;
    // The state's lists as they now stand: progress, rows, empty text or failure.
    void refresh();
    // The receipts' grid follows the window's width.
    void setWindowWidth(int width);
    // A tap at point in the list of tab: what it lands on is run.
    void tap(int tab, const QPoint& point);
    // Where a row of tab draws the first piece of that action, in its list's viewport; empty when
    // the row offers none.
    QRect actionRect(int tab, int row, const QString& action) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListTab {
        QStackedWidget* stack = nullptr;
        QListView* view = nullptr;
        QLabel* message = nullptr;
        FournisseurDetailDelegate* delegate = nullptr;
    };
    QWidget* listTab(int tab, const QString& name, QAbstractItemModel* model, FournisseurDetailDelegate* delegate, QWidget* header = nullptr);
    void show(ListTab& t, const FournisseurDetailState::ListStatus& status, int rows, const char* emptyKey);
    void layoutGrid();

    FournisseurDetailState& state_;
    bool desktop_;
    Actions actions_;
    QTabBar* bar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    ListTab tabs_[kTabs];
    int windowWidth_ = 0;
};
