/*
 * Creates, edits and deletes shops for the admin pages, turning failures into an Outcome with a
 * message key. The work itself is done by injected functions, or by defaults that call Boutique
 * with the session services of the settings service. Editing is left entirely to that service, its
 * right check included.
 */
#include "shop_admin/boutique_admin_service.h"

#include "session/local_session.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "shop_admin/shop_settings_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBoutiqueAdmin, "dorvik.shop_admin.shops")

namespace {
const QString kRefused = QStringLiteral("action_not_permitted");
}

BoutiqueAdminService::BoutiqueAdminService(const SessionUserSource& session, ShopSettingsService& settings,
                                           Reauthenticate reauthenticate, Create create, Remove remove)
    : session_(session), settings_(settings), reauthenticate_(std::move(reauthenticate)), create_(std::move(create)),
      remove_(std::move(remove)) {
    // The defaults reach the settings through this, so the service must stay alive until a running
    // task has finished.
    if (!create_)
        create_ = [this](docdb::Map values) -> QCoro::Task<void> {
            const auto user = session_.user();
            QCoro::Task<void> creating = Boutique::create(settings_.sessionServices(), std::move(values), *user);
            co_await creating;
        };
    if (!remove_)
        remove_ = [this](Boutique shop) -> QCoro::Task<void> {
            QCoro::Task<void> removing = shop.remove(settings_.sessionServices());
            co_await removing;
        };
}

QCoro::Task<BoutiqueAdminService::Outcome> BoutiqueAdminService::create(docdb::Map values) {
    if (!settings_.mayEdit()) co_return Outcome{false, kRefused};
    try {
        QCoro::Task<void> creating = create_(std::move(values));
        co_await creating;
    } catch (const std::exception& e) {
        // The exception's text goes to the log; the caller gets a key it can translate.
        qCWarning(lcBoutiqueAdmin) << "shop not created:" << e.what();
        co_return Outcome{false, QStringLiteral("shop_update_failed")};
    }
    co_return Outcome{true, {}};
}

QCoro::Task<BoutiqueAdminService::Outcome> BoutiqueAdminService::update(Boutique shop, docdb::Map values) {
    QCoro::Task<ShopSettingsService::Outcome> saving = settings_.save(std::move(shop), std::move(values));
    const ShopSettingsService::Outcome out = co_await saving;
    co_return Outcome{out.ok, out.errorKey};
}

const SessionServices& BoutiqueAdminService::sessionServices() const { return settings_.sessionServices(); }

bool BoutiqueAdminService::mayDelete() const {
    const auto user = session_.user();
    // All three must hold: a signed-in user bound to one shop may not delete, even with the right
    // to do so.
    return user && !user->isShopBound() && user->can(UserAction::supprimerPointDeVente, session_.roles());
}

QCoro::Task<BoutiqueAdminService::Outcome> BoutiqueAdminService::remove(Boutique shop, QString password) {
    if (!mayDelete()) co_return Outcome{false, kRefused};
    try {
        // A refusal has to arrive as an exception; a normal return counts as a correct password.
        QCoro::Task<void> checking = reauthenticate_(password);
        co_await checking;
    } catch (const std::exception&) {
        // Wrong, unreachable or refused: the same answer, and nothing deleted.
        co_return Outcome{false, incorrectPassword};
    }
    try {
        platform::KeyValueStore& store = settings_.sessionServices().store;
        // Read before the deletion, while the shop still exists. If the removal throws, the line
        // that changes the favourite is never reached.
        const auto favourite = LocalSession::getFavorisStore(store);
        QCoro::Task<void> removing = remove_(shop);
        co_await removing;
        if (favourite && favourite->id == shop.id) LocalSession::setFavorisStore(store, *favourite, false);
    } catch (const std::exception& e) {
        qCWarning(lcBoutiqueAdmin) << "shop" << shop.id << "not deleted:" << e.what();
        co_return Outcome{false, QStringLiteral("shop_delete_failed")};
    }
    co_return Outcome{true, {}};
}
