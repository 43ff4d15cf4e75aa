#pragma once

#include <QWidget>

class Chip;
class QComboBox;
class QLabel;
class QVBoxLayout;
class ReceptionDestinationPickerState;

// Where received goods go, drawn over its state: a small progress line while the warehouses are
// read, then a card with the shop-floor and warehouse chips and, while the warehouse is chosen,
// the list of warehouses; a shop without an active warehouse gets the card's hint alone. It
// starts the state's one read when first shown.
class ReceptionDestinationPicker : public QWidget {
    Q_OBJECT
public:
    explicit ReceptionDestinationPicker(ReceptionDestinationPickerState* state, QWidget* parent = nullptr);
    ReceptionDestinationPickerState& state() const { return *state_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();

    ReceptionDestinationPickerState* state_;
    QVBoxLayout* stack_;
    QWidget* loading_ = nullptr;
    QWidget* choices_ = nullptr;
    QWidget* hint_ = nullptr;
    Chip* rayon_ = nullptr;
    Chip* entrepot_ = nullptr;
    QWidget* listBox_ = nullptr;
    QComboBox* list_ = nullptr;
    bool built_ = false;
};
