#pragma once

#include "docdb/database.h"
#include "hr/hr_sources.h"
#include "hr/pointage_device.h"

#include <QCoro/QCoroTask>
#include <QString>

class CallableFunctions;

// A company's biometric terminals: registered and changed by who manages time entries
// (gererPointages), through the guarded writes, which return at once; the list; and the
// server address the back end answers for a terminal.
class PointageDeviceService {
public:
    explicit PointageDeviceService(HrSources sources);

    bool canManage() const;

    // A new terminal from the form's map: active with no punch, stamped; no secret (the back
    // end makes it on the first ask of the address).
    docdb::DocumentReference create(docdb::Map data) const;
    // The given keys written as they are, stamped.
    void update(const PointageDevice& device, docdb::Map data) const;
    // The company's terminals by name (a query for the screen to page through).
    docdb::Query paginate(const QString& entrepriseId) const;

    // What the terminal is given: the back end's public base + "/biometricClock/" + the
    // terminal's secret. Throws CallableError as the back end refuses (none configured:
    // "failed-precondition").
    static QCoro::Task<QString> serverAddress(CallableFunctions& callables, QString deviceId);

private:
    docdb::CollectionReference devices() const;
    HrSources sources_;
};
