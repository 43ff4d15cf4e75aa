#pragma once

#include "documents/free_invoice_save.h"
#include "documents/free_invoice_state.h"

#include <QPointer>
#include <QWidget>

class CashGuard;
class CountryDetector;
class Navigator;
class ProduitImageLoader;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class UserSearchField;
class ToastCenter;

// The free-invoice editor: two columns from 960 pixels wide, one below. It draws
// FreeInvoiceState and hands the save to FreeInvoiceSave with itself as the questions.
class FreeInvoicePage : public QWidget, public FreeInvoiceSave::Questions {
    Q_OBJECT
public:
    static constexpr int twoColumnWidth = 960;

    // The writer saves the invoice; its clock dates the editor. The save first passes guard.
    // toasts and country (the customer registration's phone field) outlive the page.
    FreeInvoicePage(FreeInvoiceArgs args, Navigator& nav, SaleWrite writer, CashGuard& guard, ProduitImageLoader& images, ToastCenter& toasts,
                    CountryDetector& country, QWidget* parent = nullptr);
    ~FreeInvoicePage() override;

    FreeInvoiceState& state() const { return *state_; }
    bool wide() const { return wide_; }
    UserSearchField* clientField() const { return clientField_; }
    // Runs the save as every save control does; the test seam for the SMS.
    QCoro::Task<FreeInvoiceSave::Outcome> save();
    void setSmsSender(FreeInvoiceSave::SmsSender sender) { sms_ = std::move(sender); }
    // Every save control: the save, then its toast; an edit closes the editor.
    void startSave();

    QCoro::Task<bool> confirmSave(bool edit) override;
    QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat) override;
    void setWaiting(bool on) override;
    QCoro::Task<bool> guardSale(Boutique shop) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTotals();
    QWidget* buildClient();
    QWidget* buildPayment();
    QWidget* buildLines();
    QWidget* lineCard(int index, const FreeInvoiceLine& line);
    void arrange();
    void refresh();
    void refreshLines();

    Navigator& nav_;
    SaleWrite writer_;
    CashGuard& guard_;
    ProduitImageLoader& images_;
    ToastCenter& toasts_;
    CountryDetector& country_;
    FreeInvoiceState* state_;
    FreeInvoiceSave::SmsSender sms_;
    bool wide_ = false;
    bool arranged_ = false;
    bool saving_ = false;

    QWidget* totals_ = nullptr;
    QWidget* client_ = nullptr;
    QWidget* payment_ = nullptr;
    QWidget* lines_ = nullptr;
    QWidget* wideFooter_ = nullptr;
    QWidget* narrowBar_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QScrollArea* leftScroll_ = nullptr;
    QScrollArea* linesScroll_ = nullptr;
    QScrollArea* narrowScroll_ = nullptr;
    QWidget* narrowColumn_ = nullptr;
    QWidget* wideRoot_ = nullptr;

    QLabel* totalTtc_ = nullptr;
    QLabel* paidLine_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* totalHt_ = nullptr;
    QLabel* footerTtc_ = nullptr;
    UserSearchField* clientField_ = nullptr;
    QCheckBox* sms_switch_ = nullptr;
    QLabel* smsHint_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QComboBox* pays_ = nullptr;
    QLineEdit* suivi_ = nullptr;
    QPushButton* dateTile_ = nullptr;
    QCheckBox* paid_ = nullptr;
    QLabel* paidHint_ = nullptr;
    QWidget* paymentFields_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* cheque_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QVBoxLayout* lineList_ = nullptr;
};
