// 5,000 customer rows saved through the import service (the right checked once, the documents
// built as a new customer's, committed 450 at a time through the offline-safe path, the progress
// told and the event loop given a turn between batches), against the same documents committed in
// batches of 450 directly on the engine, each on a fresh store; and the read of the 5,000-row
// workbook the rows come from.
#include "app_indexes/application_indexes.h"
#include "bench_process.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/write_guard_service.h"
#include "orders/client_keys.h"
#include "orders/customer.h"
#include "platform/key_value_store.h"
#include "session/boutique.h"
#include "session/local_session.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "spreadsheet/excel_service.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <memory>
#include <optional>

using namespace docdb;

namespace {

constexpr int kRows = 5000;

// The signed-in admin the benches write as, read from the process's store.
const LocalSessionUserSource& benchSession() {
    static const LocalSessionUserSource session{benchProcess().store()};
    return session;
}

Boutique shop() {
    Boutique b;
    b.id = QStringLiteral("b1");
    b.nom = QStringLiteral("Boutique Centre");
    b.devise = QStringLiteral("GNF");
    return b;
}

std::vector<ExcelRow> rows() {
    std::vector<ExcelRow> out;
    for (int i = 0; i < kRows; ++i)
        out.push_back({i + 2, Map{{ClientKeys::nom, QStringLiteral("Client %1 Camara").arg(i)},
                                  {ClientKeys::telephone, QStringLiteral("62%1").arg(i, 7, 10, QLatin1Char('0'))},
                                  {ClientKeys::adresse, QStringLiteral("Kaloum")}}});
    return out;
}

// A store of its own for one iteration, with the application's indexes, an administrator signed in.
// The session user is held in the local store: without one open, the import's right check
// finds nobody signed in and refuses.
struct FreshStore {
    QTemporaryDir dir;
    std::shared_ptr<LocalClient> client;
    FreshStore() {
        client = LocalClient::open(dir.path() + QStringLiteral("/bench.db"), benchProcess().clock());
        declareApplicationIndexes(*client);
        benchProcess().useDatabase(client);
        benchProcess().store().open(dir.path() + QStringLiteral("/kv"));
        Utilisateur admin;
        admin.id = QStringLiteral("u1");
        admin.nom = QStringLiteral("Awa");
        LocalSession::setSessionUser(benchProcess().store(), admin);
    }
    ~FreshStore() { benchProcess().store().close(); }
};

template <typename T>
T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

void BM_ImportClients_5000_Service(benchmark::State& state) {
    const std::vector<ExcelRow> input = rows();
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<FreshStore> store;
        store.emplace();
        const ExcelService service(benchSession(), benchProcess().db(), benchProcess().guard(), store->dir.path());
        int reports = 0;
        state.ResumeTiming();
        const ExcelImportSummary summary = run(service.saveClientsToFirestore(input, shop(), [&](int, int) { ++reports; }));
        state.PauseTiming();
        created = summary.created;
        benchmark::DoNotOptimize(reports);
        store.reset();
        state.ResumeTiming();
    }
    if (created != kRows) state.SkipWithError("not every row was created");
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ImportClients_5000_Service)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Baseline_Batches450_5000_Engine(benchmark::State& state) {
    const std::vector<ExcelRow> input = rows();
    const Boutique b = shop();
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<FreshStore> store;
        store.emplace();
        Database& db = benchProcess().db();
        state.ResumeTiming();
        const CollectionReference clients = db.collection(ClientKeys::collection);
        for (size_t start = 0; start < input.size(); start += ExcelService::documentsPerBatch) {
            WriteBatch batch = db.batch();
            const size_t end = std::min(input.size(), start + size_t(ExcelService::documentsPerBatch));
            for (size_t i = start; i < end; ++i) batch.set(clients.doc(), Customer::newDocument(b, input[i].fields));
            QCoro::waitFor(batch.commit());
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_Baseline_Batches450_5000_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The workbook as a spreadsheet program would leave it: a header and 5,000 lines.
QString writeWorkbook(const QString& path) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Clients");
    worksheet_write_string(ws, 0, 0, "Nom", nullptr);
    worksheet_write_string(ws, 0, 1, "Téléphone", nullptr);
    worksheet_write_string(ws, 0, 2, "Adresse", nullptr);
    for (int i = 0; i < kRows; ++i) {
        worksheet_write_string(ws, lxw_row_t(i + 1), 0, QStringLiteral("Client %1 Camara").arg(i).toUtf8().constData(), nullptr);
        worksheet_write_number(ws, lxw_row_t(i + 1), 1, 620000000 + i, nullptr);
        worksheet_write_string(ws, lxw_row_t(i + 1), 2, "Kaloum", nullptr);
    }
    workbook_close(wb);
    return path;
}

void BM_ReadWorkbook_5000(benchmark::State& state) {
    FreshStore store;
    const QString path = writeWorkbook(store.dir.path() + QStringLiteral("/clients.xlsx"));
    const ExcelService service(benchSession(), benchProcess().db(), benchProcess().guard(), store.dir.path());
    size_t read = 0;
    for (auto _ : state) read = run(service.importClients(path)).size();
    if (read != size_t(kRows)) state.SkipWithError("not every row was read");
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ReadWorkbook_5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
