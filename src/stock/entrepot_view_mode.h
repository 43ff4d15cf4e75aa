#pragma once

#include <QString>

namespace platform {
class KeyValueStore;
}  // namespace platform

// The warehouse screens' table-or-cards choice, kept in the local store ("table" or "grid";
// anything else is a table). A phone always draws cards and leaves the stored choice alone.
class EntrepotViewMode {
public:
    EntrepotViewMode(platform::KeyValueStore& store, QString storeKey);
    bool isTableView() const { return table_; }
    bool showTable(bool mobile) const { return table_ && !mobile; }
    // Flips and stores the new choice.
    void toggle();

private:
    platform::KeyValueStore& store_;
    QString key_;
    bool table_ = true;
};
