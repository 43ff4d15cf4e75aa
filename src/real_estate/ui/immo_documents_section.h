#pragma once

#include "real_estate/ui/immo_ui_sources.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ImmoDocumentsState;

// The attachments of a real-estate record in a form or sheet: a property's photos or a lease's
// signed copies. It lists the stored addresses, adds, opens and removes files, and hands every
// new list to its parent, which stores it; it never writes the record itself.
class ImmoDocumentsSection : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString recordId;  // empty: the record is not saved yet
        QStringList urls;  // in their stored order
        std::function<void(QStringList)> onChanged;
        bool contratDocuments = false;  // lease documents, else property images
        bool photo = false;             // one image at a time, else several documents
        QString title;
    };
    ImmoDocumentsSection(ImmoUiSources sources, Inputs inputs, QWidget* parent = nullptr);
    ~ImmoDocumentsSection() override;

    // The list the record stored, when the parent shows it afresh.
    void setUrls(QStringList urls);
    ImmoDocumentsState& state() const;

private:
    void rebuild();
    void pickAndUpload();
    void confirmRemove(const QString& url);
    void open(const QString& url);

    struct Impl;
    std::unique_ptr<Impl> d_;
};
