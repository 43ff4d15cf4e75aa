#pragma once

#include "docdb/database.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

// The trail of the deletions made on supplier documents ("traces_fournisseur"): a payment, a
// delivery or a receipt marked deleted leaves one trace, written after the deletion's own
// write; a trace that cannot be written never stops the deletion.
class FournisseurTraceService {
public:
    static constexpr int kLoadLimit = 100;

    explicit FournisseurTraceService(SupplierSources sources) : s_(sources) {}

    // One trace dated now, by the signed-in user, added without waiting. Never fails: nobody
    // signed in or a refused write leaves no trace and says nothing.
    void log(const QString& action, const docdb::Map& boutique, const QString& documentId, const QString& documentNumero,
             const QString& documentType, const docdb::Map& fournisseur, const docdb::Map& payload) const noexcept;
    // The supplier's traces in the shop, newest first, at most kLoadLimit; each its stored map
    // with "id" added. A read error reaches the caller.
    QCoro::Task<std::vector<docdb::Map>> loadTraces(QString boutiqueId, QString fournisseurId) const;
    docdb::Query query(const QString& boutiqueId, const QString& fournisseurId) const;

private:
    SupplierSources s_;
};
