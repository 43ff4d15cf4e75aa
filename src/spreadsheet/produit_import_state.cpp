/*
 * Carries a product import from a picked workbook to saved records, without widgets. pickFile
 * reads the sheet, names its columns and lets matchColumns fill the mapping; setMapping then
 * overrides single entries. The preview, the counts and the import are computed anew at each call
 * from the same sheet_ and mapping_. They share exclusion() as the one test for leaving a row out,
 * so the numbers shown agree with the rows handed to the service.
 */
#include "spreadsheet/produit_import_state.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/file_picker.h"
#include "orders/boutique_pressing.h"
#include "spreadsheet/import_columns.h"
#include "spreadsheet/xlsx_reader.h"

#include <QPointer>

#include <algorithm>

namespace P = ProduitKeys;

namespace {
const QString kNotAvailable = QStringLiteral("N/A");

// The display name's key of each field, in the order of fields().
const QStringList& displayKeys() {
    static const QStringList keys{trKey("product_name"), trKey("sale_price_label"), trKey("purchase_price_label"),
                                  trKey("initial_stock"), trKey("description"),     trKey("barcode_code"),
                                  trKey("category_label")};
    return keys;
}

// The template's headers in English, in the order of fields().
const QStringList& englishHeaders() {
    static const QStringList headers{QStringLiteral("Name"),  QStringLiteral("Sale Price"),  QStringLiteral("Purchase Price"),
                                     QStringLiteral("Stock"), QStringLiteral("Description"), QStringLiteral("Barcode"),
                                     QStringLiteral("Category")};
    return headers;
}

// The names a sheet's header may give each field: its stored key, the template's header and
// its English name, and the field's display name in each language.
const ImportColumns::FieldNames& fieldNames() {
    // Built once, on first use, with the display names of all locales together, so a later change
    // of language does not make it stale.
    static const ImportColumns::FieldNames names = [] {
        ImportColumns::FieldNames out;
        const QStringList& fields = ProduitImportState::fields();
        for (int i = 0; i < fields.size(); ++i) {
            // Four lists are read at the same index here: fields(), the template's headers, the
            // English ones and the display keys. A field added to or moved in one must be added or
            // moved in the others, or its headers would feed another field.
            QStringList aliases{fields[i], ExcelService::produitHeaders()[i], englishHeaders()[i]};
            for (const QString& locale : AppTranslations::locales())
                aliases << AppTranslations::trIn(locale, displayKeys()[i]);
            out.emplace_back(fields[i], aliases);
        }
        return out;
    }();
    return names;
}

// Decides how productMaps stores a cell: these fields become text, even where the sheet holds a
// barcode as a number, while the prices and the stock keep the cell's own value.
bool isTextField(const QString& field) {
    return field == P::nom || field == P::description || field == P::codeBarres || field == P::categorie;
}
}  // namespace

const QStringList& ProduitImportState::fields() {
    static const QStringList f{P::nom, P::prixVente, P::prixAchat, P::stock, P::description, P::codeBarres, P::categorie};
    return f;
}

QString ProduitImportState::displayName(const QString& field) {
    const qsizetype i = fields().indexOf(field);
    return i < 0 ? field : ::tr(displayKeys()[i]);
}

ProduitImportState::ProduitImportState(ExcelService service, Boutique shop, FilePicker& picker, QObject* parent)
    : QObject(parent), service_(std::move(service)), shop_(std::move(shop)), picker_(picker) {}

bool ProduitImportState::isRequired(const QString& field) const {
    if (field == P::nom || field == P::prixVente) return true;
    return field == P::stock && !BoutiquePressing::isPressingBoutique(shop_);
}

