#pragma once

#include "printing/printer_io.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

// The jobs of a print sheet, each bound to the order or payment it prints.
struct PrintSheetPorts {
    std::function<bool()> hasCaisse;
    // The A4: printed, or shared with download.
    std::function<QCoro::Task<void>(bool download)> invoice;
    std::function<QCoro::Task<PrintOutcome>()> miniReceipt;
};

// The print sheet of an order or of one of its payments without its widgets: the A4 printed or
// downloaded, or the mini receipt on the caisse printer; without one the sheet stays behind the
// no-printer message. Each job closes the sheet first. Given an error toast, a failure shows its
// text there once the sheet is gone; without one, the failure is the caller's.
class PrintSheetState : public QObject {
    Q_OBJECT
public:
    using ErrorToast = std::function<void(const QString& message, const QString& title)>;
    explicit PrintSheetState(PrintSheetPorts ports, ErrorToast error = {}, QObject* parent = nullptr);
    bool isClosed() const { return closed_; }
    bool showsNoPrinterMessage() const { return noPrinter_; }

    QCoro::Task<void> printInvoice();
    QCoro::Task<void> downloadInvoice();
    QCoro::Task<void> miniReceipt();
    // "OK" of the no-printer message: it and the sheet close.
    void acknowledgeNoPrinter();
    void cancel();

signals:
    void closeRequested();
    void noPrinterMessageRequested();

private:
    // What a job needs once the sheet (and this state with it) may be gone.
    struct Job {
        PrintSheetPorts ports;
        ErrorToast error;
    };
    Job takeJob();  // and closes the sheet
    void close();
    QCoro::Task<void> invoice(bool download);
    PrintSheetPorts ports_;
    ErrorToast error_;
    bool closed_ = false;
    bool noPrinter_ = false;
};
