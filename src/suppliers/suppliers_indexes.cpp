/*
 * Builds the table that describes the indexes of four supplier collections, which the suppliers
 * module passes on in its indexes field. A first list names, per collection, the single field
 * paths; a second list holds the composite indexes, each as a collection followed by its fields
 * and their modes. Both lists have to agree: each path used in a composite is also named for its
 * collection in the first list. Every composite starts with the shop's id, so its entries are
 * grouped by shop before anything else.
 */
#include "suppliers/suppliers_indexes.h"

#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/trace_fournisseur_keys.h"

namespace {
using Mode = docdb::CompositeIndex::Mode;
namespace FK = FournisseurKeys;
namespace BCK = BonCommandeKeys;
namespace LFK = LivraisonFournisseurKeys;
namespace TFK = TraceFournisseurKeys;
}  // namespace

// Field order matters in a composite: the paths matched by value come first and the sorting one
// last, so the status index fixes shop and status, then walks the dates downwards. Orders by
// supplier and status have two entries that differ only in the direction of the date. The table is
// a local static, built on the first call and shared by later ones, so it must not be asked for
// while global key strings are still being set up.
const docdb::IndexTable& suppliersIndexes() {
    static const docdb::IndexTable table{
        {
            {FK::collection, {FK::boutiqueId, FK::nom, FK::searchTerme}},
            {BCK::collection, {BCK::boutiqueId, BCK::date, BCK::dateOnly, BCK::statut, BCK::fournisseurId, BCK::searchTerme, BCK::utilisateurId}},
            {LFK::collection, {LFK::boutiqueId, LFK::fournisseurId, LFK::date}},
            {TFK::collection, {TFK::boutiqueId, TFK::fournisseurId, TFK::date}},
        },
        {
            // The directory by name, and its search.
            {FK::collection, {{FK::boutiqueId, Mode::Ascending}, {FK::nom, Mode::Ascending}}},
            {FK::collection, {{FK::boutiqueId, Mode::Ascending}, {FK::searchTerme, Mode::ArrayContains}, {FK::nom, Mode::Ascending}}},
            // The purchase-order list newest first, by day, status, supplier, search and creator.
            {BCK::collection, {{BCK::boutiqueId, Mode::Ascending}, {BCK::date, Mode::Descending}}},
            {BCK::collection, {{BCK::boutiqueId, Mode::Ascending}, {BCK::dateOnly, Mode::Ascending}, {BCK::date, Mode::Descending}}},
            {BCK::collection, {{BCK::boutiqueId, Mode::Ascending}, {BCK::statut, Mode::Ascending}, {BCK::date, Mode::Descending}}},
            {BCK::collection,
             {{BCK::boutiqueId, Mode::Ascending}, {BCK::fournisseurId, Mode::Ascending}, {BCK::statut, Mode::Ascending}, {BCK::date, Mode::Descending}}},
            {BCK::collection,
             {{BCK::boutiqueId, Mode::Ascending}, {BCK::fournisseurId, Mode::Ascending}, {BCK::statut, Mode::Ascending}, {BCK::date, Mode::Ascending}}},
            {BCK::collection, {{BCK::boutiqueId, Mode::Ascending}, {BCK::searchTerme, Mode::ArrayContains}, {BCK::date, Mode::Descending}}},
            {BCK::collection, {{BCK::boutiqueId, Mode::Ascending}, {BCK::utilisateurId, Mode::Ascending}, {BCK::date, Mode::Descending}}},
            // A supplier's deliveries both ways, and the shop's newest first.
            {LFK::collection, {{LFK::boutiqueId, Mode::Ascending}, {LFK::fournisseurId, Mode::Ascending}, {LFK::date, Mode::Descending}}},
            {LFK::collection, {{LFK::boutiqueId, Mode::Ascending}, {LFK::fournisseurId, Mode::Ascending}, {LFK::date, Mode::Ascending}}},
            {LFK::collection, {{LFK::boutiqueId, Mode::Ascending}, {LFK::date, Mode::Descending}}},
            // A supplier's trail, newest first.
            {TFK::collection, {{TFK::boutiqueId, Mode::Ascending}, {TFK::fournisseurId, Mode::Ascending}, {TFK::date, Mode::Descending}}},
        },
    };
    return table;
}
