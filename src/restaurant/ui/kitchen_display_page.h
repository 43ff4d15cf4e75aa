#pragma once

#include "restaurant/kitchen_display_page_state.h"

#include <QByteArray>
#include <QWidget>

class Navigator;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The kitchen screen: dark, a bar with the clear button, the station chips, three columns of
// ticket cards (pending, preparing, done) and the hint at the foot. Taps go to its state.
class KitchenDisplayPage : public QWidget {
    Q_OBJECT
public:
    KitchenDisplayPage(Navigator& nav, KitchenDisplaySources sources, QWidget* parent = nullptr);
    ~KitchenDisplayPage() override;

    KitchenDisplayPageState& state() { return *state_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitColumns();
    QWidget* column(const QString& status, bool manage);
    QWidget* card(const docdb::Map& ticket, const QString& status, bool manage, QWidget* parent);

    KitchenDisplayPageState* state_;
    QPushButton* clear_ = nullptr;
    QLabel* unreadable_ = nullptr;
    QScrollArea* chipsArea_ = nullptr;
    QHBoxLayout* chips_ = nullptr;
    QScrollArea* columnsArea_ = nullptr;
    QWidget* columnsBody_ = nullptr;
    QHBoxLayout* columns_ = nullptr;
    // What the columns were last built from: a refresh that changed nothing keeps the cards
    // (and where each column was scrolled).
    QByteArray shown_;
};
