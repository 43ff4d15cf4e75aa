#pragma once

#include <QString>

// The warehouse screens' table-or-cards choice, kept in the local store ("table" or "grid";
// anything else is a table). A phone always draws cards and leaves the stored choice alone.
class EntrepotViewMode {
public:
    explicit EntrepotViewMode(QString storeKey);
    bool isTableView() const { return table_; }
    bool showTable(bool mobile) const { return table_ && !mobile; }
    // Flips and stores the new choice.
    void toggle();

private:
    QString key_;
    bool table_ = true;
};
