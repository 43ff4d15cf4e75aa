#include "orders/customer.h"

#include "foundation/money.h"
#include "foundation/record_fields.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcCustomer, "dorvik.orders.customer")

namespace {

// The account balance as the directory has always read it: a number truncated toward zero,
// anything else by its text (null as "0") as a signed whole number, 0 when that fails.
qint64 accountBalance(const docdb::Value& value) {
    if (value.isInt()) return value.toInt();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
        return Money::truncate(d);
    }
    const QString text = records::textForm(value).value_or(QStringLiteral("0"));
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok, 10);
    return ok ? whole : 0;
}

}  // namespace

Customer Customer::fromDocument(const QString& id, const docdb::Map& map) {
    Customer c;
    c.id = id;
    c.nom = records::requiredText(map, ClientKeys::nom);
    c.telephone = records::optionalText(map, ClientKeys::telephone);
    c.telephoneDestinataire = records::optionalText(map, ClientKeys::telephoneDestinataire);
    c.nomDestinataire = records::optionalText(map, ClientKeys::nomDestinataire);
    c.adresse = records::optionalText(map, ClientKeys::adresse);
    c.carteReduction = records::intOr(map, ClientKeys::carteReduction, 0);
    c.soldeCompte = accountBalance(map.value(ClientKeys::soldeCompte));
    return c;
}

std::vector<Customer> Customer::fromSnapshot(const docdb::QuerySnapshot& snapshot) {
    std::vector<Customer> out;
    out.reserve(snapshot.docs().size());
    for (const docdb::DocumentSnapshot& d : snapshot.docs()) {
        try {
            out.push_back(fromDocument(d.id(), d.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcCustomer) << "skipped unreadable customer" << d.id() << "field" << e.field();
        }
    }
    return out;
}
