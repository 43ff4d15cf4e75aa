#include "session/session_user.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/local_session.h"

#include <QDebug>
#include <QPointer>

#include <map>

namespace LocalSession {

namespace {

struct Held {
    // The store whose copy is held and followed: a test's second world brings its own.
    QPointer<platform::KeyValueStore> watched;
    QMetaObject::Connection connection;
    bool known = false;     // raw/user describe the store's current copy
    docdb::Value raw;       // the stored copy user was decoded from
    std::optional<Utilisateur> user;
    std::map<int, SessionUserObserver> observers;
    std::map<int, SessionShopsObserver> shopsObservers;
    int nextId = 0;
};

Held& held() {
    static Held h;
    return h;
}

// A closed store reads as no session.
docdb::Value storedCopy(platform::KeyValueStore& store) {
    if (!store.isOpen() || !store.hasData(LocalKeys::user)) return {};
    return store.read(LocalKeys::user);
}

bool sameUser(const std::optional<Utilisateur>& a, const std::optional<Utilisateur>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->toJson() == b->toJson();
}

void hold(docdb::Value raw, std::optional<Utilisateur> user) {
    Held& h = held();
    const bool changed = !h.known || !sameUser(h.user, user);
    h.known = true;
    h.raw = std::move(raw);
    h.user = std::move(user);
    if (!changed) return;
    const auto observers = h.observers;  // an observer may remove itself
    for (const auto& [id, observer] : observers) observer(h.user);
}

// Brings the held value up to the stored copy; decodes only when the copy differs.
void follow(platform::KeyValueStore& store) {
    docdb::Value raw = storedCopy(store);
    Held& h = held();
    if (h.known && raw == h.raw) return;
    std::optional<Utilisateur> user = raw.isNull() ? std::nullopt : decodeStoredUser(raw);
    hold(std::move(raw), std::move(user));
}

void watch(platform::KeyValueStore& store) {
    Held& h = held();
    if (h.watched == &store) return;
    QObject::disconnect(h.connection);
    h.watched = &store;
    h.known = false;
    h.connection = QObject::connect(&store, &platform::KeyValueStore::changed, [&store](const QString& key) {
        if (key == LocalKeys::user) follow(store);
        if (key != LocalKeys::user && key != LocalKeys::favoris && key != LocalKeys::boutiques) return;
        const auto observers = held().shopsObservers;  // an observer may remove itself
        for (const auto& [id, observer] : observers) observer();
    });
}

}  // namespace

std::optional<Utilisateur> decodeStoredUser(const docdb::Value& stored) {
    docdb::Value decoded = stored;
    if (stored.isString()) {
        QString error;
        decoded = docdb::json::read(stored.toString().toUtf8(), &error);
        if (!error.isEmpty()) {
            qWarning() << "session: stored user is no JSON:" << error;
            return std::nullopt;
        }
    }
    if (!decoded.isMap()) {
        qWarning() << "session: stored user is no map";
        return std::nullopt;
    }
    docdb::Map map = decoded.toMap();
    const docdb::Value id = map.value(UtilisateurKeys::id);
    try {
        return Utilisateur::fromJson(id.isInt() ? QString::number(id.toInt()) : id.toString(), map);
    } catch (const std::exception& e) {
        qWarning() << "session: stored user unreadable:" << e.what();
        return std::nullopt;
    }
}

std::optional<Utilisateur> sessionUser(platform::KeyValueStore& store) {
    watch(store);
    follow(store);  // a store opened or closed since says nothing through its signal
    return held().user;
}

void setSessionUser(platform::KeyValueStore& store, const Utilisateur& user) {
    watch(store);
    const docdb::Value raw(encodeUserForStorage(user));
    // Held as a later start would read it back (timestamps as text), and before the write, so
    // the store's signal finds it current.
    hold(raw, decodeStoredUser(raw));
    store.write(LocalKeys::user, raw);
}

int onSessionUserChanged(platform::KeyValueStore& store, SessionUserObserver observer) {
    watch(store);
    follow(store);
    Held& h = held();
    const int id = ++h.nextId;
    h.observers.emplace(id, std::move(observer));
    return id;
}

void removeSessionUserObserver(int id) { held().observers.erase(id); }

int onSessionShopsChanged(platform::KeyValueStore& store, SessionShopsObserver observer) {
    watch(store);
    Held& h = held();
    const int id = ++h.nextId;
    h.shopsObservers.emplace(id, std::move(observer));
    return id;
}

void removeSessionShopsObserver(int id) { held().shopsObservers.erase(id); }

}  // namespace LocalSession
