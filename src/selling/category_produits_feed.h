#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "foundation/query_list_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The live products of one category for its panel, paged by 48, the sold-out ones hidden by
// the list's local test: while the shown rows do not fill the view the next pages come by
// themselves, so a category whose first page is all sold out still shows its later products.
// Every result replaces the shown list and says so.
class CategoryProduitsFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kPage = 48;
    // How near the end of the view a scroll asks for the next page.
    static constexpr double kNearEnd = 240;

    CategoryProduitsFeed(docdb::Database db, QString categoryId, QObject* parent = nullptr);
    ~CategoryProduitsFeed() override;

    const QString& categoryId() const { return categoryId_; }
    const QList<Produit>& shown() const { return shown_; }
    bool hasResult() const { return list_->isLoaded(); }
    int limit() const { return int(list_->limit()); }
    QueryListModel::Status status() const { return list_->status(); }
    QueryListModel& list() { return *list_; }

    // A product shows when it has stock left or does not track it.
    static bool isShown(const docdb::Map& produit);

    // The view's scroll position and its largest offset.
    void scrolled(double position, double maxExtent);
    // The rows that fill the view; fewer shown reads on.
    void setRowsThatFillView(int rows);

signals:
    void changed();

private:
    QString categoryId_;
    std::unique_ptr<QueryListModel> list_;
    QList<Produit> shown_;
};
