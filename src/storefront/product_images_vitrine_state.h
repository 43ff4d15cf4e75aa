#pragma once

#include "catalogue/produit.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class FilePicker;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class FileStorage;
}

// The storefront photos sheet without widgets: up to five addresses, the first the primary, each
// new picture uploaded at once to a slot file no listed image uses, the list saved through the
// catalogue.
class ProductImagesVitrineState : public QObject {
    Q_OBJECT
public:
    using LocalPatch = std::function<void(const docdb::Map&)>;

    ProductImagesVitrineState(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                              FilePicker& picker, Produit product, LocalPatch onSaved, QObject* parent = nullptr);

    static int maxImages();
    const Produit& product() const { return product_; }
    const QStringList& images() const { return images_; }
    bool uploading() const { return uploading_; }
    int remainingSlots() const { return maxImages() - int(images_.size()); }
    bool addShown() const { return remainingSlots() > 0; }

    // The slot file an address names (its "vitrine_<n>.jpg"), or -1.
    static int slotOf(const QString& address);
    // The lowest slot no listed image (nor one of taken) uses, or -1.
    int freeSlot(const QList<int>& taken = {}) const;

    // Asks the picker for at most remainingSlots() pictures, then uploads them.
    QCoro::Task<void> pickFromGallery();
    QCoro::Task<void> uploadFiles(QStringList localFiles);
    void removeAt(int index);
    // Closes the sheet before the write; a refused right keeps the sheet open and the list.
    bool save();
    // The sheet is gone: an upload finishing later adds nothing.
    void close();

signals:
    void changed();
    void toast(bool success, const QString& message, const QString& title);
    void closeRequested();

private:
    const SessionUserSource& session_;
    WriteGuardService& guard_;
    docdb::Database db_;
    platform::FileStorage* files_;
    FilePicker& picker_;
    Produit product_;
    LocalPatch onSaved_;
    QStringList images_;
    bool uploading_ = false;
    bool closed_ = false;
};
