#include "ai_stand_in.h"
#include "backend_fixture.h"
#include "raw_http_client.h"

#include "backend/produit_ai_creation.h"
#include "catalogue/produit_keys.h"
#include "platform/file_storage.h"
#include "session/callable_functions.h"

#include <QEventLoop>
#include <QTimer>

using docdb::Map;
using docdb::Value;

namespace {

class ProduitAiCallableTest : public BackendTest {
protected:
    void SetUp() override {
        // files belongs to the base fixture and is assigned before its SetUp, which would
        // otherwise run without this storage. The tests later read pictures back through the same
        // object.
        files = std::make_shared<platform::EmbeddedFileStorage>(world.folder() + "/files", "dorvik-storage://local/");
        BackendTest::SetUp();
        world.setSetting(platform::Setting::productAiServiceUrl, ai.url());
        world.setSetting(platform::Setting::productAiApiKey, "ai-key-1");
        seed("entreprises/E1", Map{{"nom", "E1"}, {"module_product_ai", "OUI "}});
        seed("entreprises/E2", Map{{"nom", "E2"}});
        manager = makeUser("224620000001@dorvik.test", "pw-123456", "E1");
        seller = makeUser("224620000002@dorvik.test", "pw-123456", "E1", Map{{"code", "1234"}, {"role", "Inconnu"}});
        other = makeUser("224620000003@dorvik.test", "pw-123456", "E2");
    }
    void seed(const QString& path, const Map& m) { await(docdb::Database(db).doc(path).set(m)); }
    Map job(const QString& id) { return await(docdb::Database(db).doc("product_ai_jobs/" + id).get()).data(); }
    Map call(const platform::AuthUser& who, const Map& request, const QString& name = "startProductAiAssist") {
        const QString token = tokenFor(who);
        // The lambda holds its own copy of the token, and fn stays alive until await returns, so
        // the coroutine never reads a token that is gone.
        ApiCallableFunctions fn(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
        return await(fn.call(name, request));
    }
    // Gives the refusal code, or an empty string when the call succeeds, so an unexpected success
    // fails the comparison. Exceptions other than CallableError pass through and fail the test.
    QString refusal(const platform::AuthUser& who, const Map& request, const QString& name = "startProductAiAssist") {
        try {
            call(who, request, name);
        } catch (const CallableError& e) {
            return e.code();
        }
        return {};
    }
    // The job runs after the answer: the loopback exchanges need the loop to turn for real.
    bool finished(const QString& id) {
        // At most 2000 rounds of 5 ms, about ten seconds plus the reads, so a job that never ends
        // gives false instead of hanging the run. A failed job gives true as well.
        for (int i = 0; i < 2000; ++i) {
            const QString s = job(id).value("status").toString();
            if (s == "completed" || s == "failed") return true;
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return false;
    }

    AiStandIn ai;
    platform::AuthUser manager, seller, other;
};

TEST_F(ProduitAiCallableTest, AJobIsWrittenThenWorkedToItsResult) {
    const Map request{{"productName", "Riz"}, {"locale", "fr"}, {"imageBase64", QString(120, 'A')}};
    const Map answer = call(manager, request);
    const QString id = answer.value("jobId").toString();
    ASSERT_FALSE(id.isEmpty());
    const Map started = job(id);
    EXPECT_EQ(started.value("uid"), Value(manager.uid));
    EXPECT_EQ(started.value("request").toMap().value("productName"), Value("Riz"));
    EXPECT_TRUE(started.value("createdAt").isTimestamp());
    ASSERT_TRUE(finished(id));
    const Map done = job(id);
    EXPECT_EQ(done.value("status"), Value("completed"));
    const Map result = done.value("result").toMap();
    EXPECT_EQ(result.value("analysis").toMap().value("nom"), Value("Riz parfumé 5 kg"));
    EXPECT_EQ(result.value("generatedImageUrl"), Value("https://img.test/r.png"));
    EXPECT_FALSE(result.contains("extra"));
    EXPECT_FALSE(result.contains("imageGenerationError"));
    EXPECT_EQ(ai.auth, "Bearer ai-key-1");
    EXPECT_TRUE(ai.body.contains(R"("productName":"Riz")"));

    // Only the job fails here: the call itself still returns an id, because the service is asked
    // after the answer has gone out.
    ai.status = 500;
    const QString failing = call(manager, request).value("jobId").toString();
    ASSERT_TRUE(finished(failing));
    EXPECT_EQ(job(failing).value("status"), Value("failed"));
    EXPECT_FALSE(job(failing).value("error").toString().isEmpty());
    EXPECT_TRUE(job(failing).contains("request"));  // kept for a retry
}

TEST_F(ProduitAiCallableTest, RefusalsAndAMissingService) {
    EXPECT_EQ(refusal(other, Map{}), "permission-denied");  // the module is off there
    EXPECT_EQ(refusal(seller, Map{{"createProduct", true}}), "permission-denied");
    // A product goes only into a shop of the caller's enterprise.
    seed("boutiques/B2", Map{{"nom", "B2"}, {"entreprise", Map{{"id", "E2"}}}});
    EXPECT_EQ(refusal(manager, Map{{"createProduct", true}, {"boutiqueId", "B2"}}), "permission-denied");
    // A shop that does not exist gets the same code as a shop of another enterprise, so the answer
    // does not tell a caller which shop ids are in use.
    EXPECT_EQ(refusal(manager, Map{{"createProduct", true}, {"boutiqueId", "nowhere"}}), "permission-denied");
    EXPECT_EQ(refusal(manager, Map{}, "noSuchFunction"), "not-found");
    world.setSetting(platform::Setting::productAiServiceUrl, "http://ai.example.test/assist");  // in clear to elsewhere
    EXPECT_EQ(refusal(manager, Map{}), "not-found");
    world.setSetting(platform::Setting::productAiServiceUrl, QString());
    EXPECT_EQ(refusal(manager, Map{}), "not-found");
    EXPECT_EQ(ai.calls, 0);
    const auto jobs = await(docdb::Database(db).collection("product_ai_jobs").get());
    EXPECT_TRUE(jobs.docs().empty());
}

// The token before the body: without a valid one, a body the decoder would refuse, or spend
// long on, is answered "unauthenticated" (a body read first would be "invalid-argument").
TEST_F(ProduitAiCallableTest, TheTokenIsCheckedBeforeTheBodyIsDecoded) {
    // Well-formed JSON with 40,000 different keys, k0 to k39999, in one map. The comma is put
    // before each key but the first.
    QByteArray wide = "{\"data\":{";
    for (int i = 0; i < 40000; ++i) wide += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1";
    wide += "}}";
    // 1 << 20 is 1,048,576 opening brackets, none of them closed, so this can never be read as
    // JSON.
    const QByteArray notJson = "{\"data\":" + QByteArray(1 << 20, '[');
    // Writes the request by hand so that a body that is not JSON reaches the server unchanged,
    // with a Content-Length that matches it. An empty token leaves the Authorization header out
    // altogether. The result pairs the HTTP status with error.code from the answer.
    const auto send = [&](const QByteArray& body, const QString& token) {
        ::RawHttpClient c(quint16(QUrl(server->apiBaseUrl()).port()));
        QByteArray head = "POST /api/callable/startProductAiAssist HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
        c.send(head + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const int status = c.status();
        // The request asked for Connection: close, so the answer is complete once the socket has
        // closed. Only then is the text after the first blank line, found by skipping its 4
        // characters, the whole body.
        c.waitClosed();
        QString error;
        const Value answer = docdb::json::read(c.received.mid(c.received.indexOf("\r\n\r\n") + 4), &error);
        return std::make_pair(status, answer.toMap().value("error").toMap().value("code").toString());
    };
    struct Case {
        const char* name;
        QByteArray body;
        QString token;
        std::pair<int, QString> answer;
    };
    // The last two rows give the first three their meaning: with a valid token the same bodies are
    // refused as "invalid-argument", so a 401 for them shows that the token was looked at first.
    const std::vector<Case> cases = {
        {"no token, not JSON", notJson, {}, {401, "unauthenticated"}},
        {"forged token, not JSON", notJson, "eyJ1aWQiOiJ4In0.AAAA", {401, "unauthenticated"}},
        {"no token, 40,000 keys", wide, {}, {401, "unauthenticated"}},
        {"signed in, not JSON", notJson, tokenFor(manager), {400, "invalid-argument"}},
        {"signed in, 40,000 keys in one map", wide, tokenFor(manager), {400, "invalid-argument"}},
    };
    for (const auto& c : cases) EXPECT_EQ(send(c.body, c.token), c.answer) << c.name;
    EXPECT_EQ(ai.calls, 0);
    EXPECT_TRUE(await(docdb::Database(db).collection("product_ai_jobs").get()).docs().empty());
}

// Lays top over a copy of base. The cases rely on top winning where both hold a key: a
// "boutiqueId" of BUSD has to replace the B1 of the create request.
Map over(Map base, const Map& top) {
    for (const auto& [k, v] : top) base.insert(k, v);
    return base;
}

// A Qt message handler is a plain function and cannot carry a fixture, so the lines live in a
// static that both the handler and the fixture reach.
QStringList& logged() {
    static QStringList lines;
    return lines;
}
void keepLine(QtMsgType, const QMessageLogContext&, const QString& line) { logged() << line; }

// A create job against a fixed answer of the stand-in, in shop B1 of E1. Every log line is
// kept, to show that none holds a photo or the key.
class ProduitAiCreateTest : public ProduitAiCallableTest {
protected:
    void SetUp() override {
        // The list outlives each test, so it is emptied first. The handler goes in before the base
        // SetUp, so that lines logged during that set-up are kept too.
        logged().clear();
        previousHandler = qInstallMessageHandler(keepLine);
        ProduitAiCallableTest::SetUp();
        // The logo is here to be left out: the shop's copy inside a product must not carry it.
        seed("boutiques/B1", Map{{"nom", "Boutique 1"}, {"entreprise", Map{{"id", "E1"}}}, {"logo", "logo-bytes"}});
        // The one shop with a currency of its own; amounts for it are stored in cents.
        seed("boutiques/BUSD", Map{{"nom", "Boutique dollars"}, {"devise", "USD"}, {"entreprise", Map{{"id", "E1"}}}});
        seed("boutiques/B2", Map{{"nom", "B2"}, {"entreprise", Map{{"id", "E2"}}}});
        // Four categories in all: two in B1, one in BUSD, and one in B2, which belongs to the
        // other enterprise and must not end up on a product of B1.
        seed("categories/c1", Map{{"nom", "BOISSONS"}, {"boutique", Map{{"id", "B1"}}}});
        seed("categories/c2", Map{{"nom", "Épicerie"}, {"boutique", Map{{"id", "B1"}}}});
        seed("categories/c3", Map{{"nom", "Riz"}, {"boutique", Map{{"id", "BUSD"}}}});
        seed("categories/other", Map{{"nom", "Ailleurs"}, {"boutique", Map{{"id", "B2"}}}});
        // May add products, not categories.
        seed("roles/r1", Map{{"nom", "Magasinier"}, {"permissions", docdb::Array{Value("ajouterModifierDesProduits")}},
                             {"entreprise", Map{{"id", "E1"}}}});
        storekeeper = makeUser("224620000004@dorvik.test", "pw-123456", "E1", Map{{"code", "5678"}, {"role", "Magasinier"}});
    }
    // Builds the service's JSON answer. Entries of extra sit beside "analysis", not inside it,
    // which is where the generated picture is looked for.
    static QByteArray answer(const Map& analysis, const Map& extra = {}) {
        Map m{{"analysis", analysis}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return docdb::json::write(Value(m));
    }
    // The first two barcodes are the same once trimmed, so a product keeps two of the three. The
    // empty productName leaves the name to the service unless a case overrides it.
    Map createRequest(const QString& shop = "B1") {
        return Map{{"createProduct", true}, {"boutiqueId", shop}, {"entrepriseId", "E1"}, {"productName", ""},
                   {"barcodes", docdb::Array{Value(" 6191234567890 "), Value("6191234567890"), Value("ABC-1")}}};
    }
    // The finished job.
    Map run(const platform::AuthUser& who, const Map& request) {
        const QString id = call(who, request).value("jobId").toString();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A job that did not end in time is still returned, for the caller to check its status.
        EXPECT_TRUE(finished(id));
        return job(id);
    }
    // Follows the id that the job recorded. A job that failed for want of a category has none, so
    // callers check the status first.
    Map product(const Map& doneJob) {
        return await(docdb::Database(db).doc("produits/" + doneJob.value("createdProduitId").toString()).get()).data();
    }
    int count(const QString& collection) { return int(await(docdb::Database(db).collection(collection).get()).docs().size()); }
    void TearDown() override {
        // The base TearDown runs while the handler is still in place, so what it logs is searched
        // as well. The earlier handler goes back before the search, so that messages logged later
        // no longer land in this list.
        ProduitAiCallableTest::TearDown();
        qInstallMessageHandler(previousHandler);
        for (const QString& line : logged() + console)
            for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }

    platform::AuthUser storekeeper;
    QtMessageHandler previousHandler = nullptr;
    // Tests add the first 40 characters of a photo's base64 text, so a log line holding only the
    // start of the photo is caught too.
    QStringList secrets{"ai-key-1"};  // and the photos sent
};

TEST_F(ProduitAiCreateTest, ACreateJobMakesTheProductWithTheFormsDefaults) {
    // The name has outer spaces, the category differs from the shop's in case and spacing, and one
    // price is a number while the other is text. The product must still come out with a trimmed
    // name, category c1, and prices 15000 and 11000.
    ai.reply = answer(Map{{"nom", " Jus de mangue 1 L "}, {"description", "Pur jus"}, {"categorie_nom", "  boissons"},
                          {"prix_vente_suggestion", 15000}, {"prix_achat_suggestion", "11000"}},
                      Map{{"generatedImageBase64", QString::fromLatin1(QByteArray("generated-picture").toBase64())}});
    Map request = createRequest();
    request.insert("productDraft", Map{{"suivre_stock", true}, {"suivre_peremption", true}, {"send_sms", false},
                                       {"tva", true}, {"publie_en_ligne", "oui"}});
    // 120 bytes make 160 base64 characters, above the 100 below which a photo is ignored, so this
    // job has both a usable photo and a generated picture to choose from.
    request.insert("imageBase64", QString::fromLatin1(QByteArray(120, 'p').toBase64()));
    secrets << request.value("imageBase64").toString().left(40);
    const Map done = run(manager, request);
    ASSERT_EQ(done.value("status"), Value("completed")) << done.value("error").toString().toStdString();
    // The job keeps the analysis as the service sent it, spaces included; trimming happens only on
    // the way to the product.
    EXPECT_EQ(done.value("result").toMap().value("analysis").toMap().value("nom"), Value(" Jus de mangue 1 L "));
    const Map p = product(done);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.value("nom"), Value("Jus de mangue 1 L"));
    EXPECT_EQ(p.value("description"), Value("Pur jus"));
    EXPECT_EQ(p.value("prix_vente"), Value(qint64(15000)));
    EXPECT_EQ(p.value("prix_achat"), Value(qint64(11000)));
    EXPECT_EQ(p.value("code_barres"), Value(docdb::Array{Value("6191234567890"), Value("ABC-1")}));
    // The draft's switches; a switch it lacks or holds as text keeps the record's default.
    EXPECT_EQ(p.value("suivre_stock"), Value(true));
    EXPECT_EQ(p.value("suivre_peremption"), Value(true));
    EXPECT_EQ(p.value("send_sms"), Value(false));
    // The draft names neither include_price nor passage_cuisine. Their defaults are true and
    // false, so a missing switch is not simply read as off.
    EXPECT_EQ(p.value("include_price"), Value(true));
    EXPECT_EQ(p.value("tva"), Value(true));
    EXPECT_EQ(p.value("publie_en_ligne"), Value(false));
    EXPECT_EQ(p.value("passage_cuisine"), Value(false));
    // "  boissons" is the shop's "BOISSONS": no second category.
    EXPECT_EQ(p.value("categorie").toMap().value("id"), Value("c1"));
    EXPECT_EQ(p.value("categorie").toMap().value("nom"), Value("BOISSONS"));
    EXPECT_EQ(count("categories"), 4);
    // What the application's own creation adds.
    EXPECT_EQ(p.value("stock"), Value(qint64(0)));
    EXPECT_FALSE(p.value("search_terme").toArray().empty());
    // ASSERT, because the next line indexes the first element and must not run on an empty array.
    ASSERT_EQ(p.value("conditionnements").toArray().size(), 1u);
    EXPECT_EQ(p.value("conditionnements").toArray()[0].toMap().value("prix_vente"), Value(qint64(15000)));
    EXPECT_EQ(p.value("boutique").toMap().value("id"), Value("B1"));
    EXPECT_TRUE(p.value("boutique").toMap().value("logo").isNull());
    // The generated picture, not the sent photo, at the product's picture path.
    const QString produitId = done.value("createdProduitId").toString();
    EXPECT_EQ(p.value("image"), Value(await(files->downloadUrl("images/produits/" + produitId + ".jpg"))));
    EXPECT_EQ(await(files->readDownloadUrl(p.value("image").toString())), "generated-picture");
}

TEST_F(ProduitAiCreateTest, TheCategoryIsTheDraftsElseTheSuggestedOneFoundOrMadeElseTheJobFails) {
    struct Case {
        const char* name;
        Map analysis;
        Map draft;
        // True sends the request as the storekeeper, whose role may add products but not
        // categories.
        bool byStorekeeper;
        QString category;  // the product's category id; "new": a category made for it; empty: the job fails
    };
    // In the second row the suggested id c2 wins over the name, which would lead to c1. In the
    // third, "other" belongs to B2, so both ids are passed over and " épicerie " is matched to
    // "Épicerie", c2: the match trims and ignores case, accented letters included.
    const std::vector<Case> cases = {
        {"the draft's category first", Map{{"categorie_nom", "BOISSONS"}}, Map{{"categorie_id", "c2"}}, false, "c2"},
        {"a suggested id of the shop", Map{{"categorie_id", "c2"}, {"categorie_nom", "Boissons"}}, {}, false, "c2"},
        {"another shop's category counts for nothing", Map{{"categorie_id", "other"}, {"categorie_nom", " épicerie "}},
         Map{{"categorie_id", "other"}}, false, "c2"},
        {"an unknown name makes the category", Map{{"categorie_nom", " Snacks "}}, {}, false, "new"},
        {"an unknown name without the right is left out", Map{{"categorie_nom", "Confiserie"}}, {}, true, ""},
        {"no category at all", Map{{"categorie_nom", "  "}}, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every answer carries a name, so only the category can make a job fail here.
        ai.reply = answer(over(Map{{"nom", "Chips"}}, c.analysis));
        Map request = createRequest();
        if (!c.draft.isEmpty()) request.insert("productDraft", c.draft);
        // Counted afresh for each case, since earlier cases leave their products and the new
        // "Snacks" category behind.
        const int categoriesBefore = count("categories"), productsBefore = count("produits");
        const Map done = run(c.byStorekeeper ? storekeeper : manager, request);
        if (c.category.isEmpty()) {
            EXPECT_EQ(done.value("status"), Value("failed"));
            EXPECT_EQ(done.value("error"), Value(backend::AiCreationText::noCategory));
            EXPECT_EQ(done.value("request").toMap().value("createProduct"), Value(true));  // kept for a retry
            EXPECT_FALSE(done.contains("createdProduitId"));
            // A failed job leaves nothing half made: neither a product nor a category is added.
            EXPECT_EQ(count("produits"), productsBefore);
            EXPECT_EQ(count("categories"), categoriesBefore);
            continue;
        }
        ASSERT_EQ(done.value("status"), Value("completed")) << done.value("error").toString().toStdString();
        const Map categorie = product(done).value("categorie").toMap();
        if (c.category != "new") {
            EXPECT_EQ(categorie.value("id"), Value(c.category));
            EXPECT_EQ(count("categories"), categoriesBefore);
            continue;
        }
        EXPECT_EQ(count("categories"), categoriesBefore + 1);
        // The new category's id cannot be known beforehand, so it is taken from the product and
        // the category is read through it.
        const Map made = await(docdb::Database(db).doc("categories/" + categorie.value("id").toString()).get()).data();
        EXPECT_EQ(made.value("nom"), Value("Snacks"));
        EXPECT_EQ(made.value("boutique").toMap().value("id"), Value("B1"));
        EXPECT_FALSE(made.value("search_terme").toArray().empty());
        EXPECT_EQ(categorie.value("nom"), Value("Snacks"));
    }
}

TEST_F(ProduitAiCreateTest, NamePricesAndPictureFollowTheRequest) {
    // 16 bytes repeated 8 times are 128 bytes, or 172 base64 characters, enough to count as a
    // photo. Cut to 99 characters, the same text falls just under the limit.
    const QString photo = QString::fromLatin1(QByteArray("sent-photo-bytes").repeated(8).toBase64());
    secrets << photo.left(40);
    struct Case {
        const char* name;
        Map request;  // over the create request
        Map extra;    // over the answer
        QString nom;
        qint64 prixVente;
        QByteArray picture;  // empty: the placeholder stays
    };
    // The service's answer suggests "2500" in each row. B1 stores it as 2500, while the dollar
    // shop stores 2500 x 100 = 250000. That row also names c3 in its draft, because the suggested
    // c2 is a category of B1.
    const std::vector<Case> cases = {
        {"a locked name is kept", Map{{"productName", " Riz local "}, {"lockProductName", true}}, {}, "Riz local", 2500, {}},
        {"an unlocked name gives way", Map{{"productName", "riz"}}, {}, "Riz parfumé", 2500, {}},
        {"typed amounts become cents", Map{{"boutiqueId", "BUSD"}, {"productDraft", Map{{"categorie_id", "c3"}}}}, {},
         "Riz parfumé", 250000, {}},
        {"the generated picture's address", {}, Map{{"generatedImageUrl", ai.url("/picture.png")}}, "Riz parfumé", 2500,
         "downloaded-picture"},
        {"another scheme is no picture: the sent photo", Map{{"imageBase64", photo}},
         Map{{"generatedImageUrl", "ftp://127.0.0.1/picture.png"}}, "Riz parfumé", 2500, QByteArray("sent-photo-bytes").repeated(8)},
        {"a picture past the limit is none", {}, Map{{"generatedImageUrl", ai.url("/picture.png")}}, "Riz parfumé", 2500, {}},
        {"a photo under 100 characters is none", Map{{"imageBase64", photo.left(99)}}, {}, "Riz parfumé", 2500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is picked by the start of its name, so renaming it would serve the small
        // picture and break its expectation. The large one is 20,971,521 bytes, one more than 20
        // MiB.
        ai.picture = QByteArray(c.name).startsWith("a picture past") ? QByteArray(20 * 1024 * 1024 + 1, 'x')
                                                                      : QByteArray("downloaded-picture");
        ai.reply = answer(Map{{"nom", "Riz parfumé"}, {"categorie_id", "c2"}, {"prix_vente_suggestion", "2500"},
                              {"prix_achat_suggestion", 12.5}},
                          c.extra);
        const Map done = run(manager, over(createRequest(), c.request));
        ASSERT_EQ(done.value("status"), Value("completed")) << done.value("error").toString().toStdString();
        const Map p = product(done);
        EXPECT_EQ(p.value("nom"), Value(c.nom));
        EXPECT_EQ(p.value("prix_vente"), Value(c.prixVente));
        // The suggested purchase price of 12.5 is not taken over: 0 is expected in each case, the
        // dollar shop included.
        EXPECT_EQ(p.value("prix_achat"), Value(qint64(0)));
        if (c.picture.isEmpty()) {
            EXPECT_EQ(p.value("image"), Value(ProduitDefaults::placeholderImage));
        } else {
            EXPECT_EQ(await(files->readDownloadUrl(p.value("image").toString())), c.picture);
        }
    }
    // Without a name typed or suggested there is nothing to create.
    ai.reply = answer(Map{{"categorie_id", "c2"}});
    const Map unnamed = run(manager, createRequest());
    // The answer does hold a category, so the missing name is the only cause of this failure.
    EXPECT_EQ(unnamed.value("status"), Value("failed"));
    EXPECT_EQ(unnamed.value("error"), Value(backend::AiCreationText::noName));
}

}  // namespace
