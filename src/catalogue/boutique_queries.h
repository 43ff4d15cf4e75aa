#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "session/section.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

// What a shop's screens list beyond the shop's own document.
namespace BoutiqueQueries {

// The shops of the session user's enterprise, in the query's order; a document that is no
// readable shop is skipped and logged. Fails without a session user or enterprise map.
QCoro::Task<std::vector<Boutique>> getList(docdb::Database db, platform::KeyValueStore& store);
docdb::Query getUtilisateurs(const docdb::Database& db, const QString& boutiqueId);
// The shop's waiters.
docdb::Query getServeurs(const docdb::Database& db, const QString& boutiqueId);
docdb::Query getClients(const docdb::Database& db, const QString& boutiqueId);
QCoro::Task<std::vector<Section>> getSections(docdb::Database db, QString boutiqueId);
// Sales (false) or pro-forma orders (true), newest first.
docdb::Query getCommandes(const docdb::Database& db, const QString& boutiqueId, bool proFormat);

}  // namespace BoutiqueQueries
