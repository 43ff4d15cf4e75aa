#pragma once

#include <QString>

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

// The customer list's four figures, live or from a currency archive, drawn the same way.
namespace CustomerStatCards {

struct Figures {
    qint64 count = 0;
    qint64 remainingCredit = 0;
    qint64 soldes = 0;
    qint64 bons = 0;
};

// The strip's cards in order, money in that currency; the account balances only when the
// shop's accounts are on.
std::vector<StatCardItem> cards(const Figures& figures, bool comptesOn, const QString& devise);

}  // namespace CustomerStatCards
