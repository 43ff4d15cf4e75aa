/*
 * Keeps a live list of one category's products for its panel. The constructor starts a listener
 * with the paging's current limit, and each snapshot rebuilds shown_ and emits changed().
 * Scrolling and layout are reported to the paging, and when it answers true the query runs again
 * with its limit.
 */
#include "selling/category_products_feed.h"

#include "catalogue/categorie.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPanel, "dorvik.selling.panel")
}

CategoryProductsFeed::CategoryProductsFeed(QString categoryId, QObject* parent)
    : QObject(parent), categoryId_(std::move(categoryId)) {
    listen();
}

CategoryProductsFeed::~CategoryProductsFeed() { registration_.remove(); }

void CategoryProductsFeed::listen() {
    // The earlier listener goes first, so two queries with different limits never feed the same
    // list.
    registration_.remove();
    Categorie category;
    category.id = categoryId_;
    registration_ = category.getProduits().limit(paging_.limit()).addSnapshotListener(
        [this](const docdb::QuerySnapshot& snap) {
            QList<Produit> produits;
            produits.reserve(snap.size());
            for (const docdb::DocumentSnapshot& doc : snap.docs()) produits << Produit::fromJson(doc.id(), doc.data());
            // The paging gets the count before sold-out products are dropped: 48 documents with 10
            // sold out count as 48 although 38 are shown.
            paging_.resultArrived(int(snap.size()));
            shown_ = CategoryProductsPaging::shown(produits);
            emit changed();
        },
        // A failed query keeps the progress indicator until a result arrives.
        [this](const docdb::Error& e) { qCInfo(lcPanel) << "products of" << categoryId_ << "not read:" << e.what(); });
}

void CategoryProductsFeed::scrolled(double position, double maxExtent) {
    if (paging_.scrolled(position, maxExtent)) listen();
}

void CategoryProductsFeed::rowsLaidOut(bool rowsFillView) {
    if (paging_.rowsLaidOut(rowsFillView)) listen();
}
