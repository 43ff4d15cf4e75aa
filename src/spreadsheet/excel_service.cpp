/*
 * Reads spreadsheets into rows and saves rows as customers or products. Parsing runs on a worker
 * thread, which hands back either rows or a stored exception that the awaiting coroutine rethrows.
 * Saving checks the user's right first, turns rows into documents and passes them to
 * BatchedImport, which commits them in batches and gathers a summary. A row that cannot be
 * converted or a batch that is refused is recorded there, and the import goes on with the rest.
 * The templates written here have the same column order as the readers expect.
 */
#include "spreadsheet/excel_service.h"

#include "catalogue/catalogue_creation.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/categorie.h"
#include "catalogue/failure_text.h"
#include "catalogue/produit.h"
#include "orders/customer.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "session/boutique.h"
#include "spreadsheet/xlsx_template_writer.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>
#include <exception>

namespace P = ProduitKeys;

namespace {

// How a column's cell becomes the row's field: its text, or its value (0 when empty).
struct Column {
    QString key;
    bool asText;
};

// The position in the list is the column in the sheet, whatever the header says. The name must
// stay first, because parseRows() drops a row by its first cell. The list is static because the
// worker thread keeps a reference to it.
const std::vector<Column>& clientColumns() {
    static const std::vector<Column> columns{{ClientKeys::nom, true}, {ClientKeys::telephone, true}, {ClientKeys::adresse, true}};
    return columns;
}

// Same order as produitHeaders(), so that a filled template is read back into the right fields.
// Change both together.
const std::vector<Column>& produitColumns() {
    static const std::vector<Column> columns{{P::nom, true},         {P::prixVente, false}, {P::prixAchat, false},
                                             {P::stock, false},      {P::description, true}, {P::codeBarres, true},
                                             {P::categorie, true}};
    return columns;
}

// A timer of zero fires on the next turn of the event loop, so events already waiting are handled
// before the coroutine resumes.
QCoro::Task<void> yieldToEventLoop() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
}

// What the worker hands back. Test failure before using rows: after an exception, the rows read up
// to then are still in it.
struct Parsed {
    std::vector<ExcelRow> rows;
    std::exception_ptr failure;
};

Parsed parseRows(const QString& path, const std::vector<Column>& columns, const XlsxLimits& limits, int maxRows) {
    Parsed out;
    try {
        for (const XlsxRow& row : XlsxReader::readFirstSheet(path, int(columns.size()), limits)) {
            if (row.number == 1) continue;  // the header row, whatever it holds
            const docdb::Value& first = row.cells.front();
            // Only the first cell decides: without it the row is dropped even when other cells are
            // filled. A name made of spaces is not empty here and goes on as a row.
            if (first.isNull() || (first.isString() && first.toString().isEmpty())) continue;
            // Tested before the row is added, so exactly maxRows rows pass: with a limit of 2, the
            // third kept row throws. Skipped rows do not count.
            if (int(out.rows.size()) >= maxRows)
                throw dorvik::Error(dorvik::Code::InvalidArgument, ExcelService::tooManyRowsKey,
                                    QStringLiteral("more than %1 rows").arg(maxRows));
            ExcelRow r{row.number, {}};
            for (size_t i = 0; i < columns.size(); ++i) {
                const docdb::Value& cell = row.cells[i];
                // A text in a value column is kept as it is, so a price typed as "15,5" reaches
                // storedPrice() unchanged.
                r.fields.insert(columns[i].key, columns[i].asText ? docdb::Value(XlsxReader::cellText(cell))
                                                 : cell.isNull() ? docdb::Value(0) : cell);
            }
            out.rows.push_back(std::move(r));
        }
    } catch (...) {
        out.failure = std::current_exception();
    }
    return out;
}

