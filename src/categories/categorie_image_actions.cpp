/*
 * Takes a picture for a category or a product from the web: it opens an image search in the
 * browser, waits for the pasted address, downloads the file and hands it to the catalogue's
 * updateImage. Both flows share the search, the download error toast and the removal of the
 * temporary file. The category flow keeps the wait shown until the upload has ended, while the
 * product flow closes it and announces the download before storing. wrote() is emitted once a
 * picture is stored.
 */
#include "categories/categorie_image_actions.h"

#include "catalogue/failure_text.h"
#include "categories/web_image.h"
#include "foundation/app_translations.h"
#include "platform/browser_launcher.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcWebImageActions, "dorvik.categories.web_image")
// The downloaded copy only carries the picture to the upload: gone once it was tried.
struct RemovedAfterUse {
    // A reference, so that a path filled in after this object was built is seen too, as the
    // product flow does. The optional must be declared before it, so that it is destroyed after
    // it.
    const std::optional<QString>& path;
    ~RemovedAfterUse() {
        // Runs on every way out of the flow, early returns included. With no path there was no
        // download and nothing to remove.
        if (path) QFile::remove(*path);
    }
};
}  // namespace

CategorieImageActions::CategorieImageActions(const CategoriePageSources& sources, WebImagePorts& ports, QObject* parent)
    : QObject(parent), sources_(sources), ports_(ports) {}

bool CategorieImageActions::openSearch(const QString& name) {
    const std::optional<QUrl> url = WebImage::searchUrl(sources_.imageSearchPage, name);
    if (!url) return false;
    // A desktop that reports no success may still have opened it: the dialog follows anyway.
    if (!sources_.browser.open(*url)) qCInfo(lcWebImageActions) << "the browser did not confirm the image search";
    return true;
}

void CategorieImageActions::downloadFailed() {
    emit toast(false, T("image_download_error"), T("image_download_error_title"));
}

QCoro::Task<std::optional<QString>> CategorieImageActions::selectAndUploadCategoryImage(Categorie categorie) {
    QPointer<CategorieImageActions> self(this);
    if (!openSearch(categorie.nom)) {
        emit toast(false, T("cannot_open_browser_google_search"), T("error"));
        co_return std::nullopt;
    }
    const std::optional<QString> address = co_await ports_.askImageUrl();
    // An empty text (cancel) and none (dialog left) both end the flow without a toast, before any
    // wait is shown.
    if (!self || !address || address->isEmpty()) co_return std::nullopt;
    emit waitRequested(true);
    const std::optional<QString> file =
        co_await WebImage::download(sources_.http, sources_.clock, *address, sources_.downloadFolder);
    const RemovedAfterUse removed{file};
    if (!self) co_return std::nullopt;
    if (!file) {
        emit waitRequested(false);
        downloadFailed();
        co_return std::nullopt;
    }
    std::optional<QString> url;
    // Stays empty unless the write threw. A refusal is told in its own words, while a write that
    // merely gives no address gets the general download error below.
    QString refused;
    try {
        url = co_await Categorie::updateImage(sources_.session, sources_.guard, sources_.db, sources_.files, categorie.id, file);
    } catch (...) {
        refused = CatalogueFeedback::failureText(std::current_exception());
    }
    // The page is gone but the write may have gone through, so its result is still passed back.
    if (!self) co_return url;
    emit waitRequested(false);
    if (!refused.isEmpty()) {
        emit toast(false, refused, T("error"));
        co_return std::nullopt;
    }
    if (!url || url->isEmpty()) {
        downloadFailed();
        co_return std::nullopt;
    }
    emit toast(true, T("image_downloaded_success"), T("image_downloaded_title"));
    emit wrote();
    co_return url;
}

QCoro::Task<bool> CategorieImageActions::selectAndUploadProductImage(Produit produit, std::function<void()> refresh) {
    QPointer<CategorieImageActions> self(this);
    if (!openSearch(produit.nom)) {
        emit toast(false, QStringLiteral("Impossible d'ouvrir le navigateur pour la recherche Google"), T("error"));
        co_return false;
    }
    const std::optional<QString> address = co_await ports_.askImageUrl();
    if (!self) co_return false;
    std::optional<QString> file;
    // Bound while file is still empty; the download below fills it.
    const RemovedAfterUse removed{file};
    if (address && !address->isEmpty()) {
        emit waitRequested(true);
        file = co_await WebImage::download(sources_.http, sources_.clock, *address, sources_.downloadFolder);
        if (!self) co_return false;
        emit waitRequested(false);
    }
    // A missing address, an empty one and a failed download all end here with the same toast.
    if (!file) {
        downloadFailed();
        co_return false;
    }
    emit toast(true, T("image_downloaded_success"), T("image_downloaded_title"));
    bool stored = false;
    try {
        stored = (co_await Produit::updateImage(sources_.session, sources_.guard, sources_.db, sources_.files, produit.id, file)).has_value();
    } catch (...) {
        // Emitting needs the object, which may have been destroyed during the write, so self is
        // checked inside the handler too.
        if (self) emit toast(false, CatalogueFeedback::failureText(std::current_exception()), T("error"));
    }
    if (!self) co_return stored;
    if (stored) emit wrote();
    // Runs after a failed store as well, as long as this object still lives; the caller learns the
    // result from the returned value.
    if (refresh) refresh();
    co_return stored;
}
