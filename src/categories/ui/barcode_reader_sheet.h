/*
 * Declares the sheet object that ties a BarcodeReaderState to its widgets. It is created through
 * open(), as the constructor is private, and the accessors hand out the live state and widgets.
 * The widget pointers stay valid only as long as the sheet does.
 */
#pragma once

#include "categories/barcode_reader_state.h"

#include <QPointer>

class SessionUserSource;
class BarcodeWedgeFilter;
class BottomSheet;
class QLabel;
class QPushButton;
class SwitchButton;
class ToastCenter;
class QWidget;

// The reader sheet: a keyboard-wedge reader's codes go to the queue's first product; no field
// takes the keys, the wedge listener hands the sheet each code.
class BarcodeReaderSheet : public QObject {
    Q_OBJECT
public:
    static BarcodeReaderSheet* open(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                                    ToastCenter& toasts, QWidget* host);

    BarcodeReaderState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    QLabel* nameLabel() const { return name_; }
    QPushButton* nextButton() const { return next_; }
    SwitchButton* autoAdvanceSwitch() const { return switch_; }

private:
    BarcodeReaderSheet(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge, ToastCenter& toasts,
                       QWidget* host);
    void refresh();

    ToastCenter& toasts_;
    // A child of this object, created in the constructor, so state() can dereference it without a
    // check.
    BarcodeReaderState* state_;
    // Guarded because the sheet is a widget with its own lifetime: the pointer turns null when the
    // sheet is destroyed, and sheet() then returns null.
    QPointer<BottomSheet> sheet_;
    QLabel* name_ = nullptr;
    QPushButton* next_ = nullptr;
    SwitchButton* switch_ = nullptr;
    QLabel* switchLabel_ = nullptr;
};
