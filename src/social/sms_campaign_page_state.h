#pragma once

#include "orders/customer.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class SessionUserSource;
class SmsCampaignClientModel;
class SocialBulkSmsService;
class SocialClientSegmentService;
class WriteGuardService;

// The selection sheet's own choice, a copy of the page's until confirmed: send to all, the
// customers ticked, the search and the list it shows. Customers are compared by id.
class SmsCampaignSelection {
public:
    SmsCampaignSelection(const std::vector<Customer>& allClients, bool sendToAll, std::vector<Customer> selected, QString term);

    bool sendToAll() const { return sendToAll_; }
    const std::vector<Customer>& selected() const { return selected_; }
    const std::vector<Customer>& list() const { return list_; }
    const QString& term() const { return term_; }
    bool isSelected(const QString& id) const;

    // The list becomes the customers whose name, phone or address holds the term (case
    // ignored); an empty term shows them all.
    void filter(const QString& term);
    // Adds every customer of the list not yet selected; earlier choices stay.
    void selectAllShown();
    // Empties the whole selection, the customers the search hides included.
    void deselectAll();
    // On empties the selection; off does not bring it back.
    void setSendToAll(bool on);
    void toggle(const Customer& customer);

    bool canSelectAll() const { return !list_.empty(); }
    bool canDeselectAll() const { return !selected_.empty(); }
    // The number the confirm button shows.
    int confirmCount() const { return sendToAll_ ? int(all_->size()) : int(selected_.size()); }

private:
    const std::vector<Customer>* all_;
    bool sendToAll_;
    std::vector<Customer> selected_;
    QString term_;
    std::vector<Customer> list_;
};

// The SMS campaign page without its widgets: the shop's customers with a phone read once, the
// choice of recipients, the message's checks and the send through the back end. Writes no
// campaign log.
class SmsCampaignPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 160;

    SmsCampaignPageState(const SessionUserSource& session, const SocialClientSegmentService& segments, const SocialBulkSmsService& sms,
                         docdb::Database db, WriteGuardService& guard, Boutique shop, QObject* parent = nullptr);

    // What a send ends in: the toast's text and title; closePage after a send that went out.
    struct Outcome {
        bool ok = false;
        QString text;
        QString title;
        bool closePage = false;
    };

    // Reads the customers once (a failure keeps the lists empty) and the shop's own document
    // for its SMS account.
    QCoro::Task<void> load();
    bool isLoading() const { return loading_; }

    const Boutique& shop() const { return shop_; }
    const std::vector<Customer>& allClients() const { return all_; }
    const std::vector<Customer>& filteredClients() const { return filtered_; }
    const std::vector<Customer>& selectedClients() const { return selected_; }
    bool sendToAll() const { return sendToAll_; }
    const QString& searchTerm() const { return term_; }
    int clientCount() const { return int(all_.size()); }

    void applyFilters();

    // "send_to_all_count" or "send_count", translated.
    QString sendButtonLabel() const;
    // The selection card: its badge count, the tile's title and the names line (the first
    // three, then "..."; empty when none is selected).
    int selectionBadgeCount() const { return sendToAll_ ? clientCount() : int(selected_.size()); }
    QString selectionTitle() const;
    QString selectionNames() const;

    // The message field's error key: "message_required", "message_max_160_chars" or none.
    static std::optional<QString> messageError(const QString& message);

    SmsCampaignSelection openSelection() const;
    void confirmSelection(const SmsCampaignSelection& selection);

    // Checks then sends; busyChanged brackets the send.
    QCoro::Task<Outcome> submit(QString message);
    bool isSending() const { return sending_; }

signals:
    void changed();
    void busyChanged(bool busy);

private:
    const SessionUserSource& session_;
    const SocialClientSegmentService& segments_;
    const SocialBulkSmsService& sms_;
    docdb::Database db_;
    WriteGuardService& guard_;
    Boutique shop_;
    std::optional<Boutique> ownShop_;  // the shop's own document, SMS account included
    std::vector<Customer> all_, filtered_, selected_;
    bool sendToAll_ = false;
    QString term_;
    bool loading_ = false;
    bool sending_ = false;
};
