/*
 * Registers, changes and lists a company's terminals, and asks the back end for a terminal's
 * server address. Both writes check the right first, keep the caller from setting the sync status,
 * add a server timestamp and hand the map to the guarded writes. The list is only built as a query
 * here, for a model to run.
 */
#include "hr/pointage_device_service.h"

#include "foundation/offline_safe.h"
#include "hr/hr_rights.h"
#include "hr/pointage_device_keys.h"
#include "session/callable_functions.h"

namespace PointageDeviceServiceKeys = PointageDeviceKeys;

PointageDeviceService::PointageDeviceService(HrSources sources) : sources_(std::move(sources)) {}

bool PointageDeviceService::canManage() const { return HrRights::may(sources_.session, UserAction::gererPointages); }

docdb::CollectionReference PointageDeviceService::devices() const {
    return sources_.db.collection(PointageDeviceServiceKeys::collection);
}

docdb::DocumentReference PointageDeviceService::create(docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererPointages);
    // The sync status is the back end's: a new terminal starts without it.
    data.remove(PointageDeviceServiceKeys::derniereSync);
    data.remove(PointageDeviceServiceKeys::derniereErreur);
    data.insert(PointageDeviceServiceKeys::punchesRecus, qint64(0));
    // A missing or null switch becomes true; an explicit false is kept.
    if (data.value(PointageDeviceServiceKeys::actif).isNull()) data.insert(PointageDeviceServiceKeys::actif, true);
    data.insert(PointageDeviceServiceKeys::createdAt, docdb::FieldValue::serverTimestamp());
    (void)PointageDevice::fromJson(QString(), data);
    // Reached only when the map above parses as a terminal, so a field of the wrong kind throws
    // before anything is written.
    return guardedAdd(sources_.guard, devices(), data);
}

void PointageDeviceService::update(const PointageDevice& device, docdb::Map data) const {
    HrRights::require(sources_.session, UserAction::gererPointages);
    // Without this, values read before the edit could overwrite a sync recorded since.
    for (const QString& k : {PointageDeviceServiceKeys::derniereSync, PointageDeviceServiceKeys::punchesRecus,
                             PointageDeviceServiceKeys::derniereErreur})
        data.remove(k);
    data.insert(PointageDeviceServiceKeys::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(sources_.guard, devices().doc(device.id), data);
}

docdb::Query PointageDeviceService::paginate(const QString& entrepriseId) const {
    return devices().whereEqualTo(PointageDeviceServiceKeys::entrepriseId, entrepriseId).orderBy(PointageDeviceServiceKeys::nom, false);
}

// The id is taken by value so that it lives in the coroutine; callables is a reference and must
// outlive the task.
QCoro::Task<QString> PointageDeviceService::serverAddress(CallableFunctions& callables, QString deviceId) {
    auto asking = callables.call(PointageDeviceServiceKeys::addressCallable,
                                 docdb::Map{{PointageDeviceServiceKeys::callableDeviceId, deviceId}});
    const docdb::Map answer = co_await asking;
    co_return answer.value(PointageDeviceServiceKeys::callableUrl).toString();
}
