/*
 * Carries a customer import from the picked file to the saved outcome. browse() fills the path,
 * rows and headers, setMapping() records the column of a field, and importClients() checks the
 * mapping, reads the file, passes the rows through mapped() and saves them. Screens follow the
 * state through changed() and failed(), while the import itself reports through the outcome it
 * returns.
 */
#include "spreadsheet/client_import_state.h"

#include "errors/what_of.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/file_picker.h"
#include "orders/client_keys.h"
#include "platform/browser_launcher.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcClientImport, "dorvik.spreadsheet.client_import")

namespace {
// mapped() skips this field, so a column chosen for it never reaches the save.
const QString kEmail = QStringLiteral("email");

}  // namespace

const QStringList& ClientImportState::fields() {
    static const QStringList f{ClientKeys::nom, ClientKeys::telephone, ClientKeys::adresse, kEmail};
    return f;
}

// A field not listed here comes back as its own label key.
QString ClientImportState::labelKey(const QString& field) {
    if (field == ClientKeys::nom) return trKey("client_name");
    if (field == ClientKeys::telephone) return trKey("phone");
    if (field == ClientKeys::adresse) return trKey("address");
    if (field == kEmail) return trKey("email");
    return field;
}

bool ClientImportState::isRequired(const QString& field) {
    return field == ClientKeys::nom || field == ClientKeys::telephone;
}

ClientImportState::ClientImportState(ExcelService service, Boutique shop, FilePicker& picker,
                                     platform::BrowserLauncher& launcher, QObject* parent)
    : QObject(parent), service_(std::move(service)), shop_(std::move(shop)), picker_(picker), launcher_(launcher) {}

QString ClientImportState::fileName() const {
    if (!filePath_) return {};
    // For "/home/a/clients.xlsx" the last slash is at 7, so the name starts at 8. Without a slash
    // lastIndexOf gives -1 and the whole path is returned.
    return filePath_->mid(filePath_->lastIndexOf(QLatin1Char('/')) + 1);
}

QString ClientImportState::previewTitle() const {
    const int count = rows_ ? int(rows_->size()) : 0;
    return ::tr(QStringLiteral("data_preview")) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(' ') +
           ::tr(QStringLiteral("rows")) + QLatin1Char(')');
}

void ClientImportState::setMapping(const QString& field, const QString& column) {
    // Replaces the field's earlier column. An empty column is stored too, and counts as no
    // mapping.
    mapping_.insert(field, column);
    emit changed();
}

QCoro::Task<void> ClientImportState::browse() {
    // The sheet may be closed while the picker or the read is pending, so self is tested after
    // each wait before a member is touched.
    QPointer<ClientImportState> self(this);
    auto asked = picker_.pick(FilePick{FilePick::Kind::files, {QStringLiteral("Excel (*.xlsx)")}, trKey("select_excel_file"), false});
    const std::vector<PickedFile> files = co_await asked;
    if (!self || files.empty()) co_return;
    const PickedFile* picked = &files.front();
    filePath_ = picked->path;
    // Dropped before the read so that the previous file's rows are not shown under the new name.
    // The mappings stay; only change() clears them.
    rows_.reset();
    headers_.reset();
    emit changed();
    try {
        std::vector<ExcelRow> rows = co_await service_.importClients(picked->path);
        // The user may have chosen another file or called change() during the read. If file A
        // finishes after B was picked, A's rows are discarded here.
        if (!self || filePath_ != picked->path) co_return;
        // These are the keys the service gave the row's fields, not the heading texts of the
        // sheet. A file without rows gives an empty list that is still set, so showsMapping()
        // holds.
        headers_ = rows.empty() ? QStringList{} : QStringList(rows.front().fields.keys());
        rows_ = std::move(rows);
        emit changed();
    } catch (...) {
        if (!self) co_return;
        emit failed(::tr(QStringLiteral("file_loading_error")) + QStringLiteral(": ") +
                        ExcelService::failureText(std::current_exception()),
                    ::tr(QStringLiteral("error")));
    }
}

void ClientImportState::change() {
    filePath_.reset();
    rows_.reset();
    headers_.reset();
    mapping_.clear();
    emit changed();
}

bool ClientImportState::downloadTemplate() {
    try {
        const QString path = service_.generateTemplate();
        if (!path.isEmpty()) launcher_.open(QUrl::fromLocalFile(path));
        // True says that nothing threw; the result of opening the file is not looked at.
        return true;
    } catch (...) {
        qCWarning(lcClientImport) << "the customers' template not made:" << dorvik::whatOf(std::current_exception());
        emit failed(::tr(QStringLiteral("template_generation_error")), ::tr(QStringLiteral("error")));
        return false;
    }
}

QStringList ClientImportState::missingRequired() const {
    QStringList labels;
    for (const QString& f : fields())
        if (isRequired(f) && mappingOf(f).isEmpty()) labels << ::tr(labelKey(f));
    return labels;
}

std::vector<ExcelRow> ClientImportState::mapped(const std::vector<ExcelRow>& rows) const {
    std::vector<ExcelRow> out;
    out.reserve(rows.size());
    for (const ExcelRow& row : rows) {
        // The sheet's row number is kept, so a failure in the save can be reported against the row
        // the user sees. A field with no column, or whose column the row lacks, is left out rather
        // than set empty.
        ExcelRow r{row.number, {}};
        for (const QString& f : fields()) {
            if (f == kEmail) continue;
            const QString column = mappingOf(f);
            if (!column.isEmpty() && row.fields.contains(column)) r.fields.insert(f, row.fields.value(column));
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<ImportOutcome> ClientImportState::mappingRefusal() const {
    const QStringList missing = missingRequired();
    if (missing.isEmpty()) return std::nullopt;
    ImportOutcome out;
    out.message = ::tr(QStringLiteral("map_required_fields")) + QStringLiteral(": ") + missing.join(QStringLiteral(", "));
    out.title = ::tr(QStringLiteral("missing_fields"));
    return out;
}

QCoro::Task<ImportOutcome> ClientImportState::importClients(ExcelImportProgress progress) {
    // Refuses before the file is read, so an incomplete mapping costs no work and writes nothing.
    if (std::optional<ImportOutcome> refused = mappingRefusal()) co_return *refused;
    ImportOutcome out;
    try {
        const std::vector<ExcelRow> rows = co_await service_.importClients(filePath_.value_or(QString()));
        out.summary = co_await service_.saveClientsToFirestore(mapped(rows), shop_, std::move(progress));
        // Done means the save ran to its end, not that each row was created: the message counts
        // the created ones, and refused rows are in summary.failed.
        out.kind = ImportOutcome::Kind::done;
        out.message = CountText::tr(QStringLiteral("clients_imported_successfully"), out.summary.created);
        out.title = ::tr(QStringLiteral("import_successful"));
    } catch (...) {
        // A failed read or save becomes an outcome instead of an exception, so the caller has one
        // result to show.
        out.kind = ImportOutcome::Kind::failed;
        out.message = ::tr(QStringLiteral("import_error")) + QStringLiteral(": ") + ExcelService::failureText(std::current_exception());
        out.title = ::tr(QStringLiteral("error"));
    }
    co_return out;
}
