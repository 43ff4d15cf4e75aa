#pragma once

#include "catalogue/produit.h"
#include "pdf/pdf_layout.h"
#include "printing/article_print_sheets_state.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// A product's barcode labels: the code printed (the product's first, a typed one, or one given
// to a product without any), the roll of labels 215 pt wide or one 150 x 90 pt label a page,
// each with its Code 128 symbol, and the print through the PDF print path.
namespace ProduitLabels {

// The product's first barcode; an empty text counts as none.
std::optional<QString> currentBarcode(const Produit& p);
// The first 12 characters of a new lower-case UUID version 4: 8 hex digits, "-", 3 more.
QString generatedCode();

struct Code {
    QString text;
    bool generated = false;  // to be stored as the product's only barcode
};
// The request's code, else the product's first, else a new one.
Code codeFor(const Produit& p, const BarcodeLabelRequest& request);

pdf::PageFormat rollFormat();
pdf::PageFormat labelFormat();
// "etiquette_" (one a page) or "etiquettes_" (the roll) and the product's name.
QString documentName(const Produit& p, bool isLabelFormat);

pdf::Document roll(const Produit& p, const Boutique& shop, const QString& code, const BarcodeLabelRequest& request);
pdf::Document onePerPage(const Produit& p, const Boutique& shop, const QString& code, const BarcodeLabelRequest& request);

// Prints the labels the request asks for. A generated code is written first as the product's
// only barcode (Produit::update, which asks the product right; not awaited). A quantity outside
// 1 to 1,000 prints and writes nothing; false then. True when the code was written.
QCoro::Task<bool> print(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, Produit p, Boutique shop, BarcodeLabelRequest request);

}  // namespace ProduitLabels
