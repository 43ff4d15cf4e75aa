#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "selling/category_produits_paging.h"

#include <QList>
#include <QObject>
#include <QString>

// The live products of one category for its panel: the query of the category's products at
// the paging's limit, the sold-out ones hidden. A grown limit restarts the query; every
// result replaces the shown list and says so.
class CategoryProduitsFeed : public QObject {
    Q_OBJECT
public:
    explicit CategoryProduitsFeed(QString categoryId, QObject* parent = nullptr);
    ~CategoryProduitsFeed() override;

    const QString& categoryId() const { return categoryId_; }
    const QList<Produit>& shown() const { return shown_; }
    bool hasResult() const { return paging_.hasResult(); }
    int limit() const { return paging_.limit(); }

    // The view's scroll position and its largest offset.
    void scrolled(double position, double maxExtent);
    // After the view laid out the shown rows: whether they fill it.
    void rowsLaidOut(bool rowsFillView);

signals:
    void changed();

private:
    void listen();

    QString categoryId_;
    CategoryProduitsPaging paging_;
    docdb::ListenerRegistration registration_;
    QList<Produit> shown_;
};
