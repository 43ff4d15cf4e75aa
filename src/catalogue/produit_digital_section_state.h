#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/digital_produit_service.h"
#include "catalogue/produit.h"
#include "docdb/value.h"
#include "foundation/file_picker.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Navigator;

// A file chosen while the product has no id yet; uploaded once the editor created it.
struct PendingDigitalFile {
    QString path;
    QString name;
    qint64 size = 0;
    QString extension;  // after the last ".", or the whole name without one
};

// The product form's digital part without its widgets: delivery type and mode, files (uploaded
// at once, or staged until the product exists), course access and key settings.
class ProduitDigitalSectionState : public QObject {
    Q_OBJECT
public:
    using TypeCallback = std::function<void(const QString& type)>;

    ProduitDigitalSectionState(CatalogueSources sources, Boutique shop, std::optional<Produit> produit, std::optional<QString> entrepriseId,
                               TypeCallback onType, FilePicker& picker, Navigator& nav,
                               QObject* parent = nullptr);

    // The view calls it after its first frame, so that the editor starts with the same type.
    void firstFrameShown();

    // ---- What the view shows
    const QStringList& allowedTypes() const { return allowed_; }
    bool typeReadOnly() const { return allowed_.size() == 1; }
    bool allowsDigital() const;
    bool isDigital() const;
    bool hasProductId() const;
    bool showsKeysButton() const;  // mode "cle" of a product that exists
    static QString typeLabelKey(const QString& type);

    const QString& typeLivraison() const { return type_; }
    const QString& mode() const { return mode_; }
    const std::vector<docdb::Map>& assets() const { return assets_; }
    const std::vector<PendingDigitalFile>& pending() const { return pending_; }
    int maxDownloads() const { return maxDownloads_; }
    int expirationJours() const { return expirationJours_; }
    bool watermark() const { return watermark_; }
    const QString& accessType() const { return accessType_; }
    const QString& accessUrl() const { return accessUrl_; }
    const QString& courseInstructions() const { return courseInstructions_; }
    const std::optional<QString>& accessDuration() const { return accessDuration_; }
    const QString& keyInstructions() const { return keyInstructions_; }
    const QString& activationUrl() const { return activationUrl_; }
    bool busy() const { return busy_; }

    // ---- Edits
    void setTypeLivraison(const QString& type);
    void setMode(const QString& mode);
    // Typed texts; a text that is no whole number keeps the default (5, 30). The patch clamps.
    void setMaxDownloadsText(const QString& text);
    void setExpirationText(const QString& text);
    void setWatermark(bool on);
    void setAccessType(const QString& type);
    void setAccessUrl(const QString& text) { accessUrl_ = text; }
    void setCourseInstructions(const QString& text) { courseInstructions_ = text; }
    void setAccessDurationText(const QString& text);
    void setKeyInstructions(const QString& text) { keyInstructions_ = text; }
    void setActivationUrl(const QString& text) { activationUrl_ = text; }
    // Removing an asset never deletes its stored file.
    void removeAsset(int index);
    void removePending(int index);

    // ---- Operations of the editor
    QCoro::Task<void> pickAsset();
    docdb::Map buildPatch() const;
    // Uploads the staged files of a just-created product and patches it; a failure still
    // patches with the files uploaded before it, then reaches the caller.
    QCoro::Task<void> flushPendingDigitalAssets(QString produitId);
    // The flush as the editor runs it after a creation: a failure becomes the error toast
    // "digital_upload_after_create_failed" with the failure's text; false then.
    QCoro::Task<bool> flushAfterCreate(QString produitId);
    static QString afterCreateFailureText(const std::exception_ptr& error);
    void resetForNewProduct();
    void openKeysPage();

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    QString entrepriseId() const;
    // Everything of the patch but the course and key maps.
    DigitalPatchSettings settingsWithoutMaps() const;
    QString defaultType() const;
    void setBusy(bool on);
    void reportType();

    CatalogueSources sources_;
    Boutique shop_;
    std::optional<Produit> produit_;
    std::optional<QString> entrepriseId_;
    TypeCallback onType_;
    FilePicker& picker_;
    Navigator& nav_;
    QStringList allowed_;

    QString type_;
    QString mode_;
    std::vector<docdb::Map> assets_;
    std::vector<PendingDigitalFile> pending_;
    int maxDownloads_ = 5;
    int expirationJours_ = 30;
    bool watermark_ = false;
    QString accessType_;
    QString accessUrl_;
    QString courseInstructions_;
    std::optional<QString> accessDuration_;
    QString keyInstructions_;
    QString activationUrl_;
    bool busy_ = false;
};
