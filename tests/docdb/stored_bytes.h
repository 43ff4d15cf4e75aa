#pragma once

#include "docdb/types.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What the codec's tests share: the error code a call throws, and a stored one-field document.
namespace stored_bytes {

// The database error's code f throws, empty when it throws none.
inline QString codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const docdb::Error& e) {
        return e.code();
    }
    return QString();
}

// A one-field document {"a": <value>} from its bytes as stored.
inline QByteArray documentHolding(const QByteArray& value) { return QByteArray("\x0a\x01\x01" "a", 4) + value; }

}  // namespace stored_bytes