// Outside the coroutine: a lambda capture built inside a co_await expression is destroyed twice
// by this compiler.
QFuture<Parsed> parseOnWorker(QString path, const std::vector<Column>& columns, XlsxLimits limits, int maxRows) {
    // The path, limits and count are held by the task itself because it outlives this call. The
    // columns are held by reference and must therefore be one of the static lists.
    return QtConcurrent::run(
        [path = std::move(path), &columns, limits, maxRows] { return parseRows(path, columns, limits, maxRows); });
}

// Spaces alone count as blank; the number 0 does not.
bool blank(const docdb::Value& cell) {
    return cell.isNull() || (cell.isString() && cell.toString().trimmed().isEmpty());
}

struct ParsedSheet {
    ExcelSheet sheet;
    std::exception_ptr failure;
};

// Reads a sheet by its own header row instead of a fixed column list. Each kept row ends up as
// wide as the headers, so cell i belongs to header i.
ParsedSheet parseHeadedSheet(const QString& path, const XlsxLimits& limits, int maxRows) {
    ParsedSheet out;
    try {
        std::vector<XlsxRow> rows = XlsxReader::readFirstSheet(path, ExcelService::maxImportColumns, limits);
        if (rows.empty() || rows.front().number != 1) return out;  // no header row, so no column
        const std::vector<docdb::Value>& header = rows.front().cells;
        // Drops blank headers at the right end only. Headers "Nom", "", "Tel", "" give a width of
        // 3, and the blank one in the middle stays as an empty text, so the later columns keep
        // their index.
        int width = int(header.size());
        while (width > 0 && blank(header[size_t(width - 1)])) --width;
        for (int c = 0; c < width; ++c) out.sheet.headers << XlsxReader::cellText(header[size_t(c)]).trimmed();
        for (size_t i = 1; i < rows.size(); ++i) {
            XlsxRow& row = rows[i];
            // Cuts or pads the row to the header width. With no header left the width is 0, and
            // every row then counts as empty below.
            row.cells.resize(size_t(width));
            // A formula beyond the last header must not count, or it would keep a row that is
            // otherwise empty.
            std::erase_if(row.formulasWithoutValue, [width](int c) { return c >= width; });
            // A blank row is dropped unless a formula without a value stands under one of the
            // headers; such a row is kept with its mark for the caller.
            if (row.formulasWithoutValue.empty() && std::all_of(row.cells.begin(), row.cells.end(), blank)) continue;
            if (int(out.sheet.rows.size()) >= maxRows)
                throw dorvik::Error(dorvik::Code::InvalidArgument, ExcelService::tooManyRowsKey,
                                    QStringLiteral("more than %1 rows").arg(maxRows));
            out.sheet.rows.push_back(std::move(row));
        }
    } catch (...) {
        // Rows and headers gathered before the failure are thrown away, so no half-read sheet
        // leaves with the error.
        out.sheet = {};
        out.failure = std::current_exception();
    }
    return out;
}

QFuture<ParsedSheet> parseSheetOnWorker(QString path, XlsxLimits limits, int maxRows) {
    return QtConcurrent::run([path = std::move(path), limits, maxRows] { return parseHeadedSheet(path, limits, maxRows); });
}

QCoro::Task<std::vector<ExcelRow>> importRows(QString path, const std::vector<Column>& columns, XlsxLimits limits,
                                              int maxRows) {
    QFuture<Parsed> parsing = parseOnWorker(std::move(path), columns, limits, maxRows);
    Parsed parsed = co_await parsing;
    // Rethrown in the awaiting coroutine, so callers catch a read failure as if the file had been
    // parsed in place.
    if (parsed.failure) std::rethrow_exception(parsed.failure);
    co_return std::move(parsed.rows);
}

// A price cell as an amount of the currency's main unit ("15,5" and 15.5 alike), stored by
// the currency's rule; 0 when empty, unreadable or negative.
qint64 storedPrice(const docdb::Value& cell, const QString& devise) {
    const std::optional<docdb::Value> amount = Money::parseTaux(cell);
    if (!amount) return 0;
    const double major = amount->toDouble();
    // The finite test is needed on its own: a NaN is not <= 0 and would otherwise pass as a price.
    if (!std::isfinite(major) || major <= 0) return 0;
    return Money::montantMajeurToStored(major, devise);
}

