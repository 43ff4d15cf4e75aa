/*
 * Expands the catalogue macro into an array of names, next to an array of the enum values and a
 * hash from name back to value. Each is a function-local static, built on first use and then
 * shared. The name array and the hash rest on one rule: position i belongs to UserAction(i).
 */
#include "roles/user_action.h"

#include <QHash>

namespace UserActions {

namespace {
const std::array<QString, count>& names() {
    static const std::array<QString, count> n = {
#define DORVIK_NAME_ENTRY(name) QStringLiteral(#name),
        DORVIK_USER_ACTIONS(DORVIK_NAME_ENTRY)
#undef DORVIK_NAME_ENTRY
    };
    return n;
}
}  // namespace

const std::array<UserAction, count>& all() {
    static const std::array<UserAction, count> a = [] {
        std::array<UserAction, count> out{};
        for (int i = 0; i < count; ++i) out[size_t(i)] = UserAction(i);
        return out;
    }();
    return a;
}

int index(UserAction action) { return int(action); }

QString name(UserAction action) {
    // The range check covers a value cast from a stray integer: it gives a null QString instead of
    // an index outside the array.
    const int i = int(action);
    return i >= 0 && i < count ? names()[size_t(i)] : QString();
}

std::optional<UserAction> fromName(const QString& name) {
    // Asked many times while screens are built: one hash, made once.
    static const QHash<QString, UserAction> byName = [] {
        QHash<QString, UserAction> h;
        for (int i = count - 1; i >= 0; --i) h.insert(names()[size_t(i)], UserAction(i));
        return h;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace UserActions
