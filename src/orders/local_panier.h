#pragma once

#include "orders/panier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// The selling screen's cart, kept in the local key-value store under "panier_" + the signed-in
// user's id: a list of line maps. The update functions patch one aspect of the matching lines,
// write the whole list back and complete at once. Without a signed-in user they do nothing.
namespace LocalPanier {

// The signed-in user's id; by default the "id" of the stored session user ("user" key).
using UserIdProvider = std::function<QString()>;
void setUserIdProvider(UserIdProvider provider);  // nullptr restores the default
QString currentUserId();

// The stored lines as cart lines (empty when nothing is stored). Throws Panier::TypeError for
// a stored line without a product map or an integer quantity.
QCoro::Task<QList<Panier>> recupererPanier();
QCoro::Task<QList<Panier>> recupererPanier(QString userId);

// Every line with that "id" gets that course.
QCoro::Task<void> updatePanierCourse(int course, QString lineId);
// Every line of that product (same product "id"), whatever its sale unit, gets the note.
QCoro::Task<void> updatePanierNote(QString note, docdb::Map produit);
// Every line of that product gets the new unit price; the first change keeps the catalogue
// price in "prix_original".
QCoro::Task<void> updatePanierItem(qint64 prix, QString productId);

}  // namespace LocalPanier
