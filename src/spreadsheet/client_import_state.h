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

namespace platform {
class BrowserLauncher;
}

// One opening of the customer import sheet without its widgets: the chosen file and its rows,
// the column chosen for each customer field, the preview, the template and the import. The
// file is read when chosen and read again at the import, so what was changed in between is
// imported.
class ClientImportState : public QObject {
    Q_OBJECT
public:
    // The customer fields in their order; "email" has no place in the customer record and feeds
    // nothing.
    static const QStringList& fields();
    static QString labelKey(const QString& field);
    static bool isRequired(const QString& field);
    static constexpr int previewRows = 5;

    ClientImportState(ExcelService service, Boutique shop, FilePicker& picker,
                      platform::BrowserLauncher& launcher, QObject* parent = nullptr);

    const std::optional<QString>& filePath() const { return filePath_; }
    // The part of the path after its last "/".
    QString fileName() const;
    const std::optional<std::vector<ExcelRow>>& rows() const { return rows_; }
    const std::optional<QStringList>& headers() const { return headers_; }

    // Step 1 is done once a file is chosen; step 2 and the import need its rows.
    bool showsMapping() const { return filePath_ && headers_; }
    bool showsImport() const { return filePath_ && rows_; }
    bool showsPreview() const { return rows_ && !rows_->empty(); }
    QString previewTitle() const;

    // The column chosen for the field; empty for none.
    QString mappingOf(const QString& field) const { return mapping_.value(field); }
    void setMapping(const QString& field, const QString& column);

    // The picker; a cancel changes nothing. A read that fails leaves the file chosen without
    // rows, and tells why.
    QCoro::Task<void> browse();
    // Forgets the file, its rows and the mappings.
    void change();
    // Writes the template and opens it with the desktop's application; false when it failed.
    bool downloadTemplate();

    // The labels of the required fields without a column, in field order.
    QStringList missingRequired() const;
    // The refusal naming them; none when every required field has a column.
    std::optional<ImportOutcome> mappingRefusal() const;
    // The rows read again and saved with the shop, each field taking the column mapped to it.
    QCoro::Task<ImportOutcome> importClients(ExcelImportProgress progress = {});
    // The reader's rows as the mapping hands them to the save.
    std::vector<ExcelRow> mapped(const std::vector<ExcelRow>& rows) const;

signals:
    void changed();
    // An error toast.
    void failed(const QString& message, const QString& title);

private:
    ExcelService service_;
    Boutique shop_;
    FilePicker& picker_;
    platform::BrowserLauncher& launcher_;
    std::optional<QString> filePath_;
    std::optional<std::vector<ExcelRow>> rows_;
    std::optional<QStringList> headers_;
    QHash<QString, QString> mapping_;
};
