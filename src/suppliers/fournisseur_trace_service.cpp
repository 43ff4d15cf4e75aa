/*
 * Records deletions on supplier documents and reads them back for one supplier. log() gathers the
 * shop, supplier, document and user into one map and hands it to the guarded write; loadTraces()
 * runs query() and returns the stored maps. The two treat failure differently: log() turns it into
 * a warning, while loadTraces() lets it reach the caller.
 */
#include "suppliers/fournisseur_trace_service.h"

#include "clock/clock.h"
#include "errors/what_of.h"
#include "foundation/offline_safe.h"
#include "session/session_user_source.h"
#include "suppliers/trace_fournisseur_keys.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFournisseurTrace, "dorvik.suppliers.trace")

namespace TFK = TraceFournisseurKeys;

void FournisseurTraceService::log(const QString& action, const docdb::Map& boutique, const QString& documentId,
                                  const QString& documentNumero, const QString& documentType, const docdb::Map& fournisseur,
                                  const docdb::Map& payload) const noexcept {
    // The building of the map is inside the try as well, because an exception leaving a noexcept
    // function would end the program.
    try {
        const std::optional<Utilisateur> user = s_.session.user();
        if (!user) return;
        docdb::Map trace;
        trace.insert(TFK::action, action);
        trace.insert(TFK::boutique, docdb::Value(boutique));
        trace.insert(TFK::fournisseur, docdb::Value(fournisseur));
        trace.insert(TFK::documentType, documentType);
        trace.insert(TFK::documentId, documentId);
        trace.insert(TFK::documentNumero, documentNumero);
        trace.insert(TFK::payload, docdb::Value(payload));
        trace.insert(TFK::date, docdb::Value(s_.clock.now()));
        // The user is stored as a copy, so the trace keeps the details as they were when it was
        // written.
        trace.insert(TFK::utilisateur, docdb::Value(user->toJson()));
        guardedAdd(s_.guard, s_.db.collection(TFK::collection), trace);
    } catch (...) {
        // The deletion it follows is done; a missing trace must not undo or hide it.
        qCWarning(lcFournisseurTrace).noquote() << "supplier trace not written:" << dorvik::whatOf(std::current_exception());
    }
}

// log() writes no separate shop or supplier id, so a trace is found here through the ids inside
// the maps it was given. The limit applies after the descending sort by date: of 130 traces, the
// 30 oldest are left out.
docdb::Query FournisseurTraceService::query(const QString& boutiqueId, const QString& fournisseurId) const {
    return s_.db.collection(TFK::collection)
        .whereEqualTo(TFK::boutiqueId, boutiqueId)
        .whereEqualTo(TFK::fournisseurId, fournisseurId)
        .orderBy(TFK::date, true)
        .limit(kLoadLimit);
}

QCoro::Task<std::vector<docdb::Map>> FournisseurTraceService::loadTraces(QString boutiqueId, QString fournisseurId) const {
    auto reading = getQueryOfflineSafe(s_.guard, query(boutiqueId, fournisseurId));
    const docdb::QuerySnapshot snap = co_await reading;
    std::vector<docdb::Map> traces;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        docdb::Map m = doc.data();
        // log() puts no id in the trace, so it is taken from the document.
        m.insert(TFK::id, doc.id());
        traces.push_back(std::move(m));
    }
    co_return traces;
}
