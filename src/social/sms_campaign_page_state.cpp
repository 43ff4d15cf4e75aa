/*
 * Takes an SMS campaign from the choice of customers to the sending. load() reads the customers
 * with a phone, then the shop's own record with its secrets. openSelection() hands out a working
 * copy of the choice, and the page stays as it was until confirmSelection() takes that copy back,
 * so dropping it cancels. submit() checks the message, the user's right, the recipients and the
 * SMS account before it sends, and sending_ keeps a second send from starting meanwhile.
 */
#include "social/sms_campaign_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_client_segment_service.h"
#include "social/social_sms_readiness.h"

#include <QPointer>

namespace {
bool smsCampaignMatches(const Customer& c, const QString& term) {
    // A customer without a phone or an address simply does not match on that field.
    const auto holds = [&term](const std::optional<QString>& v) { return v && v->contains(term, Qt::CaseInsensitive); };
    return c.nom.contains(term, Qt::CaseInsensitive) || holds(c.telephone) || holds(c.adresse);
}

std::vector<Customer> smsCampaignFiltered(const std::vector<Customer>& all, const QString& term) {
    if (term.isEmpty()) return all;
    std::vector<Customer> out;
    for (const Customer& c : all)
        if (smsCampaignMatches(c, term)) out.push_back(c);
    return out;
}
}  // namespace

// The full customer list is kept by pointer, so the vector passed in must outlive this selection.
// list_ is filtered with term_, which therefore has to be initialised before it.
SmsCampaignSelection::SmsCampaignSelection(const std::vector<Customer>& allClients, bool sendToAll, std::vector<Customer> selected,
                                           QString term)
    : all_(&allClients), sendToAll_(sendToAll), selected_(std::move(selected)), term_(std::move(term)),
      list_(smsCampaignFiltered(allClients, term_)) {}

bool SmsCampaignSelection::isSelected(const QString& id) const {
    for (const Customer& c : selected_)
        if (c.id == id) return true;
    return false;
}

void SmsCampaignSelection::filter(const QString& term) {
    term_ = term;
    list_ = smsCampaignFiltered(*all_, term_);
}

// Adds to the choice instead of replacing it. With two customers chosen and three shown, one of
// them already chosen, the result is four.
void SmsCampaignSelection::selectAllShown() {
    for (const Customer& c : list_)
        if (!isSelected(c.id)) selected_.push_back(c);
}

void SmsCampaignSelection::deselectAll() { selected_.clear(); }

// Switching to everyone drops the individual picks, and switching back does not restore them.
void SmsCampaignSelection::setSendToAll(bool on) {
    sendToAll_ = on;
    if (on) selected_.clear();
}

void SmsCampaignSelection::toggle(const Customer& customer) {
    for (auto it = selected_.begin(); it != selected_.end(); ++it)
        if (it->id == customer.id) {
            // Erasing invalidates the iterator, so the loop must end here.
            selected_.erase(it);
            return;
        }
    selected_.push_back(customer);
}

SmsCampaignPageState::SmsCampaignPageState(const SessionUserSource& session, const SocialClientSegmentService& segments,
                                           const SocialBulkSmsService& sms, docdb::Database db, WriteGuardService& guard,
                                           Boutique shop, QObject* parent)
    : QObject(parent), session_(session), segments_(segments), sms_(sms), db_(std::move(db)), guard_(guard), shop_(std::move(shop)) {}

// The two reads are independent: when the customers cannot be read, the failure is logged and the
// shop's account is still tried.
QCoro::Task<void> SmsCampaignPageState::load() {
    QPointer<SmsCampaignPageState> self(this);
    loading_ = true;
    emit changed();
    try {
        auto reading = segments_.customersWithPhone(shop_);
        std::vector<Customer> all = co_await reading;
        if (!self) co_return;
        all_ = std::move(all);
        applyFilters();
    } catch (const std::exception& e) {
        qWarning("social: the campaign's customers were not read: %s", e.what());
    }
    if (!self) co_return;
    try {
        auto own = Boutique::loadWithSecrets(db_, guard_, shop_.id);
        std::optional<Boutique> read = co_await own;
        if (!self) co_return;
        ownShop_ = std::move(read);
    } catch (const std::exception& e) {
        qWarning("social: the shop's SMS account was not read: %s", e.what());
    }
    if (!self) co_return;
    loading_ = false;
    emit changed();
}

