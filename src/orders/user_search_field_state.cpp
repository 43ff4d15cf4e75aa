/*
 * Keeps the shop's customers in memory from a live query and derives the suggestions from them and
 * the field's text. Both a delivery through setCustomers() and a new text through setText() end in
 * refresh(), which rebuilds the list and announces it. choose(), clear() and registerClient() go
 * through setText() as well and then emit clientChanged, so listeners see the new text before the
 * new choice.
 */
#include "orders/user_search_field_state.h"

#include "catalogue/boutique_queries.h"
#include "orders/boutique_cargo.h"
#include "orders/client_keys.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserSearch, "dorvik.orders.user_search")

namespace {

const QString kRequired = QStringLiteral("required");
const QString kPhoneRequired = QStringLiteral("phone_required");

}  // namespace

UserSearchFieldState::UserSearchFieldState(const SessionUserSource& session, Boutique shop, docdb::Database db, WriteGuardService& guard, bool allowCargoRecipient,
                                           QObject* parent)
    : QObject(parent), shop_(std::move(shop)), session_(session), db_(std::move(db)), guard_(guard), allowCargoRecipient_(allowCargoRecipient) {}

// Stops the query; alive_ expires with the object too, so a callback that still arrives afterwards
// does nothing.
UserSearchFieldState::~UserSearchFieldState() { registration_.remove(); }

bool UserSearchFieldState::needsRecipientSection() const {
    if (shop_.boutiqueType() == BoutiqueType::entrepriseLivraison) return true;
    return allowCargoRecipient_ && BoutiqueCargo::isCargoBoutique(shop_);
}

bool UserSearchFieldState::sideBySide(bool mobile, int availableWidth) {
    return !mobile && availableWidth >= kSideBySideFrom;
}

QString UserSearchFieldState::badgeOf(const QString& nom) {
    return nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper();
}

void UserSearchFieldState::start() {
    if (started_ || shop_.id.isEmpty()) return;
    // Set before subscribing, so a second show does not add a second listener.
    started_ = true;
    const std::weak_ptr<char> alive = alive_;
    registration_ = BoutiqueQueries::getClients(db_, shop_.id).addSnapshotListener(
        [this, alive](const docdb::QuerySnapshot& snapshot) {
            if (alive.lock()) setCustomers(Customer::fromSnapshot(snapshot));
        },
        [alive](const docdb::Error& e) {
            // The suggestions keep the last list; the field stays usable for registering.
            if (alive.lock()) qCWarning(lcUserSearch) << "customer list ended:" << e.toString();
        });
}

void UserSearchFieldState::setCustomers(std::vector<Customer> customers) {
    entries_.clear();
    entries_.reserve(customers.size());
    for (Customer& c : customers) {
        // Both lower-case copies are taken before the customer is moved into the entry.
        QString nom = c.nom.toLower();
        QString telephone = c.telephone.value_or(QString()).toLower();
        entries_.push_back(Entry{std::move(c), std::move(nom), std::move(telephone)});
    }
    loaded_ = true;
    refresh();
}

void UserSearchFieldState::setText(const QString& text) {
    // An unchanged text emits nothing, which ends the round trip between field and state.
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
    refresh();
}

void UserSearchFieldState::refresh() {
    suggestions_.clear();
    // Not trimmed: a blank typed first is part of the search.
    const QString lowered = text_.toLower();
    // With 200 customers an empty text gives the first 12 in the order delivered. "Gar" becomes
    // "gar" and is found inside "Le Garage", with at most 50 matches kept.
    const size_t cap = size_t(lowered.isEmpty() ? kEmptySearchRows : kMaxMatches);
    for (const Entry& e : entries_) {
        if (suggestions_.size() == cap) break;
        if (lowered.isEmpty() || e.nom.contains(lowered) || e.telephone.contains(lowered)) suggestions_.push_back(e.customer);
    }
    emit suggestionsChanged();
}

void UserSearchFieldState::choose(const Customer& customer) {
    // The argument must not refer into suggestions_: setText() rebuilds that vector before the
    // signal reads the customer. The signal goes out even when the same customer is chosen again.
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
    if (r.telephone.trimmed().isEmpty()) errors.insert(ClientKeys::telephone, kPhoneRequired);
    if (needsRecipientSection()) {
        if (r.nomDestinataire.trimmed().isEmpty()) errors.insert(ClientKeys::nomDestinataire, kRequired);
        if (r.telephoneDestinataire.trimmed().isEmpty()) errors.insert(ClientKeys::telephoneDestinataire, kRequired);
    }
    return errors;
}

std::optional<Customer> UserSearchFieldState::registerClient(const Registration& r, const std::function<void()>& written) {
    if (!validate(r).isEmpty()) return std::nullopt;
    docdb::Map fields{{ClientKeys::nom, r.nom.trimmed()},
                      {ClientKeys::telephone, r.telephone.trimmed()},
                      {ClientKeys::adresse, r.adresse.trimmed()}};
    // Recipient values are stored only when the section applies; otherwise whatever the
    // registration holds for them is dropped.
    if (needsRecipientSection()) {
        fields.insert(ClientKeys::nomDestinataire, r.nomDestinataire.trimmed());
        fields.insert(ClientKeys::telephoneDestinataire, r.telephoneDestinataire.trimmed());
    }
    // If this throws, written() and choose() are not reached, so the form and the choice stay as
    // they were.
    const QString id = Customer::offlineCreate(session_, db_, guard_, shop_, fields);
    if (written) written();
    // Chosen as stored: the order embeds the customer's phone in its international form.
    const Customer created = Customer::fromDocument(id, Customer::newDocument(shop_, fields));
    choose(created);
    return created;
}
