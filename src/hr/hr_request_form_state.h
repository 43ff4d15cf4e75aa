#pragma once

#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "session/boutique.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the absence, leave and bonus forms share without their widgets: the shop's company,
// the chosen employee, the saving flag and the outcome of a save, which writes at once
// (guarded, offline-safe) or says why it did not.
class HrRequestFormState : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { invalid, failed, saved } kind = Kind::invalid;
        QString message;  // translated
        QString title;    // translated
        QString id;       // the saved document's
        bool saved() const { return kind == Kind::saved; }
    };

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's embedded company as text; empty without one, and then the
    // employee picker does not open.
    const QString& entrepriseId() const { return entrepriseId_; }
    virtual bool canPickEmployee() const { return !entrepriseId_.isEmpty(); }

    const std::optional<Employer>& employee() const { return employee_; }
    // The chosen employee's name, or the edited record's copy's; none before a choice.
    const std::optional<QString>& employeeName() const { return employeeName_; }
    void setEmployee(const Employer& employee);

    bool saving() const { return saving_; }

signals:
    void changed();
    void savingChanged(bool saving);

protected:
    HrRequestFormState(HrSources sources, Boutique shop, QObject* parent);

    static Outcome refusal(const char* messageKey, const char* titleKey);
    // Runs the write with the saving flag on: its document id and the success message, or
    // the failure's text under "error".
    Outcome write(const std::function<QString()>& doWrite, const char* successKey);
    // Local midnight of the day, as the records store their spans.
    static docdb::Value dayValue(const QDate& day);
    void setEmployeeName(const QString& name) { employeeName_ = name; }

    HrSources sources_;

private:
    Boutique shop_;
    QString entrepriseId_;
    std::optional<Employer> employee_;
    std::optional<QString> employeeName_;
    bool saving_ = false;
};
