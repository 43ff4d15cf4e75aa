#pragma once

#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "hr/pointage_service.h"
#include "session/boutique.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

#include <optional>

// The manual time entry form without its widgets: the employee, the day, the entry and exit
// times, the break and the comment; a save files one validated entry under the chosen day. An
// exit earlier than the entry is on the next morning (a night shift); equal times count nothing.
class ManualPointageFormState : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool saved = false;
        QString id;       // the entry's, when saved
        QString message;  // translated
        QString title;    // translated
    };

    ManualPointageFormState(HrSources sources, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's "entreprise" map, "" without one: no employee can be picked then.
    const QString& entrepriseId() const { return entrepriseId_; }

    const std::optional<Employer>& employee() const { return employee_; }
    void setEmployee(const Employer& employee);
    const QDate& date() const { return date_; }
    void setDate(const QDate& date);
    const std::optional<QTime>& entree() const { return entree_; }
    void setEntree(const QTime& time);
    const std::optional<QTime>& sortie() const { return sortie_; }
    void setSortie(const QTime& time);
    const QString& breakText() const { return breakText_; }
    void setBreakText(const QString& text) { breakText_ = text; }
    const QString& comment() const { return comment_; }
    void setComment(const QString& text) { comment_ = text; }
    bool saving() const { return saving_; }

    // The entry a save writes from what is set; none without an employee or an entry time. The
    // break is its text read as a whole number, 0 when empty or unreadable.
    std::optional<PointageManuel> entry() const;
    static qint64 breakMinutesOf(const QString& text);
    // The exit on the entry's day, or the next day's when its time is earlier than the entry's.
    static QDateTime exitAfter(const QDate& day, const QTime& entree, const QTime& sortie);

    // Writes the entry (guarded: it returns at once). Refused without an employee or an entry
    // time ("fill_required_fields" / "invalid_form"), nothing written.
    Outcome save();

signals:
    void changed();
    void savingChanged(bool saving);

private:
    HrSources sources_;
    Boutique shop_;
    QString entrepriseId_;
    PointageService service_;
    std::optional<Employer> employee_;
    QDate date_;
    std::optional<QTime> entree_;
    std::optional<QTime> sortie_;
    QString breakText_ = QStringLiteral("0");
    QString comment_;
    bool saving_ = false;
};
