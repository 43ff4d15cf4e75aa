#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "selling/selling_types.h"

#include <QWidget>

#include <functional>

class CategoryProduitsFeed;
class QLabel;
class QListView;
class QStackedLayout;
class SellingController;

// The products of one category in the catalogue: a grid of cards, a table or a phone list,
// painted by delegates over the live feed, paged by 48 as the view scrolls. A tap on a
// product runs the chosen action; cart quantities and prices follow the controller.
class CategoryProduitsPanel : public QWidget {
    Q_OBJECT
public:
    CategoryProduitsPanel(const Categorie& category, ProduitViewMode mode, bool mobile, SellingController& controller,
                          std::function<void(const Produit&)> onTap, QWidget* parent = nullptr);
    ~CategoryProduitsPanel() override;

    enum class Shown { Loading, Empty, Grid, Table, List };
    Shown shown() const;
    CategoryProduitsFeed& feed() { return *feed_; }
    QListView* view() const { return view_; }
    // The product at a row of the view.
    const Produit& produitAt(int row) const;
    int rowCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void askRowsThatFillView();
    void onFeedChanged();

    ProduitViewMode mode_;
    bool mobile_;
    SellingController& controller_;
    std::function<void(const Produit&)> onTap_;
    CategoryProduitsFeed* feed_;
    class Model;
    class Delegate;
    Model* model_;
    Delegate* delegate_;
    QStackedLayout* stack_;
    QWidget* spinnerPage_;
    QLabel* emptyPage_;
    QWidget* viewPage_;
    QListView* view_;
};
