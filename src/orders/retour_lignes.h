#pragma once

#include "docdb/value.h"

#include <QString>

// An order's lines as defective returns read and write them: a product's sold and returned
// quantities over its lines, and the lines a return leaves. The return's writer, its service
// and the order screen's local copy all count the same way.
namespace RetourLignes {

// A line's quantity: a whole number as it is, a text parsed as one, anything else 0 (a
// fractional quantity is not returnable).
qint64 quantite(const docdb::Value& v);
// The text of the line's "produit"."id"; "" when the line or its product is no map.
QString produitId(const docdb::Value& ligne);

struct Quantites {
    qint64 vendue = 0;
    qint64 retournee = 0;
};
// Summed over the product's lines that sold at least 1.
Quantites compter(const docdb::Array& lignes, const QString& produitId);

// Each of the product's lines, in order, takes what is left of the quantity up to what it
// sold less what it already has returned; anything beyond goes onto its last line, so the sum
// of "quantite_retournee" over them grows by exactly the quantity. Other elements unchanged.
docdb::Array apresRetour(const docdb::Array& lignes, const QString& produitId, qint64 quantite);

// The product's first line that sold at least 1; an empty map without one.
docdb::Map premiereLigne(const docdb::Array& lignes, const QString& produitId);

}  // namespace RetourLignes
