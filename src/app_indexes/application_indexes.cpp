/*
 * Collects the index tables from the module list once per process and declares them on each
 * database opened here, so callers of openApplicationDatabase receive a client that already has
 * them.
 */
#include "app_indexes/application_indexes.h"

#include "app_indexes/application_modules.h"
#include "docdb/local_client.h"

const std::vector<docdb::IndexTable>& applicationIndexTables() {
    // Built on first use and then kept, so the reference stays valid.
    static const std::vector<docdb::IndexTable> tables = [] {
        std::vector<docdb::IndexTable> out;
        for (const Module& m : applicationModules()) out.push_back(m.indexes);
        return out;
    }();
    return tables;
}

void declareApplicationIndexes(docdb::LocalClient& client) {
    docdb::declareIndexes(client, applicationIndexTables());
}

std::shared_ptr<docdb::LocalClient> openApplicationDatabase(const QString& file, platform::Clock& clock) {
    auto client = docdb::LocalClient::open(file, clock);
    declareApplicationIndexes(*client);
    return client;
}