QString textOf(const docdb::Map& fields, const QString& key) {
    return XlsxReader::cellText(fields.value(key));
}

// The documents of an import gathered into batches: each committed whole through the offline-safe
// path, its rows created together or failed together with the batch's refusal.
class BatchedImport {
public:
    BatchedImport(docdb::Database db, WriteGuardService& guard, QString label, int total, ExcelImportProgress progress)
        : db_(std::move(db)), guard_(guard), label_(std::move(label)), total_(total), progress_(std::move(progress)),
          batch_(db_.batch()) {}

    // Whether `documents` more still fit in the open batch.
    bool fits(int documents) const { return documents_ + documents <= ExcelService::documentsPerBatch; }
    // A document of the open batch, for the row of that number (0: a document of no row).
    void add(const docdb::DocumentReference& ref, const docdb::Map& data, int row) {
        // Does not test for room: the caller asks fits() first and flushes when it says no.
        batch_.set(ref, data);
        ++documents_;
        if (row > 0) rows_.push_back(row);
    }
    // For a row that never entered a batch. It counts as handled at once, but the progress
    // callback hears of it only at the next flush that commits something.
    void fail(int row, QString reason) {
        summary_.failed.push_back({row, std::move(reason)});
        ++handled_;
    }
    // Commits the open batch; false when it was refused (its rows then count as failed).
    QCoro::Task<bool> flush() {
        // Nothing to commit is a success, and progress is not called.
        if (documents_ == 0) co_return true;
        // The batch and its rows are taken out and the members reset before the wait, so the
        // result below is settled against exactly the rows that were sent.
        docdb::WriteBatch batch = std::exchange(batch_, db_.batch());
        std::vector<int> rows = std::exchange(rows_, {});
        documents_ = 0;
        const BatchRefusal refused = co_await commitBatchOfflineSafeRefusal(guard_, std::move(batch), label_);
        // One refusal fails all rows of the batch with the same reason. On success rows are
        // counted, not documents: three products and one new category add 3 to created.
        if (refused) {
            const QString reason = ExcelService::failureText(refused.error);
            for (int row : rows) summary_.failed.push_back({row, reason});
        } else {
            summary_.created += int(rows.size());
        }
        handled_ += int(rows.size());
        if (progress_) progress_(handled_, total_);
        // The bar paints and the guard's own work moves on between batches.
        co_await yieldToEventLoop();
        co_return !refused;
    }
    ExcelImportSummary finish() {
        // Failures are not recorded in sheet order. If row 5 is invalid it is noted at once, and
        // if the batch holding rows 2 to 4 is refused later the list reads 5, 2, 3, 4 until
        // sorted.
        std::stable_sort(summary_.failed.begin(), summary_.failed.end(),
                         [](const ExcelRowFailure& a, const ExcelRowFailure& b) { return a.number < b.number; });
        // Moves the summary out, so call this once, after the last flush.
        return std::move(summary_);
    }

private:
    // Must stay declared before batch_, which the constructor makes from it.
    docdb::Database db_;
    WriteGuardService& guard_;
    QString label_;
    int total_;
    ExcelImportProgress progress_;
    docdb::WriteBatch batch_;
    // Sheet numbers of the rows in the open batch. Shorter than documents_ when the batch also
    // holds new categories.
    std::vector<int> rows_;
    int documents_ = 0;
    int handled_ = 0;
    ExcelImportSummary summary_;
};

// The shop's categories by exact name, the first read winning; those made during the import
// join them.
QCoro::Task<QHash<QString, Categorie>> shopCategories(WriteGuardService& guard, docdb::Database db, QString boutiqueId) {
    QHash<QString, Categorie> byName;
    // A query that fails is not caught here: it ends the product import before a batch is opened.
    // Only a single unreadable category is passed over.
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, Categorie::get(db, boutiqueId));
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        try {
            Categorie c = Categorie::fromJson(doc.id(), doc.data());
            if (!byName.contains(c.nom)) byName.insert(c.nom, std::move(c));
        } catch (const records::RecordError&) {
            // a damaged category matches no row; a new one of the name is made if needed
        }
    }
    co_return byName;
}

}  // namespace

