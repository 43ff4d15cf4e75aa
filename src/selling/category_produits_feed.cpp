#include "selling/category_produits_feed.h"

#include "catalogue/categorie.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPanel, "dorvik.selling.panel")
}

CategoryProduitsFeed::CategoryProduitsFeed(QString categoryId, QObject* parent)
    : QObject(parent), categoryId_(std::move(categoryId)) {
    listen();
}

CategoryProduitsFeed::~CategoryProduitsFeed() { registration_.remove(); }

void CategoryProduitsFeed::listen() {
    registration_.remove();
    Categorie category;
    category.id = categoryId_;
    registration_ = category.getProduits().limit(paging_.limit()).addSnapshotListener(
        [this](const docdb::QuerySnapshot& snap) {
            QList<Produit> produits;
            produits.reserve(snap.size());
            for (const docdb::DocumentSnapshot& doc : snap.docs()) produits << Produit::fromJson(doc.id(), doc.data());
            paging_.resultArrived(int(snap.size()));
            shown_ = CategoryProduitsPaging::shown(produits);
            emit changed();
        },
        // A failed query keeps the progress indicator until a result arrives.
        [this](const docdb::Error& e) { qCInfo(lcPanel) << "products of" << categoryId_ << "not read:" << e.what(); });
}

void CategoryProduitsFeed::scrolled(double position, double maxExtent) {
    if (paging_.scrolled(position, maxExtent)) listen();
}

void CategoryProduitsFeed::rowsLaidOut(bool rowsFillView) {
    if (paging_.rowsLaidOut(rowsFillView)) listen();
}
