#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/editor/editor_ports.h"
#include "catalogue/produit.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class FilePicker;

// The product editor's picture: the file picked from the gallery or the camera, or prepared
// elsewhere. A new product's goes up with its creation; an edited product's is confirmed and
// goes up at once, and one that failed or was prepared goes up with the next save.
class ProduitEditorPicture : public QObject {
    Q_OBJECT
public:
    // produit: the editor's edited product (none in a create form), whose address follows an upload.
    ProduitEditorPicture(ProduitEditorPorts& ports, FilePicker& picker, const CatalogueSources& sources, std::optional<Produit>& produit,
                         QObject* parent = nullptr);

    bool cameraOffered() const { return ports_.hasCamera(); }
    QCoro::Task<void> selectImage(PictureSource source);
    QCoro::Task<void> handlePickedImage(QString localFile);
    const std::optional<QString>& pickedImage() const { return picked_; }
    bool imageUploading() const { return uploading_; }
    // The picked file, else the product's stored picture, else the placeholder.
    QString shownImage() const;
    // A picture made elsewhere: shown at once, stored with the next save.
    void setPreparedPicture(const QString& localFile);

    // Uploads the picture to the product; false (after saying so) when it failed.
    QCoro::Task<bool> upload(QString produitId, QString localFile);
    // An edited product's picture that failed or waits for the save.
    bool awaitsUpload() const { return (uploadFailed_ || awaitsSave_) && picked_; }
    QCoro::Task<void> uploadAwaiting(QString produitId);
    // Forgets the picked picture, for the next product.
    void clear();

signals:
    void changed();
    // Keys, translated by the editor.
    void told(bool success, const QString& messageKey, const QString& titleKey);

private:
    bool isNew() const { return !produit_.has_value(); }

    ProduitEditorPorts& ports_;
    FilePicker& picker_;
    const CatalogueSources& sources_;
    std::optional<Produit>& produit_;
    std::optional<QString> picked_;
    bool uploading_ = false;
    bool uploadFailed_ = false;  // the confirmed picture of an edited product did not go up
    bool awaitsSave_ = false;    // a prepared picture of an edited product, for the next save
};
