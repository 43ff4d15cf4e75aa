/*
 * Builds the surroundings in which the category page's state can run without a window or a
 * network. One struct owns the store, the browser, the HTTP client and the file picker, and hands
 * them to a page as its sources. Documents are put straight into the store in the shape that the
 * page reads, and opening a page spins once so that its first results are there.
 */
#pragma once

#include "catalogue/catalogue_world.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "categories/categorie_page_state.h"
#include "foundation/write_guard_service.h"
#include "platform/browser_launcher.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "support/fake_file_picker.h"
#include "support/fake_http_client.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

#include <vector>

// What the category page's tests share: a world with a signed-in user, a shop "b1", a recording
// browser and a scripted HTTP client, and categories and products written as stored.
// A plain picture as a web server sends it.
inline QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray out;
    // Writes straight into out, which is declared first so that it outlives the buffer. The result
    // is a real encoded PNG, so code that decodes the download accepts it.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Notes the address whatever the outcome; setting answer to false plays a browser that does not
// open.
struct RecordingBrowser : platform::BrowserLauncher {
    std::vector<QUrl> opened;
    bool answer = true;
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return answer;
    }
};

struct CategoriesWorld {
    explicit CategoriesWorld(TestWorld::Options o = {}) : cw(o) {}
    CatalogueWorld cw;
    // Refers into cw, so cw has to stay declared above it.
    const LocalSessionUserSource& session = cw.world.session();
    RecordingBrowser browser;
    FakeHttpClient http;
    // What the page sends on: the scripted client unless a test names the network itself.
    platform::HttpClient* network = nullptr;
    FakeFilePicker picker;

    // Run for each page that is opened, and network is looked at here: a later change reaches only
    // pages opened after it. The page works on this world's services, so the world must outlive
    // it.
    CategoriePageSources sources() {
        return CategoriePageSources{cw.world.db(), TestWorld::kv(), cw.world.clock, session, network ? *network : http, browser,
                                    QStringLiteral("https://images.example.com/search"),
                                    cw.world.folder() + QStringLiteral("/downloads"), cw.world.guard(),
                                    cw.storage.get(), cw.noCallables, cw.world.settings(), cw.images, picker};
    }
    // Returns a new shop on each call, so a test may change the currency on its copy without
    // touching the others.
    static Boutique shop() {
        return Boutique::fromJson("b1", docdb::Map{{"nom", "Kaloum"}, {"entreprise", docdb::Map{{"id", "e1"}}}});
    }
    void category(const QString& id, const QString& nom, const QString& description = {}) {
        cw.put("categories/" + id, docdb::Map{{CategorieKeys::nom, nom},
                                               {CategorieKeys::description, description},
                                               {CategorieKeys::boutique, docdb::Map{{"id", "b1"}}}});
    }
    // The embedded category is always named "C", whatever the category's real name. The ids of the
    // category and the shop are the parts that tie the product to a page.
    void product(const QString& id, const QString& categoryId) {
        cw.put("produits/" + id, docdb::Map{{ProduitKeys::nom, "Article " + id},
                                             {ProduitKeys::categorie, docdb::Map{{"id", categoryId},
                                                                                 {"nom", "C"},
                                                                                 {"boutique", docdb::Map{{"id", "b1"}}}}}});
    }
    std::unique_ptr<CategoriePageState> open() {
        auto s = std::make_unique<CategoriePageState>(shop(), sources());
        CatalogueWorld::spin();
        return s;
    }
    // Gives the ids in the order of the list, so a comparison covers the sorting as well as the
    // content.
    static QStringList shown(const CategoriePageState& s) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->document(r).id();
        return out;
    }
};
