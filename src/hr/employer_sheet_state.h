#pragma once

#include "hr/absence.h"
#include "hr/absence_service.h"
#include "hr/bulletin.h"
#include "hr/bulletin_service.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "hr/pdf_bulletin_api.h"
#include "hr/statut_color.h"
#include "pdf/pdf_layout.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiFeedback;
class Navigator;
class QueryListModel;
namespace platform {
class HttpClient;
}

// What the employee's sheet is given by the wiring.
struct EmployerSheetSources {
    HrSources hr;
    // The logos of the printed payslips.
    platform::HttpClient& http;
    // The colour a status tone is drawn in; none gives the fixed colours.
    std::function<QColor(StatutColor)> tones = {};
};

// Everything the employees page shows of one employee, without its widgets: the contact and
// job lines, the payslip generation, the payslip history (live, 10 a page) with its viewer,
// download and print, and the absence history (live, 10 a page) with its decisions and the
// absence form. Typed screens open through the caller's navigator.
class EmployerSheetState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    // The rows' roles beyond the card's.
    static constexpr int StatusRole = Qt::UserRole + 64;   // the stored status text
    static constexpr int DecideRole = Qt::UserRole + 65;   // bool: approve and refuse are offered
    static constexpr int DaysRole = Qt::UserRole + 66;     // the absence's days, both ends included
    inline static const QColor validatedColor = QColor(0x0B, 0x8E, 0x36);
    inline static const QColor draftColor = QColor(0xF5, 0x9E, 0x0B);

    // One line of a section: a glyph, a label key and its value.
    struct Line {
        QString icon;
        QString labelKey;
        QString value;
    };

    EmployerSheetState(EmployerSheetSources sources, Navigator& nav, Boutique shop, Employer employee, QObject* parent = nullptr);
    ~EmployerSheetState() override;

    const Employer& employee() const { return employee_; }
    const Boutique& shop() const { return shop_; }
    QString posteOrDash() const;

    // ---- The detail content
    // E-mail, phone and address, each only when not empty; none at all: "no_contact_info".
    QList<Line> contactLines() const;
    // Department, contract type (in capitals), hiring date when set, base salary.
    QList<Line> professionalLines() const;
    bool canEditEmployee() const;

    // ---- Payslip generation: the form asked to open, else the refusal's key ("permission_denied").
    QString generateBulletin();

    // ---- Payslip history
    // The company id the history queries by: the employee's, else the shop's; empty for neither.
    QString bulletinsEntrepriseId() const;
    docdb::Query bulletinsQuery() const;
    // The list made on the first call; "permission_denied" without consulterBulletins, and
    // nothing is made then.
    QString openBulletinHistory();
    QueryListModel* bulletins() const { return bulletins_.get(); }
    std::optional<Bulletin> bulletinAt(int row) const;
    static QString bulletinStatusKey(const QString& statut);  // "validated" / "draft"
    static QColor bulletinStatusColor(const QString& statut);
    // "bulletin_" + the employee's name + "_" + month + "_" + year + ".pdf", a plain file name.
    static QString viewerFileName(const Bulletin& bulletin);
    // The stored payslip laid out again in its company's layout, as the viewer shows it.
    QCoro::Task<QByteArray> viewerBytes(Bulletin bulletin) const;
    // Through PdfBulletinApi, behind the wait dialog: shared with download, else printed.
    QCoro::Task<void> downloadBulletin(Bulletin bulletin, ApiFeedback& feedback) const;
    QCoro::Task<void> printBulletin(Bulletin bulletin, ApiFeedback& feedback) const;

    // ---- Absence history
    // The list made and the rights asked once; "permission_denied" without consulterAbsences.
    QString openAbsenceHistory();
    QueryListModel* absences() const { return absences_.get(); }
    std::optional<Absence> absenceAt(int row) const;
    bool mayDecideAbsences() const { return mayDecide_; }
    bool mayManageAbsences() const { return mayManage_; }
    // Renewed after each decision.
    const QString& absencesKey() const { return absencesKey_; }
    static QString absenceStatusKey(const QString& status);  // "approved", "refused", "pending", else the text
    QColor absenceStatusColor(const QString& status) const;
    // Empty when decided, else the failure's text.
    QCoro::Task<QString> approve(Absence absence);
    QCoro::Task<QString> refuse(Absence absence);
    // The absence form, new (none) or for that absence; answers the saved absence's id.
    QCoro::Task<std::optional<QString>> openAbsenceDialog(std::optional<Absence> absence);

signals:
    void absencesRenewed();

private:
    QCoro::Task<QString> decide(Absence absence, bool approve);
    void renewAbsencesKey();
    int currentYear() const;

    EmployerSheetSources sources_;
    Navigator& nav_;
    Boutique shop_;
    Employer employee_;
    BulletinService bulletinService_;
    AbsenceService absenceService_;
    PdfBulletinApi pdf_;
    std::unique_ptr<QueryListModel> bulletins_;
    std::unique_ptr<QueryListModel> absences_;
    QString absencesKey_;
    bool mayDecide_ = false;
    bool mayManage_ = false;
};
