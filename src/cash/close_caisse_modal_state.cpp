/*
 * Backs the closing of one cash session: the amount starts as the session's expected balance,
 * typed text replaces it, and close() saves it through the device's open session or directly on
 * the session's document. A refusal or an exception comes back as an Outcome with a title and
 * message, while changed() marks a new amount and both ends of a closing.
 */
#include "cash/close_caisse_modal_state.h"

#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/write_guard_service.h"

#include <exception>

namespace K = CaisseKeys;

CloseCaisseModalState::CloseCaisseModalState(Caisse session, Boutique shop, std::function<void()> onClosed,
                                             CashDevice device, QObject* parent)
    : QObject(parent), session_(std::move(session)), shop_(std::move(shop)), onClosed_(std::move(onClosed)),
      device_(std::move(device)), closing_(session_.expectedBalance()) {}

QString CloseCaisseModalState::initialText() const {
    return MoneyField::textOfStored(session_.expectedBalance(), MoneyField::decimalsOf(shop_.devise));
}

void CloseCaisseModalState::setText(const QString& text) {
    if (text.isEmpty()) return;
    closing_ = MoneyField::parse(text, shop_.devise);
    emit changed();
}

QString CloseCaisseModalState::moneyText(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

QCoro::Task<CloseCaisseModalState::Outcome> CloseCaisseModalState::close() {
    // A second call while the first is suspended gets an empty Outcome: not closed, and with no
    // message to show.
    if (working_) co_return Outcome{};
    if (!closing_) co_return Outcome{false, QStringLiteral("Erreur"), QStringLiteral("Veuillez saisir un montant de fermeture valide")};
    working_ = true;
    emit changed();
    Outcome out;
    try {
        const docdb::Value mirrored = device_.store->read(LocalKeys::caisse);
        // closeSession is given no session id, so it may run only when the mirror names this very
        // session.
        if (mirrored.isString() && mirrored.toString() == session_.id) {
            auto closing = Caisse::closeSession(*closing_, device_);
            const bool done = co_await closing;
            if (!done) throw std::runtime_error("no open session on this device");
        } else {
            session_.update(docdb::Map{{K::closedAt, Caisse::isoText(device_.now())}, {K::closingAmount, *closing_}},
                            device_);
        }
        if (onClosed_) onClosed_();
        out.closed = true;
    } catch (const std::exception& e) {
        out = Outcome{false, QStringLiteral("Erreur"),
                      QStringLiteral("Erreur lors de la fermeture de la caisse: ") + WriteGuardService::errorText(e)};
    }
    // The catch above lets both success and failure reach this point, so the flag is cleared
    // either way.
    working_ = false;
    emit changed();
    co_return out;
}
