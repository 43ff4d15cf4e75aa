#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

class CallableFunctions;

// The back end's callables as the Meta services and the product assistant call them: a name
// and a payload in, the answer's map out (an empty map for any other answer). The callable
// client's errors reach the caller unchanged.
class MetaFunctionsCaller {
public:
    explicit MetaFunctionsCaller(CallableFunctions& callable) : callable_(callable) {}
    QCoro::Task<docdb::Map> call(QString name, docdb::Map payload) const;

private:
    CallableFunctions& callable_;
};
