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

class DigitalFilePicker;

// One opening of the product import sheet without its widgets: three steps (the file, the
// column of each product field, the preview and import), moved only by next and back.
class ProduitImportState : public QObject {
    Q_OBJECT
public:
    // The product fields in their order.
    static const QStringList& fields();
    // The translated display name of a field, any other name unchanged.
    static QString displayName(const QString& field);
    static constexpr int previewRows = 5;
    static constexpr int stepCount = 3;

    ProduitImportState(ExcelService service, Boutique shop, DigitalFilePicker& picker, QObject* parent = nullptr);

    // "stock" is not asked of a laundry shop, whose products are mostly services.
    bool isRequired(const QString& field) const;

    int step() const { return step_; }
    const std::optional<QString>& filePath() const { return filePath_; }
    QString fileName() const;
    const std::vector<ExcelRow>& rows() const { return rows_; }
    const QStringList& columns() const { return columns_; }

    // The column chosen for the field: none until picked, the empty text for "no_column".
    std::optional<QString> mappingOf(const QString& field) const;
    void setMapping(const QString& field, const QString& column);

    // The picker; a cancel changes nothing. A read that fails clears the rows and columns (the
    // path names the new file), keeps the mapping, and tells why.
    QCoro::Task<void> pickFile();
    // Writes the template and tells where.
    void downloadTemplate();

    bool offersNext() const { return step_ != 0 || (filePath_ && !rows_.empty()); }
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
    QString countText() const;

    // Each row as a product map: the fields with a column take its value, the others are absent.
    std::vector<ExcelRow> productMaps() const;
    QCoro::Task<ImportOutcome> importProduits(ExcelImportProgress progress = {});

signals:
    void changed();
    void failed(const QString& message, const QString& title);
    void succeeded(const QString& message, const QString& title);

private:
    QString cell(const ExcelRow& row, const QString& field) const;

    ExcelService service_;
    Boutique shop_;
    DigitalFilePicker& picker_;
    int step_ = 0;
    std::optional<QString> filePath_;
    std::vector<ExcelRow> rows_;
    QStringList columns_;
    QHash<QString, QString> mapping_;
    bool emptyFile_ = false;
};
