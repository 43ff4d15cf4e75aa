#pragma once

#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ApiFeedback;
namespace platform {
class HttpClient;
}

// The payslip form of one employee without its widgets: the month chosen (this month at first,
// years from two before this one to the next), the comment, and the generation that checks the
// base salary and the month's payslip, makes the payslip, warns when no hours were validated and
// prints it.
class BulletinGenerateState : public QObject {
    Q_OBJECT
public:
    BulletinGenerateState(HrSources sources, platform::HttpClient& http, Boutique shop, Employer employee, QObject* parent = nullptr);

    const Employer& employee() const { return employee_; }
    const Boutique& shop() const { return shop_; }

    // The four years offered, oldest first.
    QList<int> years() const;
    // "01" to "12".
    static QStringList months();
    int year() const { return year_; }
    const QString& month() const { return month_; }
    void setYear(int year);
    void setMonth(const QString& month);
    void setComment(const QString& text) { comment_ = text; }
    // The comment as stored: the text without its surrounding spaces, none when nothing is left.
    std::optional<QString> commentaire() const;
    bool busy() const { return busy_; }

    struct Outcome {
        enum class Kind { generated, invalid, refused, failed, ignored } kind = Kind::ignored;
        QString message;  // translated
        QString title;
        QString bulletinId;  // the payslip made, also when its printing failed
    };
    // Runs the generation behind the feedback's wait dialog; the no-hours warning is told through
    // warned() before the payslip prints. Ignored while one runs.
    QCoro::Task<Outcome> generate(ApiFeedback& feedback);

signals:
    void busyChanged(bool busy);
    void warned(const QString& message, const QString& title);

private:
    void setBusy(bool busy);

    HrSources sources_;
    platform::HttpClient& http_;
    Boutique shop_;
    Employer employee_;
    int year_;
    QString month_;
    QString comment_;
    bool busy_ = false;
};
