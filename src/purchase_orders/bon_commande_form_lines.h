#pragma once

#include "catalogue/produit.h"
#include "docdb/value.h"

#include <QString>

#include <vector>

// The creation form's arithmetic, apart from its state: how an entry's text reads, how many
// base units a packaging holds, and the texts of a line.
namespace BonCommandeFormLines {

// One packaging of a product as the form shows it.
struct Packaging {
    QString nom;
    qint64 size = 1;         // base units in one package
    bool hasBaseUnit = false;
    QString label;           // "Carton (12 × Unité)", or the name alone
};
std::vector<Packaging> packagingsOf(const Produit& produit);
// A packaging with a base unit holds unitesParConditionnement base units (at least 1); one
// without holds one.
qint64 packagingSize(const docdb::Map& conditionnement);

// Entry keys: the product id for its quantity and price, id + "_" + the packaging's name for a
// packaging count.
QString packagingKey(const QString& produitId, const QString& nom);

// A quantity or count text as a whole number: not a whole number, or below 0, reads as 0.
qint64 wholeNumber(const QString& text);
// A price text in major units of the currency ("15", "15,00", "1 500"), in stored units,
// rounded to the nearest unit, halves away from zero; unreadable or below 0 reads as 0.
qint64 priceOfText(const QString& text, const QString& devise);
// The text a price entry holds for a stored amount: its major units ("15,00" in a cents currency).
QString priceText(qint64 stored, const QString& devise);

}  // namespace BonCommandeFormLines
