#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <vector>

struct SessionServices;

// Process-wide state shared by the local session's files.
namespace LocalSession::detail {

struct State {
    docdb::ListenerRegistration user;
    docdb::ListenerRegistration entreprise;
    std::map<QString, docdb::ListenerRegistration> shops;
    // Moves on at every sign-out: work started before it writes nothing back afterwards.
    quint64 generation = 0;
    std::function<void()> signedOut;
    std::function<void()> migration;
    std::vector<std::function<QCoro::Task<void>()>> disposers;
};
State& state();

bool signedIn(const SessionServices& session);
bool hasUser(const SessionServices& session);
QString textOf(const docdb::Value& v);

}  // namespace LocalSession::detail
