#include "cash/cash_device.h"

#include "platform/key_value_store.h"

namespace {

class LocalKeyValueCaisseStore : public CaisseStore {
public:
    docdb::Value read(const QString& key) const override { return platform::KeyValueStore::instance().read(key); }
    void write(const QString& key, const docdb::Value& value) override {
        platform::KeyValueStore::instance().write(key, value);
    }
    void remove(const QString& key) override { platform::KeyValueStore::instance().remove(key); }
};

}  // namespace

CashDevice CashDevice::current() {
    static const auto store = std::make_shared<LocalKeyValueCaisseStore>();
    return CashDevice{docdb::Database::instance(), store, [] { return Utilisateur::auth(); }};
}
