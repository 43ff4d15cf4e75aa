#pragma once

#include <QString>

#include <memory>

// What the document tickets show while and after printing: the blocking wait dialog and the
// toasts. The application gives the screen's; without one they go to the log.
class PrintFeedback {
public:
    virtual ~PrintFeedback() = default;
    virtual void showWait() = 0;
    virtual void closeWait() = 0;
    virtual void success(const QString& message, const QString& title) = 0;
    virtual void error(const QString& message, const QString& title) = 0;

    static PrintFeedback& instance();
    static void setInstance(std::shared_ptr<PrintFeedback> feedback);  // nullptr: the log again
};
