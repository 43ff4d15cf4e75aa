#pragma once

#include <QString>


// What the document tickets show while and after printing: the blocking wait dialog and the
// toasts. The application hands on the screen's; a caller without a screen gives the log's.
class PrintFeedback {
public:
    virtual ~PrintFeedback() = default;
    virtual void showWait() = 0;
    virtual void closeWait() = 0;
    virtual void success(const QString& message, const QString& title) = 0;
    virtual void error(const QString& message, const QString& title) = 0;
};

// The outcomes to the log, with no wait dialog.
class LogPrintFeedback : public PrintFeedback {
public:
    void showWait() override {}
    void closeWait() override {}
    void success(const QString& message, const QString& title) override;
    void error(const QString& message, const QString& title) override;
};
