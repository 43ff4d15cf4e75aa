#include "docdb/composite_indexes.h"

#include "docdb/local_client.h"

namespace docdb {

namespace {

using Mode = CompositeIndex::Mode;

}  // namespace

const std::vector<CompositeIndex>& applicationIndexes() {
    static const std::vector<CompositeIndex> table = {
        // A shop's products by search term, lowest stock first (the low-stock search).
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending},
          {QStringLiteral("search_terme"), Mode::ArrayContains},
          {QStringLiteral("stock"), Mode::Ascending}}},
        // A shop's products, lowest stock first.
        {QStringLiteral("produits"),
         {{QStringLiteral("categorie.boutique.id"), Mode::Ascending}, {QStringLiteral("stock"), Mode::Ascending}}},
    };
    return table;
}

void declareApplicationIndexes(LocalClient& client) {
    for (const auto& index : applicationIndexes()) client.addCompositeIndex(index);
}

std::shared_ptr<LocalClient> openApplicationDatabase(const QString& file) {
    auto client = LocalClient::open(file);
    declareApplicationIndexes(*client);
    return client;
}

}  // namespace docdb
