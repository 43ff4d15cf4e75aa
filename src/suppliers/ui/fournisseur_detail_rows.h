#pragma once

#include "docdb/value.h"
#include "suppliers/fournisseur_detail_documents.h"
#include "suppliers/ui/fournisseur_detail_delegate.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>

// The layouts of the supplier detail tabs' rows: a delivery or purchase-order card (collapsed
// or open), a payment (card or table row), a receipt card and a trace card.
namespace FournisseurDetailRows {

// The actions a row's pieces carry.
namespace Actions {
inline const QString toggle = QStringLiteral("toggle");
inline const QString pay = QStringLiteral("pay");
inline const QString addReceipt = QStringLiteral("add_receipt");
inline const QString deleteDocument = QStringLiteral("delete");
inline const QString deletePayment = QStringLiteral("delete_payment");  // index: the entry's place in "paiements"
inline const QString viewReceipt = QStringLiteral("view_receipt");      // index: the active receipt's place
inline const QString deleteReceipt = QStringLiteral("delete_receipt");
}  // namespace Actions

struct Context {
    std::function<QString(qint64)> money;  // a stored amount in the display currency
    QString deviseBoutique;
    bool desktop = false;
    bool peutModifier = false;
};

FournisseurDetailLayout document(const QRect& row, const FournisseurDetailDocuments::DocumentLivraison& d, bool expanded, const Context& c);
// The desktop table's column weights: date, amount, reference, method; then the actions.
inline constexpr int kPaiementColumns[] = {2, 2, 3, 2};
inline constexpr int kActionsColumn = 56;
FournisseurDetailLayout paiement(const QRect& row, const docdb::Map& entry, const QDateTime& now, const Context& c);
FournisseurDetailLayout recu(const QRect& row, const FournisseurDetailDocuments::RecuItem& item, const Context& c);
FournisseurDetailLayout trace(const QRect& row, const docdb::Map& trace, const QDateTime& now);

// The file-type glyph of a name: PDF, word-processing, picture, anything else.
QString fileGlyph(const QString& name);
QString dateText(const QDateTime& at);

}  // namespace FournisseurDetailRows
