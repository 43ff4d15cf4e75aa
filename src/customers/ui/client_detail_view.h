#pragma once

#include "customers/client_detail_state.h"

#include <QWidget>

#include <functional>

class ClientCommandesModel;
class CommandeTileDelegate;
class QGridLayout;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class Chip;

// The selected customer's detail over its state: the loading, empty and failed states, else the
// header (outside the orders sheet), the four figures, the hint, and the tabs summary (the
// credit banner and the two previews), orders (one tile per order) and insights (the rankings).
class ClientDetailView : public QWidget {
    Q_OBJECT
public:
    // What the view's buttons ask of the page.
    struct Actions {
        std::function<void()> openCompte;
        std::function<void(const Commande&)> print;
        std::function<void(const Commande&)> open;
        std::function<void(const Commande&)> settle;
        std::function<void()> partialPayment;
        std::function<void()> payAll;
    };
    ClientDetailView(ClientDetailState& state, Actions actions, bool inSheet, QWidget* parent = nullptr);

    ClientDetailState& state() { return state_; }
    QListView* ordersList() const { return list_; }
    CommandeTileDelegate* tiles() const { return tiles_; }
    QList<Chip*> tabButtons() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void showTab();
    void placeCells();
    QWidget* message(const QString& icon, const QString& title, const QString& text);
    QWidget* header();
    QWidget* statCell(const QString& caption, const QString& value, const QColor& color);
    QWidget* creditBanner();
    QWidget* ranking(const QString& title, const std::vector<ClientOrders::Ranked>& entries, bool money, int count,
                     bool preview);
    QWidget* summaryPage();
    QWidget* ordersPage();
    QWidget* insightsPage();
    QString valueText(qint64 value, bool money) const;

    ClientDetailState& state_;
    Actions actions_;
    bool inSheet_;
    QVBoxLayout* root_;
    QWidget* content_ = nullptr;
    QGridLayout* cells_ = nullptr;
    QList<QWidget*> cellWidgets_;
    int columns_ = 0;  // the figures placed, per row
    QList<Chip*> tabs_;
    QStackedWidget* pages_ = nullptr;
    ClientCommandesModel* model_;
    QListView* list_ = nullptr;
    CommandeTileDelegate* tiles_ = nullptr;
};
