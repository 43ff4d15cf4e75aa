#include "orders/user_search_field_state.h"

#include "catalogue/boutique_queries.h"
#include "orders/boutique_cargo.h"
#include "orders/client_keys.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserSearch, "dorvik.orders.user_search")

namespace {

const QString kRequired = QStringLiteral("required");

bool contains(const QString& text, const QString& lowered) { return text.toLower().contains(lowered); }

}  // namespace

UserSearchFieldState::UserSearchFieldState(Boutique shop, bool allowCargoRecipient, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), allowCargoRecipient_(allowCargoRecipient) {}

UserSearchFieldState::~UserSearchFieldState() { registration_.remove(); }

bool UserSearchFieldState::needsRecipientSection() const {
    if (shop_.boutiqueType() == BoutiqueType::entrepriseLivraison) return true;
    return allowCargoRecipient_ && BoutiqueCargo::isCargoBoutique(shop_);
}

void UserSearchFieldState::start() {
    if (started_ || shop_.id.isEmpty()) return;
    started_ = true;
    const std::weak_ptr<char> alive = alive_;
    registration_ = BoutiqueQueries::getClients(shop_.id).addSnapshotListener(
        [this, alive](const docdb::QuerySnapshot& snapshot) {
            if (!alive.lock()) return;
            std::vector<Customer> list;
            list.reserve(snapshot.docs().size());
            for (const docdb::DocumentSnapshot& d : snapshot.docs()) list.push_back(Customer::fromJson(d.id(), d.data()));
            setCustomers(std::move(list));
        },
        [alive](const docdb::Error& e) {
            // The suggestions keep the last list; the field stays usable for registering.
            if (alive.lock()) qCWarning(lcUserSearch) << "customer list ended:" << e.toString();
        });
}

void UserSearchFieldState::setCustomers(std::vector<Customer> customers) {
    customers_ = std::move(customers);
    loaded_ = true;
    refresh();
}

void UserSearchFieldState::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
    refresh();
}

void UserSearchFieldState::refresh() {
    suggestions_.clear();
    // Not trimmed: a blank typed first is part of the search.
    const QString lowered = text_.toLower();
    if (lowered.isEmpty()) {
        const size_t n = std::min(customers_.size(), size_t(kEmptySearchRows));
        suggestions_.assign(customers_.begin(), customers_.begin() + qsizetype(n));
    } else {
        for (const Customer& c : customers_)
            if (contains(c.nom, lowered) || contains(c.telephone.value_or(QString()), lowered)) suggestions_.push_back(c);
    }
    emit suggestionsChanged();
}

void UserSearchFieldState::choose(const Customer& customer) {
    setText(customer.searchText());
    emit clientChanged(customer);
}

void UserSearchFieldState::clear() {
    setText(QString());
    emit clientChanged(std::nullopt);
}

QMap<QString, QString> UserSearchFieldState::validate(const Registration& r) const {
    QMap<QString, QString> errors;
    if (r.nom.trimmed().isEmpty()) errors.insert(ClientKeys::nom, kRequired);
    // The field is labelled required: a customer without a phone cannot be told apart later.
    if (r.telephone.trimmed().isEmpty()) errors.insert(ClientKeys::telephone, kRequired);
    if (needsRecipientSection()) {
        if (r.nomDestinataire.trimmed().isEmpty()) errors.insert(ClientKeys::nomDestinataire, kRequired);
        if (r.telephoneDestinataire.trimmed().isEmpty()) errors.insert(ClientKeys::telephoneDestinataire, kRequired);
    }
    return errors;
}

std::optional<Customer> UserSearchFieldState::registerClient(const Registration& r) {
    if (!validate(r).isEmpty()) return std::nullopt;
    docdb::Map fields{{ClientKeys::nom, r.nom.trimmed()},
                      {ClientKeys::telephone, r.telephone.trimmed()},
                      {ClientKeys::adresse, r.adresse.trimmed()}};
    if (needsRecipientSection()) {
        fields.insert(ClientKeys::nomDestinataire, r.nomDestinataire.trimmed());
        fields.insert(ClientKeys::telephoneDestinataire, r.telephoneDestinataire.trimmed());
    }
    const QString id = Customer::offlineCreate(shop_, fields);
    const Customer created = Customer::fromJson(id, fields);
    choose(created);
    return created;
}
