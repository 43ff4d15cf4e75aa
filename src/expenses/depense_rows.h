#pragma once

#include "expenses/depense.h"
#include "foundation/query_list_model.h"

#include <QColor>
#include <QVariant>

#include <vector>


// How the expenses screen shows one movement, the same for the live list and an archive's:
// the texts and flags its rows and cards draw, and the rules that hide a movement.
namespace DepenseRows {

enum Role {
    AmountRole = Qt::DisplayRole,              // the amount in the shop's currency
    EntreeRole = QueryListModel::FirstAreaRole,  // bool: a cash entry (no type)
    DateRole,                                  // "dd/MM/yyyy HH:mm"
    ReferenceRole,                             // "numero_depense", "" when none
    TypeRole,                                  // the type's name, or "money_in" translated
    DescriptionRole,                           // as stored, "" when none
    CashierRole,                               // the cashier's "nom", "" when none
    ReceiptRole,                               // bool: a receipt is attached
    ActionsRole,                               // bool: edit and cancel are offered
};

// A cash entry is green, an expense red.
QColor kindColor(bool entree);

// What a row shows of a movement; actions: the edit and cancel the person may use here.
QVariant data(const Depense& d, int role, const QString& currency, bool actions);

// One line of the detail sheet: its fixed label and the value.
struct DetailRow {
    QString label;
    QString value;
};
// The detail sheet's rows in their order: type ("Entrée d'argent" for a cash entry), source,
// the linked categories and products when there are, description ("Aucune description" when
// empty), date and user; the texts are the sheet's own, in French.
std::vector<DetailRow> detailRows(const Depense& d);

// With both a category and a product chosen, the query asks for the category alone: the device
// keeps a movement only when it holds both (a missing list holds nothing).
bool holdsCategoryAndProduct(const Depense& d, const DepenseFilters& filters);
// The list's test of a delivered document: readable, as the query could not narrow it, neither
// cancelled nor archived by a currency change.
bool shownOnList(const docdb::DocumentSnapshot& doc, const DepenseFilters& filters);

}  // namespace DepenseRows
