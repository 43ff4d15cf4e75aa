#pragma once

#include "session/boutique.h"
#include "spreadsheet/excel_service.h"
#include "spreadsheet/import_outcome.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class FilePicker;

// One opening of the product import sheet without its widgets: three steps (the file, the
// column of each product field, the preview and import), moved only by next and back. The
// columns are the sheet's own, by their headers, and a read file fills the mapping of every
// field whose header it finds (the template's, its English names, the fields' display names).
class ProduitImportState : public QObject {
    Q_OBJECT
public:
    // The product fields in their order.
    static const QStringList& fields();
    // The translated display name of a field, any other name unchanged.
    static QString displayName(const QString& field);
    static constexpr int previewRows = 5;
    static constexpr int stepCount = 3;

    ProduitImportState(ExcelService service, Boutique shop, FilePicker& picker, QObject* parent = nullptr);

    // "stock" is not asked of a laundry shop, whose products are mostly services.
    bool isRequired(const QString& field) const;

    int step() const { return step_; }
    const std::optional<QString>& filePath() const { return filePath_; }
    QString fileName() const;
    // The rows read under the header, those to be left out included.
    const std::vector<XlsxRow>& rows() const { return sheet_.rows; }
    // The sheet's columns by name, in sheet order (ImportColumns::names).
    const QStringList& columns() const { return columns_; }

    // The column chosen for the field: none until picked, the empty text for "no_column".
    std::optional<QString> mappingOf(const QString& field) const;
    void setMapping(const QString& field, const QString& column);

    // The picker; a cancel changes nothing. A read keeps each field's chosen column the new
    // file also has (and a chosen "no_column"); the other fields take the column their header
    // names, or no entry. A read that fails clears the rows and columns (the path names the new
    // file), keeps the mapping, and tells why.
    QCoro::Task<void> pickFile();
    // Writes the template and tells where.
    void downloadTemplate();

    bool offersNext() const { return step_ != 0 || (filePath_ && !sheet_.rows.empty()); }
    // Set when the chosen file was read and holds no data rows (a template left unfilled): the
    // user is told why there is no next and picks another file.
    bool fileHasNoRows() const { return emptyFile_; }
    // From step 1 only when every required field has a column; else tells which.
    void next();
    void back();
    // The display names of the required fields without a column, in field order.
    QStringList missingRequired() const;

    // The first rows' name, sale price and stock as their mapped columns hold them, "N/A"
    // where a column or a value is missing.
    struct PreviewLine {
        QString nom;
        QString prix;
        QString stock;
    };
    std::vector<PreviewLine> preview() const;
    // The rows to be imported, counted.
    QString countText() const;

    // The rows the mapping leaves out, each with its reason, in sheet order: one whose mapped
    // cell is a formula without a stored result (its value is not in the file), one without a
    // name. The preview lists them and the import counts them among its failures.
    std::vector<ExcelRowFailure> notImported() const;
    // The preview's account of them; empty when every row is imported.
    QString notImportedText() const;

    // Each row not left out as a product map: the fields with a column take its cell, as text
    // for the text fields, as it holds it (0 when empty) for the prices and the stock; the
    // others are absent.
    std::vector<ExcelRow> productMaps() const;
    QCoro::Task<ImportOutcome> importProduits(ExcelImportProgress progress = {});

signals:
    void changed();
    void failed(const QString& message, const QString& title);
    void succeeded(const QString& message, const QString& title);

private:
    QString cell(const XlsxRow& row, const QString& field) const;
    // The column index of the field's mapped column, -1 without one.
    int columnOf(const QString& field) const;
    std::optional<QString> exclusion(const XlsxRow& row) const;
    void matchColumns();

    ExcelService service_;
    Boutique shop_;
    FilePicker& picker_;
    int step_ = 0;
    std::optional<QString> filePath_;
    ExcelSheet sheet_;
    QStringList columns_;
    QHash<QString, QString> mapping_;
    bool emptyFile_ = false;
};
