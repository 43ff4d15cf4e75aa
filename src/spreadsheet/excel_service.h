#pragma once

#include "docdb/database.h"
#include "spreadsheet/xlsx_reader.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class Boutique;
class SessionUserSource;
class WriteGuardService;

// One line of an imported sheet: its number in the sheet, for the failures a save reports,
// and its fields by stored key.
struct ExcelRow {
    int number = 0;
    docdb::Map fields;
};

struct ExcelRowFailure {
    int number = 0;   // the row's number in the sheet
    QString reason;   // the text shown for it
};

// What a save did with the rows it was given.
struct ExcelImportSummary {
    int created = 0;
    std::vector<ExcelRowFailure> failed;
};

// A sheet read by its header row, for an import whose columns are matched by their names.
struct ExcelSheet {
    QStringList headers;        // row 1's texts, trimmed, up to its last filled cell
    std::vector<XlsxRow> rows;  // the rows under it holding anything, each as wide as the headers
};

// Rows handled so far of the rows given, after each batch.
using ExcelImportProgress = std::function<void(int done, int total)>;

// Fills a shop's customers and catalogue from spreadsheets: writes the blank templates into
// the documents folder, reads a workbook's rows, and creates one record per row.
class ExcelService {
public:
    static inline const QString templateClients = QStringLiteral("template_clients.xlsx");
    static inline const QString templateProduits = QStringLiteral("template_produits.xlsx");
    static inline const QString sheetClients = QStringLiteral("Clients");
    static inline const QString sheetProduits = QStringLiteral("Produits");
    // The shop's category of the products imported without one.
    static inline const QString sansCategorie = QStringLiteral("Sans catégorie");

    // An import reads at most this many rows under the header; a longer sheet is refused whole.
    static constexpr int maxImportRows = 10000;
    // The columns a sheet read by its header may have; those further right are not read.
    static constexpr int maxImportColumns = 64;
    // Documents a save commits together, under the engine's 500 writes a batch.
    static constexpr int documentsPerBatch = 450;
    // The refusal of a sheet past maxImportRows (its text holds "{max}").
    static inline const QString tooManyRowsKey = QStringLiteral("import_too_many_rows");

    // session: whose rights the saves need.
    ExcelService(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, QString documentsFolder,
                 XlsxLimits limits = {}, int maxRows = maxImportRows)
        : session_(session), db_(std::move(db)), guard_(guard), documentsFolder_(std::move(documentsFolder)), limits_(limits),
          maxRows_(maxRows) {}

    // The text a person is shown for a failure of a read or a save, "{max}" filled in.
    static QString failureText(const std::exception_ptr& error);

    // The folder the platform gives for the user's documents.
    static QString defaultDocumentsFolder();

    // The product template's headers, column A on, in the order of the rows' keys.
    static const QStringList& produitHeaders();

    // Each writes its template anew and returns its full path; XlsxTemplateWriter's failure.
    QString generateTemplate() const;
    QString generateProduitsTemplate() const;

    // The rows of the workbook's first sheet under its header row (row 1), those with an empty
    // first cell left out, read on a worker. Customers: "nom", "telephone", "adresse" as
    // texts. Products: "nom", "description", "code_barres", "categorie" as texts, "prix_vente",
    // "prix_achat", "stock" as the cells hold them (0 when empty). XlsxReader's failures, and
    // tooManyRowsKey past the row limit.
    QCoro::Task<std::vector<ExcelRow>> importClients(QString path) const;
    QCoro::Task<std::vector<ExcelRow>> importProduits(QString path) const;
    // The first sheet by its header row, read on a worker: a row whose cells are all empty is
    // no row, any other is kept, a formula without a stored result included, so that the import
    // can say why it leaves it. XlsxReader's failures, and tooManyRowsKey past the row limit.
    QCoro::Task<ExcelSheet> readHeadedSheet(QString path) const;

    // The saves check the session user's right once and throw its refusal before writing
    // anything; then they commit the rows in batches of documentsPerBatch, each landing whole or
    // failing whole, its rows reported failed with the batch's refusal.
    //
    // One customer per row, with the shop and the search terms, in order. A row without a name
    // is counted as failed and the others go on.
    QCoro::Task<ExcelImportSummary> saveClientsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                           ExcelImportProgress progress = {}) const;
    // One product per row, stored as Produit::create stores it, in order: the prices read as
    // amounts of the shop currency's main unit and stored by its rule, tracked stock, the
    // barcode as a list. The category is the shop's of the row's exact name, else one made once
    // for the import (in the batch of its first product; a row fails when the user may not make
    // categories); a row without one goes into sansCategorie. A failing row is counted and skipped.
    QCoro::Task<ExcelImportSummary> saveProduitsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                            ExcelImportProgress progress = {}) const;

private:
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    QString documentsFolder_;
    XlsxLimits limits_;
    int maxRows_;
};
