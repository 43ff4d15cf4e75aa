/*
 * Keeps the list behind the credit reminders sheet in step with the database and with the cards
 * hidden on the device. The listener stores the documents of its last snapshot, and apply()
 * filters them, rebuilds the cards, resets the model and emits changed(). Moving a reminder only
 * writes to the database, so the list follows through the listener. Hiding one writes to the local
 * store, which the listener does not watch, so ignoreToday() calls apply() itself.
 */
#include "customers/credit_reminders_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcReminders, "dorvik.customers.reminders")

QString failureText(const std::exception& e) {
    // The application's own errors carry a translation key; other exceptions show their raw text.
    if (const auto* err = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(err->translationKey());
    return QString::fromUtf8(e.what());
}
}  // namespace

void CreditReminderModel::setCards(std::vector<CreditReminders::Card> cards) {
    // The rows are replaced whole, so views lose their selection, and pointers given out by at()
    // must not be kept past this call.
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
}

const CreditReminders::Card* CreditReminderModel::at(int row) const {
    // An invalid index has row -1 and ends here as null, which data() answers with an empty value.
    return row >= 0 && row < int(cards_.size()) ? &cards_[size_t(row)] : nullptr;
}

// The list is flat: a valid parent is a row, and rows have no children.
int CreditReminderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cards_.size()); }

QVariant CreditReminderModel::data(const QModelIndex& index, int role) const {
    const CreditReminders::Card* c = at(index.row());
    if (!c) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c->nom;
    return {};
}

// The clock is read once for day_, which fixes the query's bounds. Sources holds references, so
// the store, the clock and the session must outlive this object.
CreditRemindersState::CreditRemindersState(Boutique shop, bool archiveMode, Sources sources, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), sources_(sources), day_(sources.clock.now().date()),
      model_(new CreditReminderModel(this)) {
    if (archiveMode) return;
    // Set before the listener is added, so that an answer arriving during that call is not
    // overwritten.
    loading_ = true;
    // The callbacks may run after the sheet is gone; the guarded pointer is then null and they
    // return before touching a member.
    QPointer<CreditRemindersState> self(this);
    registration_ = CreditReminders::query(sources_.db, shop_.id, day_)
                        .addSnapshotListener(
                            [self](const docdb::QuerySnapshot& snap) {
                                if (!self) return;
                                self->docs_ = snap.docs();
                                self->loading_ = false;
                                self->apply();
                            },
                            [self](const docdb::Error& e) {
                                // Not shown: the sheet then says there is no reminder.
                                qCWarning(lcReminders) << "reminders unread" << e.code();
                                if (!self) return;
                                // The documents of an earlier snapshot go too, so a listener that
                                // fails later empties the list instead of leaving it stale.
                                self->docs_.clear();
                                self->loading_ = false;
                                self->apply();
                            });
}

CreditRemindersState::~CreditRemindersState() { close(); }

// The destructor calls this too, so it can run twice, and in an archive it meets a registration
// that was never assigned.
void CreditRemindersState::close() { registration_.remove(); }

void CreditRemindersState::apply() {
    // Looked up for the clock's present day, not for day_: in a sheet left open past midnight, the
    // cards hidden the day before return at the next apply().
    const QSet<QString> hidden = CreditReminders::ignoredOn(sources_.store, shop_.id, sources_.clock.now().date());
    std::vector<CreditReminders::Card> cards;
    for (const docdb::DocumentSnapshot& d : docs_)
        if (CreditReminders::shows(d.data()) && !hidden.contains(d.id())) cards.push_back(CreditReminders::card(d));
    model_->setCards(std::move(cards));
    emit changed();
}

bool CreditRemindersState::mayMove() const {
    // The user and roles are read at each call, so a change of rights counts from the next move;
    // without a user the answer is no.
    const auto u = sources_.session.user();
    return u && u->can(UserAction::ajouterModifierClients, sources_.session.roles());
}

QCoro::Task<CreditRemindersState::Outcome> CreditRemindersState::postpone(QString orderId, int days) {
    if (!mayMove()) co_return Outcome{false, T("action_not_permitted"), T("error")};
    const QDateTime at = CreditReminders::postponedTo(sources_.clock.now(), days);
    try {
        // No member is read after this await, only the coroutine's own copies.
        co_await CreditReminders::moveReminder(sources_.db, orderId, at);
    } catch (const std::exception& e) {
        co_return Outcome{false, T("reminder_error_message") + QStringLiteral(": ") + failureText(e), T("reminder_error")};
    }
    co_return Outcome{true, CreditReminders::postponedMessage(days), T("reminder_modified")};
}

CreditReminders::PickerDays CreditRemindersState::pickerDays() const { return CreditReminders::pickerDays(sources_.clock.now()); }

// The day is taken as given: the range from pickerDays() is not tested here.
QCoro::Task<CreditRemindersState::Outcome> CreditRemindersState::moveTo(QString orderId, QDate day) {
    if (!mayMove()) co_return Outcome{false, T("action_not_permitted"), T("error")};
    try {
        co_await CreditReminders::moveReminder(sources_.db, orderId, CreditReminders::midnightOf(day));
    } catch (const std::exception& e) {
        co_return Outcome{false, QStringLiteral("Erreur lors de la modification du rappel: ") + failureText(e),
                          QStringLiteral("Erreur")};
    }
    co_return Outcome{true, CreditReminders::movedToMessage(day), T("reminder_modified")};
}

void CreditRemindersState::ignoreToday(const QString& orderId) {
    // The store is written first because apply() reads the hidden ids back from it.
    CreditReminders::ignore(sources_.store, shop_.id, sources_.clock.now().date(), orderId);
    apply();
    emit ignored(orderId);
}
