#pragma once

#include "catalogue/barcode_integrity.h"
#include "foundation/app_translations.h"
#include "inventaire_fixture.h"
#include "stock_control/inventaire_new_product_state.h"
#include "stock_control/inventaire_scan_sheet_state.h"

#include <memory>

// The scan sheet's state over shop B1 with warehouse W1 ("Dépôt Matoto"); products carry
// EAN-13 codes made from a number, so a test reads which product a code belongs to.
class InventaireScanSheetFixture : public InventaireFixture {
protected:
    using Dialog = InventaireScanSheetState::Dialog;
    using Answer = InventaireScanSheetState::UnknownAnswer;

    InventaireScanSheetFixture() { warehouse("W1", "Dépôt Matoto", docdb::Array{shopRef("B1", "Boutique Kaloum")}); }

    // The 13-digit code of n, its check digit right (or wrong when asked).
    static QString ean(qint64 n, bool rightCheck = true) {
        const QString body = QStringLiteral("613") + QString::number(n).rightJustified(9, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 12; ++i) sum += body[i].digitValue() * (i % 2 ? 3 : 1);
        const int check = (10 - sum % 10) % 10;
        return body + QString::number(rightCheck ? check : (check + 1) % 10);
    }
    Produit coded(const QString& id, qint64 stock, const QString& code, bool tracked = true) {
        docdb::Map p{{"nom", "Produit " + id}, {"stock", stock}, {"suivre_stock", tracked}, {"categorie", categorieOf("Divers")},
                     {"conditionnements", docdb::Array()}, {"code_barres", docdb::Array{docdb::Value(code)}}};
        set("produits/" + id, p);
        return Produit::fromJson(id, p);
    }

    InventaireScanSheetState& open(std::optional<LedgerCommitter> committer = std::nullopt, Boutique b = shop()) {
        sheet = std::make_unique<InventaireScanSheetState>(controlSources(), std::move(b), std::move(committer));
        EXPECT_TRUE(waitUntil([&] { return sheet->entrepotsLoaded(); }, "the warehouses"));
        return *sheet;
    }
    // The state is idle: no code waiting or handled, no read under way.
    void settle() { EXPECT_TRUE(waitUntil([&] { return !sheet->draining() && sheet->queue().isEmpty(); }, "the queue")); }
    ::testing::AssertionResult asked(Dialog d) { return waitUntil([&] { return sheet->dialog() == d; }, "the dialog"); }
    // Scans a code and answers its quantity dialog.
    void count(const QString& code, qint64 n) {
        sheet->enqueue(code);
        ASSERT_TRUE(asked(Dialog::quantity));
        ASSERT_TRUE(sheet->submitQuantity(QString::number(n)));
        settle();
    }
    // An unknown code made a product through the new-product dialog.
    void create(const QString& code, const InventaireNewProductState::Fields& fields) {
        sheet->enqueue(code);
        ASSERT_TRUE(asked(Dialog::unknown));
        sheet->answerUnknown(Answer::create);
        ASSERT_TRUE(asked(Dialog::newProduct));
        ASSERT_TRUE(waitUntil([&] { return !sheet->newProduct()->loading(); }, "the categories"));
        ASSERT_TRUE(sheet->newProduct()->submit(fields)) << sheet->newProduct()->error().toStdString();
        ASSERT_TRUE(waitUntil([&] { return sheet->dialog() == Dialog::none; }, "the dialog closed"));
        settle();
    }
    QStringList names() const {
        QStringList out;
        for (const InventaireScanLine& l : sheet->lines()) out << l.produit.nom;
        return out;
    }

    std::unique_ptr<InventaireScanSheetState> sheet;
};
