#pragma once

#include "mobile_money/djomy_payment_response.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The payer-number sheet without widgets: submit answers the trimmed number, or sets the error.
class DjomyPhoneSheetState {
public:
    // The number to close the sheet with; none when the error is now shown.
    std::optional<QString> submit(const QString& typed);
    // Typing while an error shows takes it away.
    void edited() { error_.reset(); }
    const std::optional<QString>& error() const { return error_; }  // a translation key

private:
    std::optional<QString> error_;
};

// The wait sheet without widgets: runs the wait over the given status question and tells what
// the sheet shows after each report. Moves only when the wait reports (once a turn).
class DjomyWaitState : public QObject {
    Q_OBJECT
public:
    DjomyWaitState(DjomyShared::StatusCheck check, QString reference, platform::Clock& clock);
    // A state that goes before its wait ends makes the wait stop at its next turn.
    ~DjomyWaitState() override;

    // Starts the wait once; finished() follows when it ends.
    void start();
    // Noticed at the wait's next turn; a second press changes nothing.
    void cancel();

    bool cancelled() const { return cancelled_; }
    const std::optional<DjomyWaitResult>& result() const { return result_; }
    qint64 elapsedMs() const { return elapsedMs_; }
    const std::optional<QString>& status() const { return status_; }
    const QString& reference() const { return reference_; }

    // What the sheet shows: the badge (none before the first report), its colour, the countdown,
    // the indicator (none: turning without a value), the cancel button.
    std::optional<QString> statusLabel() const;  // a translation key, or the status as received
    enum class Tone { success, failure, waiting };  // green, red, amber
    Tone statusTone() const;
    QString remaining() const;
    std::optional<double> progress() const;
    bool cancelEnabled() const { return !result_ && !cancelled_; }
    QString cancelLabelKey() const;

    static QString formatStatus(const std::optional<QString>& status);
    static Tone toneOf(const std::optional<QString>& status);
    static QString formatRemaining(qint64 elapsedMs);
    static double progressOf(qint64 elapsedMs);

signals:
    void changed();
    void finished(const DjomyWaitResult& result);

private:
    struct Shared {
        bool cancelled = false;
        DjomyWaitState* owner = nullptr;
    };
    static QCoro::Task<void> run(std::shared_ptr<Shared> shared, DjomyShared::StatusCheck check, QString reference,
                                 platform::Clock* clock);
    void report(const std::optional<DjomyPaymentResponse>& response, qint64 elapsedMs);
    void end(const DjomyWaitResult& result);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    DjomyShared::StatusCheck check_;
    QString reference_;
    platform::Clock* clock_;
    bool started_ = false;
    bool cancelled_ = false;
    bool reported_ = false;
    qint64 elapsedMs_ = 0;
    std::optional<QString> status_;
    std::optional<DjomyWaitResult> result_;
};