QString ExcelService::defaultDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ExcelService::generateTemplate() const {
    const QString path = QDir(documentsFolder_).filePath(templateClients);
    // Headings in the order of clientColumns(), since importClients() reads by position and skips
    // row 1.
    XlsxTemplateWriter::write(path, sheetClients,
                              {QStringLiteral("Nom"), QStringLiteral("Téléphone"), QStringLiteral("Adresse")});
    return path;
}

const QStringList& ExcelService::produitHeaders() {
    static const QStringList headers{QStringLiteral("Nom"),         QStringLiteral("Prix Vente"), QStringLiteral("Prix Achat"),
                                     QStringLiteral("Stock"),       QStringLiteral("Description"), QStringLiteral("Code Barres"),
                                     QStringLiteral("Catégorie")};
    return headers;
}

QString ExcelService::generateProduitsTemplate() const {
    const QString path = QDir(documentsFolder_).filePath(templateProduits);
    // The index of "Code Barres", 5 in the list above, is looked up so that it follows a change of
    // order. The text must match the heading exactly, or indexOf gives -1.
    XlsxTemplateWriter::write(path, sheetProduits, produitHeaders(), {int(produitHeaders().indexOf(QStringLiteral("Code Barres")))});
    return path;
}

QCoro::Task<std::vector<ExcelRow>> ExcelService::importClients(QString path) const {
    co_return co_await importRows(std::move(path), clientColumns(), limits_, maxRows_);
}

QCoro::Task<std::vector<ExcelRow>> ExcelService::importProduits(QString path) const {
    co_return co_await importRows(std::move(path), produitColumns(), limits_, maxRows_);
}

// Unlike importClients() and importProduits(), keeps the sheet's own headings, so the caller
// decides which column feeds which field.
QCoro::Task<ExcelSheet> ExcelService::readHeadedSheet(QString path) const {
    QFuture<ParsedSheet> parsing = parseSheetOnWorker(std::move(path), limits_, maxRows_);
    ParsedSheet parsed = co_await parsing;
    if (parsed.failure) std::rethrow_exception(parsed.failure);
    co_return std::move(parsed.sheet);
}

// Needs a pointer that holds an exception. It is rethrown because its type and key can only be
// seen by catching it; only the too-many-rows text has its {max} filled in, and others come back
// unchanged.
QString ExcelService::failureText(const std::exception_ptr& error) {
    QString text = CatalogueFeedback::failureText(error);
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        if (e.translationKey() == tooManyRowsKey) text.replace(QStringLiteral("{max}"), QString::number(maxImportRows));
    } catch (...) {
    }
    return text;
}

QCoro::Task<ExcelImportSummary> ExcelService::saveClientsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                                     ExcelImportProgress progress) const {
    // Throws before anything is written when the user lacks the right, so the whole import fails
    // rather than each row.
    CatalogueRights::require(session_, UserAction::ajouterModifierClients);
    const docdb::CollectionReference clients = db_.collection(ClientKeys::collection);
    BatchedImport batches(db_, guard_, QStringLiteral("excel.importClients"), int(rows.size()), std::move(progress));
    for (const ExcelRow& row : rows) {
        docdb::Map data;
        try {
            data = Customer::newDocument(shop, row.fields);
        } catch (...) {
            // The row is recorded and takes no place in the batch; the rows after it are still
            // tried.
            batches.fail(row.number, failureText(std::current_exception()));
            continue;
        }
        // The result can be ignored: a refusal is already in the summary, and no later customer
        // depends on an earlier batch.
        if (!batches.fits(1)) co_await batches.flush();
        batches.add(clients.doc(), data, row.number);
    }
    // Commits the last, partly filled batch. Without it those rows would be neither created nor
    // reported.
    co_await batches.flush();
    co_return batches.finish();
}

