/*
 * Runs the picture action for categories and products against a scripted address prompt, a
 * recording browser and a scripted HTTP client. A test sets the address the prompt will give,
 * scripts a response where a download is expected, awaits the call and then compares the stored
 * document and the toasts. The world keeps the toasts as plain text with an "ok: " or "error: "
 * prefix, so one string shows both the outcome and the message.
 */
#include "categories/categorie_image_actions.h"

#include "categories/categories_fixture.h"
#include "foundation/app_translations.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

struct ScriptedUrl : WebImagePorts {
    std::optional<QString> answer;
    int asked = 0;
    QCoro::Task<std::optional<QString>> askImageUrl() override {
        ++asked;
        const std::optional<QString> given = answer;  // a copy: the script answers every time
        co_return given;
    }
};

struct ImageActionsWorld : CategoriesWorld {
    // Members are built in declaration order, so src and url exist before actions receives them.
    // The toast list is connected in the body, once all members are ready.
    ImageActionsWorld() : src(sources()), actions(src, url) {
        QObject::connect(&actions, &CategorieImageActions::toast,
                         [this](bool ok, const QString& m, const QString&) { toasts << (ok ? "ok: " : "error: ") + m; });
    }
    CategoriePageSources src;
    ScriptedUrl url;
    CategorieImageActions actions;
    QStringList toasts;
};

}  // namespace

TEST(CategorieImageActions, CancellingTheAddressIsSilentForACategoryAndAnErrorForAProduct) {
    AppTranslations::setLocale("fr_FR");
    ImageActionsWorld w;
    w.category("c1", "Boissons & jus #1");
    w.product("p1", "c1");
    w.url.answer = QString();  // "cancel"
    EXPECT_FALSE(await(w.actions.selectAndUploadCategoryImage(Categorie::fromJson("c1", w.cw.data("categories/c1")))));
    ASSERT_EQ(w.browser.opened.size(), 1u);
    // The query is compared in its encoded form because the name holds reserved characters: a raw
    // & would start a new parameter and a raw # would cut the query off. So "Boissons & jus #1"
    // must arrive as %20, %26 and %23, with " PNG" added behind the name.
    EXPECT_EQ(w.browser.opened[0].query(QUrl::FullyEncoded), "q=Boissons%20%26%20jus%20%231%20PNG&tbm=isch");
    EXPECT_TRUE(w.toasts.isEmpty());
    EXPECT_TRUE(w.http.requests.empty());

    // The prompt gives the same answer again, but here the caller gets an error toast where the
    // category stayed silent.
    EXPECT_FALSE(await(w.actions.selectAndUploadProductImage(Produit::fromJson("p1", w.cw.data("produits/p1")))));
    EXPECT_EQ(w.toasts, QStringList{"error: " + ::tr("image_download_error")});
}

TEST(CategorieImageActions, APastedPictureIsStoredOnTheCategoryAndThePageIsTold) {
    ImageActionsWorld w;
    w.category("c1", "Fruits");
    w.url.answer = QStringLiteral("https://pictures.example.com/fruits.png");
    w.http.script(200, pngBytes(30, 20));
    int wrote = 0;
    QObject::connect(&w.actions, &CategorieImageActions::wrote, [&] { ++wrote; });
    const auto url = await(w.actions.selectAndUploadCategoryImage(Categorie::fromJson("c1", w.cw.data("categories/c1"))));
    ASSERT_TRUE(url);
    CatalogueWorld::spin();
    EXPECT_EQ(w.cw.data("categories/c1").value("image"), Value(*url));
    ASSERT_EQ(w.http.requests.size(), 1u);
    EXPECT_EQ(w.http.requests[0].maxRedirects, 5);
    EXPECT_EQ(w.http.requests[0].timeoutMs, 15000);
    EXPECT_EQ(w.toasts, QStringList{"ok: " + ::tr("image_downloaded_success")});
    EXPECT_EQ(wrote, 1);
    EXPECT_TRUE(QDir(w.src.downloadFolder).entryList(QDir::Files).isEmpty()) << "the downloaded copy is removed once uploaded";

    // A page that is no picture: the download error, nothing stored.
    w.toasts.clear();
    // The status is 200 on purpose: a good status alone must not count as a picture, the content
    // has to decide.
    w.http.script(200, QByteArray("<html></html>"));
    EXPECT_FALSE(await(w.actions.selectAndUploadCategoryImage(Categorie::fromJson("c1", w.cw.data("categories/c1")))));
    EXPECT_EQ(w.toasts, QStringList{"error: " + ::tr("image_download_error")});

    // No search page in this deployment: the browser cannot be opened.
    w.toasts.clear();
    // The page is cleared on the object that actions got at construction, so this step works only
    // while actions looks at src itself and not at a copy.
    w.src.imageSearchPage.clear();
    EXPECT_FALSE(await(w.actions.selectAndUploadCategoryImage(Categorie::fromJson("c1", w.cw.data("categories/c1")))));
    EXPECT_EQ(w.toasts, QStringList{"error: " + ::tr("cannot_open_browser_google_search")});
}

TEST(CategorieImageActions, AProductPictureIsRefusedWithoutTheProductRight) {
    ImageActionsWorld w;
    w.category("c1", "Fruits");
    w.product("p1", "c1");
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    w.url.answer = QStringLiteral("https://pictures.example.com/mangue.png");
    w.http.script(200, pngBytes(30, 20));
    int refreshed = 0;
    EXPECT_FALSE(await(w.actions.selectAndUploadProductImage(Produit::fromJson("p1", w.cw.data("produits/p1")), [&] { ++refreshed; })));
    // The refusal is the second of two messages, so a caller that reads only the first toast would
    // miss it.
    ASSERT_EQ(w.toasts.size(), 2);
    EXPECT_EQ(w.toasts[1], "error: " + ::tr("action_not_permitted"));
    EXPECT_FALSE(w.cw.data("produits/p1").contains("image"));
    // The callback runs once even though the call returned false, so it must not be taken as a
    // sign of success.
    EXPECT_EQ(refreshed, 1);

    // With no role named the refusal is gone, and the same product and address now lead to a
    // stored picture.
    w.cw.signInAs(std::nullopt);
    w.toasts.clear();
    w.http.script(200, pngBytes(30, 20));
    EXPECT_TRUE(await(w.actions.selectAndUploadProductImage(Produit::fromJson("p1", w.cw.data("produits/p1")))));
    CatalogueWorld::spin();
    EXPECT_TRUE(w.cw.data("produits/p1").value("image").toString().contains("images/produits/p1.jpg"));
}
