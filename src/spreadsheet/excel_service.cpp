#include "spreadsheet/excel_service.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/categorie.h"
#include "catalogue/failure_text.h"
#include "catalogue/produit.h"
#include "customers/customer_directory.h"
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

#include <cmath>
#include <exception>

namespace P = ProduitKeys;

namespace {

// How a column's cell becomes the row's field: its text, or its value (0 when empty).
struct Column {
    QString key;
    bool asText;
};

const std::vector<Column>& clientColumns() {
    static const std::vector<Column> columns{{ClientKeys::nom, true}, {ClientKeys::telephone, true}, {ClientKeys::adresse, true}};
    return columns;
}

const std::vector<Column>& produitColumns() {
    static const std::vector<Column> columns{{P::nom, true},         {P::prixVente, false}, {P::prixAchat, false},
                                             {P::stock, false},      {P::description, true}, {P::codeBarres, true},
                                             {P::categorie, true}};
    return columns;
}

// A long import hands the event loop a turn now and then, so its progress is drawn and the
// guarded writes it started move on.
constexpr int kRowsPerTurn = 20;

QCoro::Task<void> yieldToEventLoop() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
}

struct Parsed {
    std::vector<ExcelRow> rows;
    std::exception_ptr failure;
};

Parsed parseRows(const QString& path, const std::vector<Column>& columns, const XlsxLimits& limits) {
    Parsed out;
    try {
        for (const XlsxRow& row : XlsxReader::readFirstSheet(path, int(columns.size()), limits)) {
            if (row.number == 1) continue;  // the header row, whatever it holds
            const docdb::Value& first = row.cells.front();
            if (first.isNull() || (first.isString() && first.toString().isEmpty())) continue;
            ExcelRow r{row.number, {}};
            for (size_t i = 0; i < columns.size(); ++i) {
                const docdb::Value& cell = row.cells[i];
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
QFuture<Parsed> parseOnWorker(QString path, const std::vector<Column>& columns, XlsxLimits limits) {
    return QtConcurrent::run([path = std::move(path), &columns, limits] { return parseRows(path, columns, limits); });
}

QCoro::Task<std::vector<ExcelRow>> importRows(QString path, const std::vector<Column>& columns, XlsxLimits limits) {
    QFuture<Parsed> parsing = parseOnWorker(std::move(path), columns, limits);
    Parsed parsed = co_await parsing;
    if (parsed.failure) std::rethrow_exception(parsed.failure);
    co_return std::move(parsed.rows);
}

// A price cell as an amount of the currency's main unit ("15,5" and 15.5 alike), stored by
// the currency's rule; 0 when empty, unreadable or negative.
qint64 storedPrice(const docdb::Value& cell, const QString& devise) {
    const std::optional<docdb::Value> amount = Money::parseTaux(cell);
    if (!amount) return 0;
    const double major = amount->toDouble();
    if (!std::isfinite(major) || major <= 0) return 0;
    return Money::montantMajeurToStored(major, devise);
}

QString textOf(const docdb::Map& fields, const QString& key) {
    return XlsxReader::cellText(fields.value(key));
}

using RowWrite = std::function<void(const docdb::Map& fields)>;

// Writes each row in order; a row whose write throws is counted as failed with the text of
// its failure, and the next one goes on.
QCoro::Task<ExcelImportSummary> writeEachRow(const std::vector<ExcelRow>& rows, const RowWrite& write,
                                             const ExcelImportProgress& progress) {
    ExcelImportSummary summary;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        try {
            write(rows[size_t(i)].fields);
            ++summary.created;
        } catch (...) {
            summary.failed.push_back({rows[size_t(i)].number, CatalogueFeedback::failureText(std::current_exception())});
        }
        if (progress) progress(i + 1, total);
        if ((i + 1) % kRowsPerTurn == 0) co_await yieldToEventLoop();
    }
    co_return summary;
}

// The shop's categories by exact name, the first read winning; those made during the import
// join them.
QCoro::Task<QHash<QString, Categorie>> shopCategories(QString boutiqueId) {
    QHash<QString, Categorie> byName;
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(Categorie::get(boutiqueId));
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
    XlsxTemplateWriter::write(path, sheetClients,
                              {QStringLiteral("Nom"), QStringLiteral("Téléphone"), QStringLiteral("Adresse")});
    return path;
}

QString ExcelService::generateProduitsTemplate() const {
    const QString path = QDir(documentsFolder_).filePath(templateProduits);
    XlsxTemplateWriter::write(path, sheetProduits,
                              {QStringLiteral("Nom"), QStringLiteral("Prix Vente"), QStringLiteral("Prix Achat"),
                               QStringLiteral("Stock"), QStringLiteral("Description"), QStringLiteral("Code Barres"),
                               QStringLiteral("Catégorie")});
    return path;
}

QCoro::Task<std::vector<ExcelRow>> ExcelService::importClients(QString path) const {
    co_return co_await importRows(std::move(path), clientColumns(), limits_);
}

QCoro::Task<std::vector<ExcelRow>> ExcelService::importProduits(QString path) const {
    co_return co_await importRows(std::move(path), produitColumns(), limits_);
}

QCoro::Task<ExcelImportSummary> ExcelService::saveClientsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                                     ExcelImportProgress progress) const {
    const CustomerDirectory directory(db_);
    const RowWrite write = [&](const docdb::Map& fields) { directory.create(shop, fields); };
    co_return co_await writeEachRow(rows, write, progress);
}

QCoro::Task<ExcelImportSummary> ExcelService::saveProduitsToFirestore(std::vector<ExcelRow> rows, Boutique shop,
                                                                      ExcelImportProgress progress) const {
    QHash<QString, Categorie> categories = co_await shopCategories(shop.id);
    const docdb::Map boutique = shop.toJson();
    const RowWrite write = [&](const docdb::Map& fields) {
        // Checked before the category, so that a row bound to fail leaves no new category.
        CatalogueRights::require(UserAction::ajouterModifierDesProduits);
        const QString nom = records::requiredText(fields, P::nom);

        QString nomCategorie = textOf(fields, P::categorie);
        if (nomCategorie.trimmed().isEmpty()) nomCategorie = sansCategorie;
        auto found = categories.find(nomCategorie);
        if (found == categories.end()) {
            const docdb::Map data{{CategorieKeys::boutique, boutique},
                                  {CategorieKeys::nom, nomCategorie},
                                  {CategorieKeys::description, nomCategorie}};
            const docdb::DocumentReference ref = Categorie::create(data);
            found = categories.insert(nomCategorie, Categorie::fromJson(ref.id(), data));
        }

        const QString code = textOf(fields, P::codeBarres);
        Produit::create(docdb::Map{
            {P::nom, nom},
            {P::prixVente, storedPrice(fields.value(P::prixVente), shop.devise)},
            {P::prixAchat, storedPrice(fields.value(P::prixAchat), shop.devise)},
            {P::suivreStock, true},
            {P::stock, fields.value(P::stock)},
            {P::categorie, found->toJson()},
            {P::description, textOf(fields, P::description)},
            {P::codeBarres, code.isEmpty() ? docdb::Array{} : docdb::Array{docdb::Value(code)}},
        });
    };
    co_return co_await writeEachRow(rows, write, progress);
}
