#pragma once

#include "catalogue/produit.h"

#include <QList>

// The page limit of a category's products panel. The limit counts documents before sold-out
// products are hidden, so a page can show fewer rows than it fetched: the limit keeps growing
// while the shown rows do not fill the view and the last result was full, and stops once a
// result comes back shorter than the limit. It grows only after the previous full result has
// arrived, so scroll events while a page loads ask for nothing more.
class CategoryProduitsPaging {
public:
    static constexpr int kPage = 48;
    static constexpr double kNearEnd = 240;

    int limit() const { return limit_; }
    bool hasResult() const { return arrived_ >= 0; }
    // Every result of the live query, with its count of documents.
    void resultArrived(int documents) { arrived_ = documents; }
    // Whether the current limit's result has come back holding as many documents as the limit.
    bool lastResultFull() const { return arrived_ >= limit_; }

    // After each layout: true when the limit grew and the query must run again.
    bool rowsLaidOut(bool rowsFillView) { return !rowsFillView && grow(); }
    // On each scroll: true when the limit grew.
    bool scrolled(double position, double maxExtent) { return position >= maxExtent - kNearEnd && grow(); }

    // The products shown: those with stock left or that do not track it, in the query's order.
    static QList<Produit> shown(const QList<Produit>& produits);

private:
    bool grow() {
        if (!lastResultFull()) return false;
        limit_ += kPage;
        return true;
    }

    int limit_ = kPage;
    int arrived_ = -1;
};
