#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class SessionUserSource;
struct SessionServices;
class ShopSettingsService;

// The shops page's writes: a new shop and an edited one with the settings right, and a deletion
// guarded by the deletion right, no personal code and the account's password typed again.
class BoutiqueAdminService {
public:
    using Create = std::function<QCoro::Task<void>(docdb::Map values)>;
    using Remove = std::function<QCoro::Task<void>(Boutique shop)>;
    using Reauthenticate = std::function<QCoro::Task<void>(QString password)>;
    BoutiqueAdminService(const SessionUserSource& session, ShopSettingsService& settings, Reauthenticate reauthenticate,
                         Create create = {}, Remove remove = {});

    struct Outcome {
        bool ok = false;
        QString errorKey;
    };
    QCoro::Task<Outcome> create(docdb::Map values);
    // Through the settings service: the device's copies follow, the pages rebuild.
    QCoro::Task<Outcome> update(Boutique shop, docdb::Map values);

    // What the shops' writes go through: the settings service's.
    const SessionServices& sessionServices() const;

    bool mayDelete() const;
    // "incorrect_password" for any failure of the password check; nothing is deleted then. The
    // favourite goes with its shop.
    QCoro::Task<Outcome> remove(Boutique shop, QString password);

    static inline const QString incorrectPassword = QStringLiteral("incorrect_password");

private:
    const SessionUserSource& session_;
    ShopSettingsService& settings_;
    Reauthenticate reauthenticate_;
    Create create_;
    Remove remove_;
};
