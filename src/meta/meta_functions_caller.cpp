#include "meta/meta_functions_caller.h"

#include "session/callable_functions.h"

QCoro::Task<docdb::Map> MetaFunctionsCaller::call(QString name, docdb::Map payload) const {
    // The client already answers an empty map for a list, a scalar or nothing.
    auto calling = callable_.call(std::move(name), std::move(payload));
    docdb::Map result = co_await calling;
    co_return result;
}
