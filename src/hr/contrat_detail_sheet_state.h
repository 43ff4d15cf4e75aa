#pragma once

#include "hr/contrat_employer.h"
#include "hr/contrat_employer_service.h"
#include "hr/contrats_employes_page_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The sheet of one contract without its widgets: the contract as it was read when the sheet
// opened, and its signed copy, which follows the upload and the removal: filed (the contract
// becomes the employee's active one), opened, replaced, removed (the contract first goes back
// to pending, then the file is deleted).
class ContratDetailSheetState : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { nothing, done, failed } kind = Kind::nothing;
        QString message;  // translated
        QString title;
    };

    ContratDetailSheetState(const ContratsEmployesPageSources& sources, Boutique shop, ContratEmployer contrat,
                            QObject* parent = nullptr);
    ~ContratDetailSheetState() override;

    const ContratEmployer& contrat() const { return contrat_; }
    const Boutique& shop() const { return shop_; }
    const QString& documentUrl() const { return documentUrl_; }
    bool hasSignedCopy() const { return !documentUrl_.isEmpty(); }
    bool uploading() const { return uploading_; }
    bool canManage() const;
    // A copy can be filed: the right, and somewhere to file it.
    bool canFile() const;

    // Picks a file, stores it and makes the contract the employee's active one. Nothing when
    // no file is picked or an upload is under way.
    QCoro::Task<Outcome> upload();
    // Pending again, then the stored file deleted; the caller has asked the person first.
    QCoro::Task<Outcome> removeSignedCopy();
    // Our storage's address read through it, an http(s) one through the outside fetch, then
    // shown by the print path (a PDF in the preview); any other address: nothing.
    QCoro::Task<Outcome> openSignedCopy();

signals:
    void documentChanged();
    void uploadingChanged(bool uploading);

private:
    void setUploading(bool on);

    ContratsEmployesPageSources sources_;
    Boutique shop_;
    ContratEmployer contrat_;
    ContratEmployerService service_;
    QString documentUrl_;
    bool uploading_ = false;
};
