#pragma once

#include <QWidget>

class BoutiqueDjomyPayoutSheetState;
class BottomSheet;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The payout sheet's form: the amount available, the blocked notice, beneficiary, amount,
// phone and provider, the confirm button and the error line.
class BoutiqueDjomyPayoutSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 900;  // from it the fields stand in one row

    // Opens it over host; the sheet closes with true once a request was sent, after onSent.
    static BottomSheet* open(QWidget* host, BoutiqueDjomyPayoutSheetState* state, std::function<void(const QString& message)> onSent);

    explicit BoutiqueDjomyPayoutSheet(BoutiqueDjomyPayoutSheetState* state, QWidget* parent = nullptr);
    BoutiqueDjomyPayoutSheetState& state() const { return *state_; }
    QLineEdit* amount() const { return amount_; }
    QLineEdit* phone() const { return phone_; }
    QPushButton* confirm() const { return confirm_; }
    QLabel* errorLine() const { return error_; }
    QLabel* notice() const { return notice_; }
    void submit();

signals:
    void sent(const QString& message);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();

    BoutiqueDjomyPayoutSheetState* state_;
    QLabel* notice_;
    QBoxLayout* fields_;
    QLineEdit* amount_;
    QLineEdit* phone_;
    QPushButton* confirm_;
    QLabel* error_;
};
