#pragma once

#include "hr/contrat_employer.h"
#include "hr/contrat_employer_service.h"
#include "hr/employer_service.h"
#include "hr/hr_sources.h"
#include "hr/rh_contrat_pdf_service.h"
#include "hr/statut_color.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QueryListModel;
class RhContratSignedCopies;
namespace platform {
class FileStorage;
class KeyValueStore;
}  // namespace platform

// What the contracts page and its sheets are given by the wiring.
struct ContratsEmployesPageSources {
    HrSources hr;
    // Where the cards-or-table choice is kept on the device.
    platform::KeyValueStore& store;
    // Our own storage: its addresses are read through it, never over the network. None: no
    // address of ours.
    platform::FileStorage* files = nullptr;
    // Where signed copies are picked, stored and deleted; none: they cannot be filed.
    RhContratSignedCopies* copies = nullptr;
    // The bounded outside fetch of an http(s) address; none: such an address cannot be opened.
    std::function<QCoro::Task<QByteArray>(QUrl)> fetch = {};
    // The colour a status tone is drawn in; none gives the fixed colours.
    std::function<QColor(StatutColor)> tones = {};
};

// The contracts page without its widgets: the enterprise's contracts and amendments as a live
// paged list (newest effective date first) under the employee filter, the cards-or-table choice
// kept on the device, the contract's texts as the list and the sheet show them, and the print.
class ContratsEmployesPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    // The model's roles beyond the card's: the contract type and job title ("CDD • Vendeur"), the
    // period, whether a signed copy is filed, the reason.
    static constexpr int TypePosteRole = Qt::UserRole + 64;
    static constexpr int PeriodRole = Qt::UserRole + 65;
    static constexpr int SignedRole = Qt::UserRole + 66;
    static constexpr int MotifRole = Qt::UserRole + 67;
    // The employee copy's photo, where the employees' row avatar reads it.
    static constexpr int PhotoRole = Qt::UserRole + 90;

    struct Filter {
        QString employerId;
        QString nom;
    };

    ContratsEmployesPageState(ContratsEmployesPageSources sources, Boutique shop, QObject* parent = nullptr);
    ~ContratsEmployesPageState() override;

    const ContratsEmployesPageSources& sources() const { return sources_; }
    const Boutique& shop() const { return shop_; }
    // The shop's company id, "" without one (the list then matches nothing).
    const QString& entrepriseId() const { return entrepriseId_; }
    QueryListModel* list() const { return list_.get(); }
    std::optional<ContratEmployer> contratAt(int row) const;

    // ---- Employee filter
    const std::optional<Filter>& filter() const { return filter_; }
    void setFilter(const QString& employerId, const QString& nom);
    void clearFilter();

    // ---- Layout: a build at a phone's width falls back to cards, which stay until toggled.
    bool tableView() const { return tableView_; }
    void noteBuild(bool mobile);
    void toggleLayout();

    // ---- Rights, read at each ask.
    bool canManage() const;

    // ---- Texts
    // "15/03/2025 → 15/09/2025", the start and the open-ended text for exactly "CDI", the start
    // alone without duration, the start and "(0 months)" for a duration that gives no end.
    static QString periodLabel(const ContratEmployer& c);
    // The type and the job title, "—" for either missing.
    static QString typePoste(const ContratEmployer& c);
    static QString employeeName(const ContratEmployer& c);
    static QString employeePhoto(const ContratEmployer& c);
    QString salaryText(const ContratEmployer& c) const;
    QString statusLabel(const ContratEmployer& c) const;
    QColor statusColor(const ContratEmployer& c) const;
    // "contrat_" + the copy's name (the contract id without one) + ".pdf".
    static QString pdfFileName(const ContratEmployer& c);

    // The contract as a PDF to be signed, through the print path: the employee's file read
    // when the contract names one. Empty when printed, else the error's text.
    QCoro::Task<QString> print(ContratEmployer contrat);

    // An error's text as the user reads it: our refusals translated, others as they came.
    static QString messageOf(const std::exception& e);

signals:
    void listRestarted();
    void layoutChanged();
    void filterChanged();

private:
    docdb::Query query() const;
    void restart();

    ContratsEmployesPageSources sources_;
    Boutique shop_;
    QString entrepriseId_;
    ContratEmployerService contrats_;
    EmployerService employes_;
    RhContratPdfService pdf_;
    std::unique_ptr<QueryListModel> list_;
    std::optional<Filter> filter_;
    bool tableView_ = false;
};
