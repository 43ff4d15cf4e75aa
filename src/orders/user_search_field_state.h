#pragma once

#include "docdb/database.h"
#include "orders/customer.h"
#include "session/boutique.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The customer picker without widgets: the shop's customers held live in memory, the
// suggestions for the field's text, the choice and the on-the-spot registration. Typing never
// changes the choice; only choose(), clear() and a registration report one.
class SessionUserSource;
class WriteGuardService;

class UserSearchFieldState : public QObject {
    Q_OBJECT
public:
    static constexpr int kEmptySearchRows = 12;
    // The suggestions are a pop-up under the field: past this many rows one more letter helps.
    static constexpr int kMaxMatches = 50;
    static constexpr int kSideBySideFrom = 520;

    // One customer as a keystroke compares it: its name and phone lower-cased once per delivery.
    struct Entry {
        Customer customer;
        QString nom;
        QString telephone;
    };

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
    UserSearchFieldState(const SessionUserSource& session, Boutique shop, docdb::Database db, WriteGuardService& guard, bool allowCargoRecipient,
                         QObject* parent = nullptr);
    ~UserSearchFieldState() override;

    const Boutique& boutique() const { return shop_; }
    // A delivery business always; a cargo shop when the host allows it.
    bool needsRecipientSection() const;
    // The field and a square button side by side, else the field above a full-width button.
    static bool sideBySide(bool mobile, int availableWidth);
    // A suggestion's badge: the name's first character in capitals, "?" without a name.
    static QString badgeOf(const QString& nom);

    // Starts following the shop's customers (the view calls it once it is shown).
    void start();
    bool loaded() const { return loaded_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Replaces the list held, as a delivery of the live query does.
    void setCustomers(std::vector<Customer> customers);

    const QString& text() const { return text_; }
    // Typing, or the host presetting the text: the suggestions follow, the choice stays.
    void setText(const QString& text);
    // Empty when nothing matches: the view then shows no list.
    const std::vector<Customer>& suggestions() const { return suggestions_; }

    void choose(const Customer& customer);
    // The clear button: empty text, no customer.
    void clear();

    // Field name → translation key of its error; empty when the registration may be saved.
    QMap<QString, QString> validate(const Registration& r) const;
    // Writes the new customer (offline-safe, its id at once), calls written (the sheet resets
    // its form), then chooses the customer and answers it; none when validate() refuses it,
    // and nothing is written then. A session user without the right to register raises
    // dorvik::Error "action_not_permitted" before anything is written.
    std::optional<Customer> registerClient(const Registration& r, const std::function<void()>& written = {});

signals:
    void textChanged(const QString& text);
    void suggestionsChanged();
    // A customer chosen or registered, or none when the choice was cleared.
    void clientChanged(const std::optional<Customer>& customer);

private:
    void refresh();

    Boutique shop_;
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    bool allowCargoRecipient_;
    docdb::ListenerRegistration registration_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool started_ = false;
    bool loaded_ = false;
    std::vector<Entry> entries_;
    std::vector<Customer> suggestions_;
    QString text_;
};
