#pragma once

#include "expenses/depense_page_state.h"

#include <QWidget>

#include <map>

class FormState;
class QComboBox;
class QLineEdit;

// The body of the expenses screen's filter card in its window's layout: on a phone the search
// and the user and type pickers one under the other; on a compact window the search and user
// side by side above the type; on a wide one also the period, category, product and the kind
// drop-down. A picker's typed text sets nothing: only a chosen suggestion, its clear button or
// clear-all change a filter.
class DepenseFiltersView : public QWidget {
    Q_OBJECT
public:
    using Picker = DepensePageState::Picker;

    DepenseFiltersView(DepensePageState& state, DepensePageState::Layout layout, QWidget* parent = nullptr);
    ~DepenseFiltersView() override;

    QLineEdit* searchField() const { return search_; }
    // Absent from the layouts that do not show it.
    QLineEdit* pickerField(Picker picker) const;
    QComboBox* kindDropDown() const { return kind_; }
    QWidget* periodField() const { return period_; }

    // The pickers' texts, the search and the drop-down brought to the state's values.
    void sync();

private:
    QWidget* searchControl();
    QWidget* picker(Picker picker, const QString& label);
    QWidget* kindControl();
    QWidget* periodControl();

    DepensePageState& state_;
    FormState* form_;
    QLineEdit* search_ = nullptr;
    std::map<Picker, QLineEdit*> pickers_;
    QComboBox* kind_ = nullptr;
    QWidget* period_ = nullptr;
};
