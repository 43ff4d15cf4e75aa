#pragma once

#include "session/boutique.h"

#include <QString>

#include <vector>

// The storefront hub's trust checklist: what makes a shop look serious to buyers. It guides and
// never blocks publishing.
namespace MaVitrineTrust {
enum class Row { products, orders, legal, domain };
struct Item {
    Row row;
    QString labelKey;
    bool done = false;
};
bool ordersDone(const Boutique& shop);
// Terms, privacy and returns with visible text; the legal notice is not asked.
bool legalDone(const Boutique& shop);
bool domainDone(const Boutique& shop);
// The four rows in their order.
std::vector<Item> items(const Boutique& shop, int publishedCount);
}  // namespace MaVitrineTrust
