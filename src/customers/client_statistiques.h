#pragma once

#include "customers/customer_directory.h"
#include "orders/customer_stat_cards.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// The four figures over a shop's customers: how many, the credit its sales still carry, the
// account balances and the vouchers they hold.
namespace ClientStatistiques {

using Figures = CustomerStatCards::Figures;

// The shop's count and balances come from its customers' index rows when the engine answers
// sums (every customer with a number counted, as stored); otherwise, and for a search, from the
// customers read (the count aggregate while online), each balance by the customer reader's rule.
// The shop's unpaid orders give the credit, which the search does not narrow. Throws when the
// customers cannot be read; a failure among the orders keeps the credit summed until then.
QCoro::Task<Figures> load(CustomerDirectory directory, Boutique shop, std::optional<QString> search);
// The count shown: the aggregate's, else the documents read; an aggregate of 0 against documents
// read is not believed.
qint64 countOf(std::optional<qint64> aggregate, qint64 documentsRead);
// The strip's cards in order; the account balances only when the shop's accounts are on.
std::vector<StatCardItem> cards(const Figures& figures, const Boutique& shop);

}  // namespace ClientStatistiques
