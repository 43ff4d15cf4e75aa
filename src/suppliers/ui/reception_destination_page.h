#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"

#include <QWidget>

#include <functional>

class Navigator;
class ReceptionDestinationPicker;
class SessionUserSource;

// The destination picker on a page of its own (ReceptionDestinationScreen): the picker, then
// cancel and confirm; confirm answers the location last chosen (the shop floor at first).
class ReceptionDestinationPage : public QWidget {
    Q_OBJECT
public:
    ReceptionDestinationPage(docdb::Database db, const SessionUserSource& session, Boutique shop, Navigator& nav,
                             std::function<void(EmplacementStock)> answer, QWidget* parent = nullptr);
    ReceptionDestinationPicker* picker() const { return picker_; }
    const EmplacementStock& chosen() const { return chosen_; }
    void confirm();

private:
    Navigator& nav_;
    std::function<void(EmplacementStock)> answer_;
    ReceptionDestinationPicker* picker_;
    EmplacementStock chosen_ = EmplacementStock::rayon();
};
