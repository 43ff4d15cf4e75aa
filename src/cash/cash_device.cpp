/*
 * Builds the till the cash operations work on from the application's own pieces. The local store
 * is wrapped in an adapter to the CaisseStore interface, and the user is asked of the session at
 * each call, so a change of user is seen by devices already built.
 */
#include "cash/cash_device.h"

#include "clock/clock.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"

namespace {

class LocalKeyValueCaisseStore : public CaisseStore {
public:
    explicit LocalKeyValueCaisseStore(platform::KeyValueStore& store) : store_(store) {}
    docdb::Value read(const QString& key) const override { return store_.read(key); }
    void write(const QString& key, const docdb::Value& value) override { store_.write(key, value); }
    void remove(const QString& key) override { store_.remove(key); }

private:
    // Not owned: the store must outlive each device copy sharing this adapter.
    platform::KeyValueStore& store_;
};

}  // namespace

// Time comes from the device's clock, so a substituted clock governs session times too.
QDateTime CashDevice::now() const { return clock.get().now(); }

CashDevice CashDevice::of(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                          const SessionUserSource& session, WriteGuardService& guard) {
    return CashDevice{std::move(db), std::make_shared<LocalKeyValueCaisseStore>(store),
                      [&session] { return session.user(); }, clock, guard, &session.roles(), &store, &session};
}
