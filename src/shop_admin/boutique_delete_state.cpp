/*
 * Gates a shop's deletion behind a typed phrase and a password, then awaits the admin service's
 * answer. Edits and a second confirm are ignored while busy_ is set, and each accepted edit is
 * announced through changed().
 */
#include "shop_admin/boutique_delete_state.h"

#include "shop_admin/boutique_admin_service.h"

BoutiqueDeleteState::BoutiqueDeleteState(BoutiqueAdminService& admin, Boutique shop, QString phrase, QObject* parent)
    : QObject(parent), admin_(admin), shop_(std::move(shop)), phrase_(std::move(phrase)) {}

bool BoutiqueDeleteState::phraseMatches() const { return typed_.trimmed() == phrase_; }

void BoutiqueDeleteState::setTypedPhrase(const QString& text) {
    if (busy_) return;
    typed_ = text;
    error_.clear();
    emit changed();
}

void BoutiqueDeleteState::setPassword(const QString& text) {
    if (busy_) return;
    password_ = text;
    error_.clear();
    emit changed();
}

QCoro::Task<bool> BoutiqueDeleteState::confirm() {
    if (busy_) co_return false;
    if (!phraseMatches()) {
        error_ = phraseMismatch;
        emit changed();
        co_return false;
    }
    // No error key and no signal here: canDelete() already reads false for an empty password.
    if (password_.isEmpty()) co_return false;
    // Set before the await, since the event loop can deliver another confirm or edit while this
    // one is suspended.
    busy_ = true;
    error_.clear();
    emit changed();
    QCoro::Task<BoutiqueAdminService::Outcome> removing = admin_.remove(shop_, password_);
    const BoutiqueAdminService::Outcome out = co_await removing;
    busy_ = false;
    error_ = out.ok ? QString() : out.errorKey;
    emit changed();
    co_return out.ok;
}