QString ProduitImportState::fileName() const {
    if (!filePath_) return {};
    // "/docs/a.xlsx" has its last slash at 5, so the name starts at 6. Without a slash lastIndexOf
    // gives -1, and -1 + 1 = 0 keeps the whole text.
    return filePath_->mid(filePath_->lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QString> ProduitImportState::mappingOf(const QString& field) const {
    const auto it = mapping_.find(field);
    if (it == mapping_.end()) return std::nullopt;
    return *it;
}

void ProduitImportState::setMapping(const QString& field, const QString& column) {
    // An empty column is stored as an entry, not removed: matchColumns fills only fields without
    // an entry, so the choice of no column survives the next file.
    mapping_.insert(field, column);
    emit changed();
}

QCoro::Task<void> ProduitImportState::pickFile() {
    // Tells whether this object was destroyed while the picker or the read was awaited; self is
    // tested after each wait, before a member is touched.
    QPointer<ProduitImportState> self(this);
    auto asked = picker_.pick(FilePick{FilePick::Kind::files, {QStringLiteral("Excel (*.xlsx)")}, trKey("select_excel_file"), false});
    const std::vector<PickedFile> files = co_await asked;
    if (!self || files.empty()) co_return;
    const PickedFile* picked = &files.front();
    // The path shown and the rows must agree: the earlier file's rows go while this one is read,
    // so no next leads to them.
    filePath_ = picked->path;
    sheet_ = {};
    columns_.clear();
    emptyFile_ = false;
    emit changed();
    try {
        ExcelSheet sheet = co_await service_.readHeadedSheet(picked->path);
        // Another pick may have replaced filePath_ during the read. The older read then ends here
        // without touching the state, so its rows do not appear under the newer path.
        if (!self || filePath_ != picked->path) co_return;
        emptyFile_ = sheet.rows.empty();
        // Without rows the columns stay empty too, so matchColumns drops each chosen column and
        // keeps only the choices of no column.
        columns_ = emptyFile_ ? QStringList{} : ImportColumns::names(sheet.headers);
        sheet_ = std::move(sheet);
        matchColumns();
        emit changed();
    } catch (...) {
        if (!self || filePath_ != picked->path) co_return;
        emit failed(::tr(QStringLiteral("error_reading_file_message"))
                        .replace(QStringLiteral("{error}"), ExcelService::failureText(std::current_exception())),
                    ::tr(QStringLiteral("error_reading_file")));
    }
}

// Works in two passes. Earlier choices are kept or dropped first, and the kept columns leave the
// free list; then the fields without an entry are matched by header against what remains. In a
// single pass, an early field could take by its header a column already chosen for a later one.
void ProduitImportState::matchColumns() {
    QStringList free = columns_;
    for (const QString& f : fields()) {
        const std::optional<QString> chosen = mappingOf(f);
        if (!chosen) continue;
        if (chosen->isEmpty() || columns_.contains(*chosen)) free.removeOne(*chosen);
        else mapping_.remove(f);  // a column of the earlier file
    }
    ImportColumns::FieldNames unmapped;
    for (const auto& named : fieldNames())
        if (!mapping_.contains(named.first)) unmapped.push_back(named);
    const QHash<QString, QString> matched = ImportColumns::match(unmapped, free);
    for (auto it = matched.begin(); it != matched.end(); ++it) mapping_.insert(it.key(), it.value());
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
    // A field never mapped and a field set to no column are equally missing here; value_or makes
    // one case of the two.
    for (const QString& f : fields())
        if (isRequired(f) && mappingOf(f).value_or(QString()).isEmpty()) names << displayName(f);
    return names;
}

// Each step has its own gate: step 0 needs a file with rows, step 1 a column for each required
// field. A refusal, or a call on the last step, leaves step_ as it is and emits no changed.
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

int ProduitImportState::columnOf(const QString& field) const {
    const QString column = mappingOf(field).value_or(QString());
    // A mapped name that columns_ does not hold gives -1 as well, for instance while a new file is
    // being read and columns_ is empty.
    return column.isEmpty() ? -1 : int(columns_.indexOf(column));
}

QString ProduitImportState::cell(const XlsxRow& row, const QString& field) const {
    const int c = columnOf(field);
    if (c < 0 || c >= int(row.cells.size())) return kNotAvailable;
    const docdb::Value& v = row.cells[size_t(c)];
    if (v.isNull()) return kNotAvailable;
    return XlsxReader::cellText(v);
}

// The formula test comes first, so a name cell holding a formula without a result is reported as
// that and not as a missing name. It looks at mapped columns only: such a formula in an unmapped
// column does not keep the row out.
std::optional<QString> ProduitImportState::exclusion(const XlsxRow& row) const {
    for (const QString& f : fields()) {
        const int c = columnOf(f);
        if (c >= 0 && std::find(row.formulasWithoutValue.begin(), row.formulasWithoutValue.end(), c) != row.formulasWithoutValue.end())
            return ::tr(QStringLiteral("import_formula_without_value"))
                .replace(QStringLiteral("{cell}"), XlsxReader::cellName(c, row.number));
    }
    const int name = columnOf(P::nom);
    // Without a name column every row is left out, and a name made of spaces counts as empty.
    if (name < 0 || name >= int(row.cells.size()) || XlsxReader::cellText(row.cells[size_t(name)]).trimmed().isEmpty())
        return ::tr(QStringLiteral("import_row_without_name"));
    return std::nullopt;
}

std::vector<ProduitImportState::PreviewLine> ProduitImportState::preview() const {
    std::vector<PreviewLine> lines;
    for (const XlsxRow& row : sheet_.rows) {
        // The limit counts accepted lines, not rows read: if rows 2 and 3 are left out, the five
        // lines come from row 4 on.
        if (int(lines.size()) >= previewRows) break;
        if (!exclusion(row)) lines.push_back({cell(row, P::nom), cell(row, P::prixVente), cell(row, P::stock)});
    }
    return lines;
}

QString ProduitImportState::countText() const {
    // notImported gives at most one entry per row, so the unsigned subtraction cannot wrap: 12
    // rows with 3 left out give 9.
    const size_t count = sheet_.rows.size() - notImported().size();
    return CountText::tr(QStringLiteral("products_to_import"), qint64(count));
}

std::vector<ExcelRowFailure> ProduitImportState::notImported() const {
    std::vector<ExcelRowFailure> out;
    for (const XlsxRow& row : sheet_.rows)
        if (std::optional<QString> reason = exclusion(row)) out.push_back({row.number, std::move(*reason)});
    return out;
}

QString ProduitImportState::notImportedText() const {
    const std::vector<ExcelRowFailure> left = notImported();
    if (left.empty()) return {};
    QStringList lines{CountText::tr(QStringLiteral("import_rows_not_imported"), qint64(left.size()))};
    lines << ImportOutcome::failureLines(left);
    return lines.join(QLatin1Char('\n'));
}

std::vector<ExcelRow> ProduitImportState::productMaps() const {
    std::vector<ExcelRow> out;
    out.reserve(sheet_.rows.size());
    for (const XlsxRow& row : sheet_.rows) {
        if (exclusion(row)) continue;
        ExcelRow r{row.number, {}};
        for (const QString& f : fields()) {
            const int c = columnOf(f);
            if (c < 0 || c >= int(row.cells.size())) continue;
            const docdb::Value& v = row.cells[size_t(c)];
            r.fields.insert(f, isTextField(f) ? docdb::Value(XlsxReader::cellText(v)) : v.isNull() ? docdb::Value(0) : v);
        }
        out.push_back(std::move(r));
    }
    return out;
}

QCoro::Task<ImportOutcome> ProduitImportState::importProduits(ExcelImportProgress progress) {
    ImportOutcome out;
    try {
        out.summary = co_await service_.saveProduitsToFirestore(productMaps(), shop_, std::move(progress));
        // The rows left out are failures of the import like those the save refused.
        std::vector<ExcelRowFailure>& failed = out.summary.failed;
        for (ExcelRowFailure& f : notImported()) failed.push_back(std::move(f));
        // Both groups of failures have to read as one list in sheet order: 3 and 9 from the save
        // with 5 and 12 left out become 3, 5, 9, 12.
        std::stable_sort(failed.begin(), failed.end(),
                         [](const ExcelRowFailure& a, const ExcelRowFailure& b) { return a.number < b.number; });
        out.kind = ImportOutcome::Kind::done;
        out.message = CountText::tr(QStringLiteral("import_success_message"), out.summary.created);
        out.title = ::tr(QStringLiteral("import_success"));
    } catch (...) {
        // An exception from the save ends here, so the caller receives an outcome of kind failed
        // with a text to show, and has nothing to catch.
        out.kind = ImportOutcome::Kind::failed;
        out.message = ::tr(QStringLiteral("import_error_message"))
                          .replace(QStringLiteral("{error}"), ExcelService::failureText(std::current_exception()));
        out.title = ::tr(QStringLiteral("import_error"));
    }
    co_return out;
}
