#pragma once

#include "docdb/database.h"
#include "spreadsheet/xlsx_reader.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

class Boutique;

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

// Rows handled so far of the rows given, after each row.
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

    ExcelService(docdb::Database db, QString documentsFolder, XlsxLimits limits = {})
        : db_(std::move(db)), documentsFolder_(std::move(documentsFolder)), limits_(limits) {}

    // The folder the platform gives for the user's documents.
    static QString defaultDocumentsFolder();

    // Each writes its template anew and returns its full path; XlsxTemplateWriter's failure.
    QString generateTemplate() const;
    QString generateProduitsTemplate() const;

    // The rows of the workbook's first sheet under its header row (row 1), those with an empty
    // first cell left out, read on a worker. Customers: "nom", "telephone", "adresse" as
    // texts. Products: "nom", "description", "code_barres", "categorie" as texts, "prix_vente",
    // "prix_achat", "stock" as the cells hold them (0 when empty). XlsxReader's failures.
    QCoro::Task<std::vector<ExcelRow>> importClients(QString path) const;
    QCoro::Task<std::vector<ExcelRow>> importProduits(QString path) const;

    // One customer per row, with the shop and the search terms, in order. A row that cannot
    // be created (no right, no name) is counted as failed and the others go on.
    QCoro::Task<ExcelImportSummary> saveClientsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                           ExcelImportProgress progress = {}) const;
    // One product per row through Produit::create, in order: the prices read as amounts of
    // the shop currency's main unit and stored by its rule, tracked stock, the barcode as a
    // list. The category is the shop's of the row's exact name, else one made once for the
    // import; a row without one goes into sansCategorie. A failing row is counted and skipped.
    QCoro::Task<ExcelImportSummary> saveProduitsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                            ExcelImportProgress progress = {}) const;

private:
    docdb::Database db_;
    QString documentsFolder_;
    XlsxLimits limits_;
};
