#pragma once

#include "orders/commande.h"

#include <QString>
#include <QStringList>

#include <vector>

// The side-by-side comparison of an edited order with the version it replaced: sections of rows
// with their changed flags. Lines match by product id, the last line of a product standing for
// it; payment methods compare as sets; line prices and payment amounts are not compared.
namespace CommandeDiff {

struct ValueRow {
    QString labelKey;
    QString original;
    QString current;
    bool changed = false;
};

struct ItemRow {
    enum class Kind { removedLine, addedLine, changedQuantity, noArticleDifferences, removedMethods, newMethods,
                      noPaymentDifferences };
    Kind kind;
    QString name;             // the product's, for a line row
    QString originalQuantity;  // removed and changed lines
    QString currentQuantity;   // added and changed lines
    QStringList methods;       // the method rows
};

struct Section {
    QString titleKey;
    QString icon;
    std::vector<ValueRow> values;
    std::vector<ItemRow> items;
};

// "general_information", "amounts", "articles" and "payments", in that order; amounts in devise.
std::vector<Section> compare(const Commande& original, const Commande& current, const QString& devise);
std::vector<ItemRow> articles(const Commande& original, const Commande& current);
std::vector<ItemRow> payments(const Commande& original, const Commande& current);

}  // namespace CommandeDiff
