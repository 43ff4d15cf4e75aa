#include "spreadsheet/produit_import_state.h"

#include "catalogue/digital_file_picker.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "orders/boutique_pressing.h"
#include "spreadsheet/xlsx_reader.h"

#include <QPointer>

namespace P = ProduitKeys;

namespace {
const QString kNotAvailable = QStringLiteral("N/A");
}  // namespace

const QStringList& ProduitImportState::fields() {
    static const QStringList f{P::nom, P::prixVente, P::prixAchat, P::stock, P::description, P::codeBarres, P::categorie};
    return f;
}

QString ProduitImportState::displayName(const QString& field) {
    if (field == P::nom) return ::tr("product_name");
    if (field == P::prixVente) return ::tr("sale_price_label");
    if (field == P::prixAchat) return ::tr("purchase_price_label");
    if (field == P::stock) return ::tr("initial_stock");
    if (field == P::description) return ::tr("description");
    if (field == P::codeBarres) return ::tr("barcode_code");
    if (field == P::categorie) return ::tr("category_label");
    return field;
}

ProduitImportState::ProduitImportState(ExcelService service, Boutique shop, DigitalFilePicker& picker, QObject* parent)
    : QObject(parent), service_(std::move(service)), shop_(std::move(shop)), picker_(picker) {}

bool ProduitImportState::isRequired(const QString& field) const {
    if (field == P::nom || field == P::prixVente) return true;
    return field == P::stock && !BoutiquePressing::isPressingBoutique(shop_);
}

QString ProduitImportState::fileName() const {
    if (!filePath_) return {};
    return filePath_->mid(filePath_->lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QString> ProduitImportState::mappingOf(const QString& field) const {
    const auto it = mapping_.find(field);
    if (it == mapping_.end()) return std::nullopt;
    return *it;
}

void ProduitImportState::setMapping(const QString& field, const QString& column) {
    mapping_.insert(field, column);
    emit changed();
}

QCoro::Task<void> ProduitImportState::pickFile() {
    QPointer<ProduitImportState> self(this);
    const std::optional<PickedFile> picked = co_await picker_.pickOne();
    if (!self || !picked) co_return;
    // The path shown and the rows must agree: the earlier file's rows go while this one is read,
    // so no next leads to them.
    filePath_ = picked->path;
    rows_.clear();
    columns_.clear();
    emptyFile_ = false;
    emit changed();
    try {
        std::vector<ExcelRow> rows = co_await service_.importProduits(picked->path);
        if (!self || filePath_ != picked->path) co_return;
        columns_ = rows.empty() ? QStringList{} : rows.front().fields.keys();
        emptyFile_ = rows.empty();
        rows_ = std::move(rows);
        emit changed();
    } catch (...) {
        if (!self || filePath_ != picked->path) co_return;
        emit failed(::tr(QStringLiteral("error_reading_file_message"))
                        .replace(QStringLiteral("{error}"), ExcelService::failureText(std::current_exception())),
                    ::tr(QStringLiteral("error_reading_file")));
    }
}

void ProduitImportState::downloadTemplate() {
    try {
        const QString path = service_.generateProduitsTemplate();
        emit succeeded(::tr(QStringLiteral("template_downloaded_message")).replace(QStringLiteral("{path}"), path),
                       ::tr(QStringLiteral("template_downloaded_success")));
    } catch (...) {
        emit failed(::tr(QStringLiteral("error_generating_template"))
                        .replace(QStringLiteral("{error}"), ExcelService::failureText(std::current_exception())),
                    ::tr(QStringLiteral("error")));
    }
}

QStringList ProduitImportState::missingRequired() const {
    QStringList names;
    for (const QString& f : fields())
        if (isRequired(f) && mappingOf(f).value_or(QString()).isEmpty()) names << displayName(f);
    return names;
}

void ProduitImportState::next() {
    if (step_ == 0) {
        if (!offersNext()) return;
        step_ = 1;
    } else if (step_ == 1) {
        if (const QStringList missing = missingRequired(); !missing.isEmpty()) {
            emit failed(::tr(QStringLiteral("missing_fields_message")).replace(QStringLiteral("{fields}"), missing.join(QStringLiteral(", "))),
                        ::tr(QStringLiteral("missing_fields")));
            return;
        }
        step_ = 2;
    } else {
        return;
    }
    emit changed();
}

void ProduitImportState::back() {
    if (step_ == 0) return;
    --step_;
    emit changed();
}

QString ProduitImportState::cell(const ExcelRow& row, const QString& field) const {
    const QString column = mappingOf(field).value_or(QString());
    if (column.isEmpty() || !row.fields.contains(column)) return kNotAvailable;
    const docdb::Value v = row.fields.value(column);
    if (v.isNull()) return kNotAvailable;
    return XlsxReader::cellText(v);
}

std::vector<ProduitImportState::PreviewLine> ProduitImportState::preview() const {
    std::vector<PreviewLine> lines;
    for (size_t i = 0; i < rows_.size() && int(i) < previewRows; ++i)
        lines.push_back({cell(rows_[i], P::nom), cell(rows_[i], P::prixVente), cell(rows_[i], P::stock)});
    return lines;
}

QString ProduitImportState::countText() const {
    return ::tr(QStringLiteral("products_to_import")).replace(QStringLiteral("{count}"), QString::number(rows_.size()));
}

std::vector<ExcelRow> ProduitImportState::productMaps() const {
    std::vector<ExcelRow> out;
    out.reserve(rows_.size());
    for (const ExcelRow& row : rows_) {
        ExcelRow r{row.number, {}};
        for (const QString& f : fields()) {
            const QString column = mappingOf(f).value_or(QString());
            if (!column.isEmpty() && row.fields.contains(column)) r.fields.insert(f, row.fields.value(column));
        }
        out.push_back(std::move(r));
    }
    return out;
}

QCoro::Task<ImportOutcome> ProduitImportState::importProduits(ExcelImportProgress progress) {
    ImportOutcome out;
    try {
        out.summary = co_await service_.saveProduitsToFirestore(productMaps(), shop_, std::move(progress));
        out.kind = ImportOutcome::Kind::done;
        out.message = ::tr(QStringLiteral("import_success_message")).replace(QStringLiteral("{count}"), QString::number(out.summary.created));
        out.title = ::tr(QStringLiteral("import_success"));
    } catch (...) {
        out.kind = ImportOutcome::Kind::failed;
        out.message = ::tr(QStringLiteral("import_error_message"))
                          .replace(QStringLiteral("{error}"), ExcelService::failureText(std::current_exception()));
        out.title = ::tr(QStringLiteral("import_error"));
    }
    co_return out;
}
