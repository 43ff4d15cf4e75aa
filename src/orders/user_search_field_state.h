#pragma once

#include "docdb/database.h"
#include "orders/customer.h"
#include "session/boutique.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The customer picker without widgets: the shop's customers held live in memory, the
// suggestions for the field's text, the choice and the on-the-spot registration. Typing never
// changes the choice; only choose(), clear() and a registration report one.
class UserSearchFieldState : public QObject {
    Q_OBJECT
public:
    static constexpr int kEmptySearchRows = 12;

    // What the registration sheet hands over; the phone is the dialling code followed
    // directly by the national number, or empty.
    struct Registration {
        QString nom;
        QString telephone;
        QString adresse;
        QString nomDestinataire;
        QString telephoneDestinataire;
    };

    // allowCargoRecipient lets a cargo shop ask for the recipient when registering.
    UserSearchFieldState(Boutique shop, bool allowCargoRecipient, QObject* parent = nullptr);
    ~UserSearchFieldState() override;

    const Boutique& boutique() const { return shop_; }
    // A delivery business always; a cargo shop when the host allows it.
    bool needsRecipientSection() const;

    // Starts following the shop's customers (the view calls it once it is shown).
    void start();
    bool loaded() const { return loaded_; }
    const std::vector<Customer>& customers() const { return customers_; }
    // Replaces the list held, as a delivery of the live query does.
    void setCustomers(std::vector<Customer> customers);

    const QString& text() const { return text_; }
    // Typing, or the host presetting the text: the suggestions follow, the choice stays.
    void setText(const QString& text);
    const std::vector<Customer>& suggestions() const { return suggestions_; }
    // The list is known and nothing matches: the field says "no_client_found".
    bool noneFound() const { return loaded_ && suggestions_.empty(); }

    void choose(const Customer& customer);
    // The clear button: empty text, no customer.
    void clear();

    // Field name → translation key of its error; empty when the registration may be saved.
    QMap<QString, QString> validate(const Registration& r) const;
    // Writes the new customer (offline-safe, its id at once), chooses it and answers it; none
    // when the registration is refused by validate(), and nothing is written then.
    std::optional<Customer> registerClient(const Registration& r);

signals:
    void textChanged(const QString& text);
    void suggestionsChanged();
    // A customer chosen or registered, or none when the choice was cleared.
    void clientChanged(const std::optional<Customer>& customer);

private:
    void refresh();

    Boutique shop_;
    bool allowCargoRecipient_;
    docdb::ListenerRegistration registration_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool started_ = false;
    bool loaded_ = false;
    std::vector<Customer> customers_;
    std::vector<Customer> suggestions_;
    QString text_;
};
