#pragma once

#include "orders/panier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace platform {
class KeyValueStore;
}

// The selling screen's cart, kept in the local key-value store, and the one place that writes
// it. Each line is a map under its own key (cleLigne(user, slot)); under
// "panier_" + the user's id a map whose "lignes" lists the slots in the cart's order. A change
// to one line writes that line alone, so that a scan into a long cart costs what the line costs.
// A cart stored whole under "panier_" + id (the list of line maps of earlier versions) is moved
// into this form at its first read.
//
// The update functions patch one aspect of the matching lines and complete at once. Without a
// signed-in user they do nothing. Each is handed the local store the cart lives in.
namespace LocalPanier {

// The signed-in user's id; by default the "id" of the session user stored in store ("user" key).
using UserIdProvider = std::function<QString()>;
void setUserIdProvider(UserIdProvider provider);  // nullptr restores the default
QString currentUserId(const platform::KeyValueStore& store);

// The local store's key of one line of userId's cart ("ligne_panier_" + id + "_" + slot).
QString cleLigne(const QString& userId, qint64 slot);

// The stored elements of userId's cart in order, each as stored (a line map, or whatever an
// earlier version left there); empty when nothing is stored.
docdb::Array lignes(platform::KeyValueStore& store, const QString& userId);
// Stores lines as userId's cart. An element still holding what lignes() gave is not written
// again: only the lines changed, added or removed are, and the order when it changed.
void ecrireLignes(platform::KeyValueStore& store, const QString& userId, const docdb::Array& lines);
// Removes userId's cart, in either form.
void vider(platform::KeyValueStore& store, const QString& userId);

// Cart lines decoded beside the stored values they came from.
struct Lecture {
    docdb::Array stored;
    QList<Panier> lines;
};
// The cart read again after previous: a line still stored as previous read it keeps its
// decoded form (moved out of previous, which is left empty), only the others are decoded.
// Throws Panier::TypeError like recupererPanier, previous then left as it was.
Lecture relire(platform::KeyValueStore& store, const QString& userId, Lecture&& previous);

// The stored lines as cart lines (empty when nothing is stored). Throws Panier::TypeError for
// a stored line without a product map or an integer quantity.
QCoro::Task<QList<Panier>> recupererPanier(platform::KeyValueStore& store);
QCoro::Task<QList<Panier>> recupererPanier(platform::KeyValueStore& store, QString userId);

// Every line with that "id" gets that course.
QCoro::Task<void> updatePanierCourse(platform::KeyValueStore& store, int course, QString lineId);
// Every line of that product (same product "id"), whatever its sale unit, gets the note.
QCoro::Task<void> updatePanierNote(platform::KeyValueStore& store, QString note, docdb::Map produit);
// Every line of that product gets the new unit price; the first change keeps the catalogue
// price in "prix_original".
QCoro::Task<void> updatePanierItem(platform::KeyValueStore& store, qint64 prix, QString productId);

}  // namespace LocalPanier
