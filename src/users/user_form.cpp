/*
 * Turns what the add and edit sheet holds into values fit to store, and decides when typed search
 * text becomes a new filter. A new record takes its commission through the same parser that
 * validates the field, and only when the shop pays commissions.
 */
#include "users/user_form.h"

#include "foundation/phone_number.h"
#include "session/utilisateur.h"

#include <cmath>

namespace UserRecords {

std::optional<double> parseCommission(const QString& text) {
    QString t = text.trimmed();
    // Only the decimal sign is normalised: "2,5" gives 2.5, but "1.000,5" becomes "1.000.5" and is
    // refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 100) return std::nullopt;
    return v;
}

docdb::Map newUserRecord(const Boutique& shop, const UserForm& form, const QString& code, const QString& signupDate) {
    namespace UK = UtilisateurKeys;
    const QString telephone = PhoneNumbers::stored(form.fullPhone);
    const double commission = shop.commission ? parseCommission(form.commission).value_or(0.0) : 0.0;
    docdb::Map m;
    m.insert(UK::boutique, docdb::Value(shop.toJson()));
    m.insert(UK::nom, docdb::Value(form.nom));
    m.insert(UK::entreprise, docdb::Value(shop.entreprise));
    m.insert(UK::code, docdb::Value(code));
    m.insert(UK::telephone, docdb::Value(telephone));
    m.insert(UK::commission, docdb::Value(commission));
    m.insert(UK::role, docdb::Value(form.role));
    m.insert(UK::signupDate, docdb::Value(signupDate));
    return m;
}

bool SearchTerm::onText(const QString& text) {
    const QString t = text.trimmed();
    QString next = term_;
    if (t.isEmpty()) next.clear();
    else if (t.size() >= 3) next = t;
    // Going from "abc" back to "ab" ends here, so the caller rebuilds nothing.
    if (next == term_) return false;
    term_ = next;
    return true;
}

}  // namespace UserRecords
