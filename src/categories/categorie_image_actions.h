#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "categories/categorie_page_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The address dialog; the page answers with its dialog, tests with a script.
class WebImagePorts {
public:
    virtual ~WebImagePorts() = default;
    // The pasted address; an empty text for "cancel", none when the dialog was left otherwise.
    virtual QCoro::Task<std::optional<QString>> askImageUrl() = 0;
};

// A category's or a product's picture taken from the web: the image search opened on its name in
// the browser, the address pasted back, the picture fetched and stored through the catalogue's
// writes (which check the rights).
class CategorieImageActions : public QObject {
    Q_OBJECT
public:
    CategorieImageActions(const CategoriePageSources& sources, WebImagePorts& ports, QObject* parent = nullptr);

    // The stored address, or none (a toast told why, or the person stopped).
    QCoro::Task<std::optional<QString>> selectAndUploadCategoryImage(Categorie categorie);
    // True once the picture is stored; refresh runs after.
    QCoro::Task<bool> selectAndUploadProductImage(Produit produit, std::function<void()> refresh = {});

signals:
    void waitRequested(bool shown);
    void toast(bool success, const QString& message, const QString& title);
    void wrote();

private:
    // False when the search page cannot be opened at all.
    bool openSearch(const QString& name);
    void downloadFailed();

    const CategoriePageSources& sources_;
    WebImagePorts& ports_;
};
