#include "selling/category_produits_feed.h"

#include "catalogue/categorie.h"
#include "catalogue/produit_keys.h"
#include "foundation/record_fields.h"

CategoryProduitsFeed::CategoryProduitsFeed(docdb::Database db, QString categoryId, QObject* parent)
    : QObject(parent), categoryId_(std::move(categoryId)) {
    Categorie category;
    category.id = categoryId_;
    list_ = std::make_unique<QueryListModel>(category.getProduits(db), QueryListModel::Formatter{}, kPage);
    list_->setLocalTest([](const docdb::DocumentSnapshot& doc) { return isShown(doc.data()); });
    // A panel that is not full cannot be scrolled: a category whose first several hundred
    // products are sold out still shows its others.
    list_->setUnboundedBursts(true);
    connect(list_.get(), &QueryListModel::snapshotApplied, this, [this] {
        shown_.clear();
        shown_.reserve(list_->rowCount());
        for (int r = 0; r < list_->rowCount(); ++r) {
            const docdb::DocumentSnapshot& doc = list_->document(r);
            shown_ << Produit::fromJson(doc.id(), doc.data());
        }
        emit changed();
    });
    // A failed query keeps the progress indicator until a result arrives.
    connect(list_.get(), &QueryListModel::statusChanged, this, &CategoryProduitsFeed::changed);
}

CategoryProduitsFeed::~CategoryProduitsFeed() = default;

bool CategoryProduitsFeed::isShown(const docdb::Map& produit) {
    return !records::boolOr(produit, ProduitKeys::suivreStock, false) || Produit::parseStock(produit.value(ProduitKeys::stock)) > 0;
}

void CategoryProduitsFeed::scrolled(double position, double maxExtent) {
    if (position >= maxExtent - kNearEnd) list_->fetchMore(QModelIndex());
}

void CategoryProduitsFeed::setRowsThatFillView(int rows) { list_->setWantedRows(rows); }