QCoro::Task<ExcelImportSummary> ExcelService::saveProduitsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                                      ExcelImportProgress progress) const {
    CatalogueRights::require(session_, UserAction::ajouterModifierDesProduits);
    QHash<QString, Categorie> categories = co_await shopCategories(guard_, db_, shop.id);
    // The categories made in the open batch: forgotten when it is refused, so a later row makes
    // its category again instead of pointing at one that was never written.
    QStringList madeInBatch;
    const docdb::Map boutique = shop.toJson();
    const docdb::CollectionReference produits = db_.collection(P::collection);
    const docdb::CollectionReference categoriesRef = db_.collection(CategorieKeys::collection);
    BatchedImport batches(db_, guard_, QStringLiteral("excel.importProduits"), int(rows.size()), std::move(progress));
    // Takes the result of each flush. The list is cleared in both cases, because the next batch
    // starts with no category of its own.
    const auto settle = [&](bool landed) {
        if (!landed)
            for (const QString& nom : madeInBatch) categories.remove(nom);
        madeInBatch.clear();
    };
    for (const ExcelRow& row : rows) {
        const docdb::Map& fields = row.fields;
        try {
            const QString nom = records::requiredText(fields, P::nom);
            QString nomCategorie = textOf(fields, P::categorie);
            // Only a blank name falls back to this one. Others are looked up as typed, without
            // trimming.
            if (nomCategorie.trimmed().isEmpty()) nomCategorie = sansCategorie;
            const bool newCategorie = !categories.contains(nomCategorie);
            // The right to add categories is asked only of rows that bring a new one; without it
            // that row fails and rows with known categories still go through.
            if (newCategorie) CatalogueRights::require(session_, UserAction::ajouterModifierCategorie);
            // A new category and its product need two places in the same batch. With one place
            // left the batch is flushed first, so the product is not written while its category is
            // refused.
            if (!batches.fits(newCategorie ? 2 : 1)) settle(co_await batches.flush());
            // Asked again instead of using newCategorie, because a refused flush just above may
            // have removed the category this row counted on. The batch is then empty, so the extra
            // document has room.
            if (!categories.contains(nomCategorie)) {
                const docdb::Map data = CatalogueCreation::categorieData(docdb::Map{
                    {CategorieKeys::boutique, boutique}, {CategorieKeys::nom, nomCategorie}, {CategorieKeys::description, nomCategorie}});
                const docdb::DocumentReference ref = categoriesRef.doc();
                batches.add(ref, data, 0);
                // Known at once, before the commit, so later rows of the name share this document
                // instead of making another.
                categories.insert(nomCategorie, Categorie::fromJson(ref.id(), data));
                madeInBatch << nomCategorie;
            }
            const QString code = textOf(fields, P::codeBarres);
            // The product carries a copy of the category's data, so the category must be in the
            // map by this point.
            const docdb::Map data = CatalogueCreation::produitData(docdb::Map{
                {P::nom, nom},
                {P::prixVente, storedPrice(fields.value(P::prixVente), shop.devise)},
                {P::prixAchat, storedPrice(fields.value(P::prixAchat), shop.devise)},
                {P::suivreStock, true},
                {P::stock, fields.value(P::stock)},
                {P::categorie, categories.value(nomCategorie).toJson()},
                {P::description, textOf(fields, P::description)},
                {P::codeBarres, code.isEmpty() ? docdb::Array{} : docdb::Array{docdb::Value(code)}},
            });
            batches.add(produits.doc(), data, row.number);
        } catch (...) {
            batches.fail(row.number, failureText(std::current_exception()));
        }
    }
    // The last batch is committed before finish() hands out the summary, so its rows are counted
    // as created or failed.
    settle(co_await batches.flush());
    co_return batches.finish();
}
