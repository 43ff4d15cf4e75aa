#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/produit.h"
#include "docdb/database.h"
#include "docdb/value.h"
#include "ledger/ledger_batch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The answer of the duplicate sheet; dismissing it gives none, taken as cancel.
enum class ProduitDuplicateAction { cancel, saveSeparately, merge };

struct ProduitMergePreviewLine {
    QString labelKey;
    QString before;
    QString after;
    bool operator==(const ProduitMergePreviewLine&) const = default;
};

// Merging a new entry into the product of the same name: what it adds, never what it would
// lower or overwrite. Its stock is added as an increment where the write lands, so sales that
// other tills made since the product was read are kept.
namespace ProduitMerge {

// The value's text parsed as a whole number; none when it is not one (an absent value too).
std::optional<qint64> mergeIntField(const docdb::Value& value);

// The fields to write into existing; "stock" holds the amount to add, not a new stock.
docdb::Map buildMergePatch(const Produit& existing, const QStringList& extraBarcodes, const docdb::Map& incoming);

std::vector<ProduitMergePreviewLine> buildMergePreviewLines(const QString& devise, const Produit& existing,
                                                            const QStringList& extraBarcodes,
                                                            const docdb::Map& incoming);

// What a merge write did; pictureFailed and stockRefused name what did not go in.
struct MergeOutcome {
    bool stockRefused = false;   // the stock batch was refused within its wait
    bool pictureFailed = false;  // the picked picture could not be uploaded
};

// Writes the patch (the single sale unit following its prices), the stock as an entry movement
// of the product's shop with its storefront copy, committed through the sources' guard, then
// the picture. A refusal of the product right raises "action_not_permitted" before
// anything is written.
QCoro::Task<MergeOutcome> mergeFromIncoming(CatalogueSources sources, Produit existing, QStringList extraBarcodes,
                                            docdb::Map incoming, std::optional<QString> pickedImage);

}  // namespace ProduitMerge
