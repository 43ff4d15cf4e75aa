#pragma once

#include "customers/customer_directory.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// A figure of the customer list's strip: its translated title, the text shown, its icon's name
// and its colour (0xAARRGGBB).
struct StatCardItem {
    QString titre;
    QString value;
    QString icon;
    quint32 color = 0;
    friend bool operator==(const StatCardItem&, const StatCardItem&) = default;
};

// The four figures over a shop's customers: how many, the credit its sales still carry, the
// account balances and the vouchers they hold.
namespace ClientStatistiques {

struct Figures {
    qint64 count = 0;
    qint64 remainingCredit = 0;
    qint64 soldes = 0;
    qint64 bons = 0;
};

// Reads the customers of the search (every document, and the count aggregate while online) and
// the shop's unpaid orders, which the search does not narrow. Throws when the customers cannot
// be read; a failure among the orders keeps the credit summed until then.
QCoro::Task<Figures> load(CustomerDirectory directory, Boutique shop, std::optional<QString> search);
// The count shown: the aggregate's, else the documents read; an aggregate of 0 against documents
// read is not believed.
qint64 countOf(std::optional<qint64> aggregate, qint64 documentsRead);
// The strip's cards in order; the account balances only when the shop's accounts are on.
std::vector<StatCardItem> cards(const Figures& figures, const Boutique& shop);

}  // namespace ClientStatistiques
