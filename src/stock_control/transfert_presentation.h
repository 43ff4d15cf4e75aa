#pragma once

#include "stock/transfert_boutique.h"

#include <QString>

#include <optional>

// How one shop transfer reads to one of its two shops, on its card and in its detail sheet: its
// status with a colour family and an icon, which side the shop is on, and the counts. The widgets
// map a family to the theme's colour.
namespace TransfertPresentation {

enum class Famille { orange, vert, rouge, gris, bleu };

struct Statut {
    QString libelle;  // fixed French texts; an unknown status shows as stored
    Famille famille = Famille::bleu;
    QString icone;
    bool operator==(const Statut&) const = default;
};
Statut statut(const QString& status);

// The shop is the source when it is the transfer's "boutiqueSrc".
bool estSource(const TransfertBoutique& t, const QString& boutiqueId);

// What the shop may do on it: the source cancels, the destination rejects or confirms, and only
// while pending.
enum class Actions { aucune, annuler, rejeterOuConfirmer };
Actions actions(const TransfertBoutique& t, const QString& boutiqueId);

// "dd/MM/yyyy HH:mm" of the stored "date".
QString date(const TransfertBoutique& t);
// The card's "1 produit", "2 produits", "0 produit".
QString produits(const TransfertBoutique& t);
// The detail sheet's count: the number and the translated "product" (0 or 1) or "products".
QString nombreProduits(const TransfertBoutique& t);
// The card's "Vers: <destination>" from the source, "De: <source>" from the destination.
QString titre(const TransfertBoutique& t, const QString& boutiqueId);
QString sens(const TransfertBoutique& t, const QString& boutiqueId);
QString nomSource(const TransfertBoutique& t);
QString nomDestination(const TransfertBoutique& t);
// The note when there is one worth showing.
bool aNote(const TransfertBoutique& t);
// A pending transfer seen from its source waits on its destination alone: which shop must act,
// and how to act as it; none when the shop may act itself or nothing is awaited.
std::optional<QString> attente(const TransfertBoutique& t, const QString& boutiqueId);

// One line as the detail sheet lists it: the copy the source made at creation, its category's
// name ("Sans catégorie" without one), the quantity (a numeric text read as its number) and the
// stock the copy holds, not the current one.
struct Ligne {
    QString produitId;
    QString nom;
    QString categorie;
    qint64 quantite = 0;
    qint64 stock = 0;
    bool operator==(const Ligne&) const = default;
};
std::vector<Ligne> lignes(const TransfertBoutique& t);

}  // namespace TransfertPresentation