void SmsCampaignPageState::applyFilters() {
    if (all_.empty()) return;
    filtered_ = smsCampaignFiltered(all_, term_);
}

QString SmsCampaignPageState::sendButtonLabel() const {
    if (sendToAll_) return trParams(trKey("send_to_all_count"), {{"count", QString::number(clientCount())}});
    return trParams(trKey("send_count"), {{"count", QString::number(selected_.size())}});
}

QString SmsCampaignPageState::selectionTitle() const {
    if (sendToAll_) return trParams(trKey("send_to_all_clients_count"), {{"count", QString::number(clientCount())}});
    const qsizetype n = qsizetype(selected_.size());
    // A count of 0 or 1 gets no plural suffix, 2 and above get "s".
    return trParams(trKey("select_clients_count"),
                    {{"count", QString::number(n)}, {"plural", n >= 2 ? QStringLiteral("s") : QString()}});
}

// Names at most three customers. Five selected give the first three names followed by "...".
QString SmsCampaignPageState::selectionNames() const {
    QStringList names;
    for (size_t i = 0; i < selected_.size() && i < 3; ++i) names << selected_[i].nom;
    QString line = names.join(QStringLiteral(", "));
    if (selected_.size() > 3) line += QStringLiteral("...");
    return line;
}

std::optional<QString> SmsCampaignPageState::messageError(const QString& message) {
    if (message.isEmpty()) return trKey("message_required");
    // size() counts UTF-16 units, so a character that needs a surrogate pair, such as most emoji,
    // counts as two.
    if (message.size() > kMaxMessageLength) return trKey("message_max_160_chars");
    return std::nullopt;
}

SmsCampaignSelection SmsCampaignPageState::openSelection() const {
    // The selection keeps a pointer to all_, so it must not outlive this object.
    return SmsCampaignSelection(all_, sendToAll_, selected_, term_);
}

void SmsCampaignPageState::confirmSelection(const SmsCampaignSelection& selection) {
    sendToAll_ = selection.sendToAll();
    selected_ = selection.selected();
    term_ = selection.term();
    applyFilters();
    emit changed();
}

QCoro::Task<SmsCampaignPageState::Outcome> SmsCampaignPageState::submit(QString message) {
    const QString error = AppTranslations::tr(QStringLiteral("error"));
    if (const auto invalid = messageError(message)) co_return Outcome{false, AppTranslations::tr(*invalid), error, false};
    // A call made during a send gets a default Outcome, and the send under way reports its own
    // result.
    if (sending_) co_return Outcome{};
    // The shop pays for every text: only who manages its social networks may send.
    if (!session_.can(UserAction::gererReseaux)) co_return Outcome{false, AppTranslations::tr(QStringLiteral("access_denied")), error, false};
    if (!sendToAll_ && selected_.empty())
        co_return Outcome{false, AppTranslations::tr(QStringLiteral("select_at_least_one_client")), error, false};
    // The shop read by load() decides when there is one; otherwise the shop given at construction
    // is tested.
    if (!socialSmsReady(ownShop_ ? *ownShop_ : shop_))
        co_return Outcome{false, AppTranslations::tr(QStringLiteral("social_campaign_channel_unavailable")), error, false};
    // Copied before the wait, so a new selection or a reload during the send changes neither who
    // receives the text nor the count reported.
    const std::vector<Customer> recipients = sendToAll_ ? all_ : selected_;
    QPointer<SmsCampaignPageState> self(this);
    sending_ = true;
    emit busyChanged(true);
    Outcome outcome;
    try {
        auto sending = sms_.sendBulkSMS(shop_, recipients, message);
        co_await sending;
        const QString text = CountText::tr(QStringLiteral("sms_campaign_sent_to_clients"), qint64(recipients.size()));
        outcome = Outcome{true, text, AppTranslations::tr(QStringLiteral("success")), true};
    } catch (const std::exception& e) {
        // The text of the exception becomes the message of the outcome.
        outcome = Outcome{false, QString::fromUtf8(e.what()), error, false};
    }
    // The outcome belongs to the coroutine and is returned even when the page is gone; just the
    // flag and the signal need the object.
    if (self) {
        sending_ = false;
        emit busyChanged(false);
    }
    co_return outcome;
}
