/*
 * Runs the product editor's AI assistant against the embedded back end and checks both ends of a
 * job: the fields of the form and the stored documents. showAssistSheet sends the request and
 * leaves the job's id in watchedJobId, and the tests then wait for clientApplied on that job
 * before they look at the outcome. For an existing product the answer fills the form; for a new
 * one the form is cleared and the back end makes the product itself.
 */
#include "ai_stand_in.h"
#include "backend_fixture.h"

#include "catalogue/editor/produit_ai_assist_state.h"
#include "catalogue/editor/editor_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "session/session_user.h"
#include "support/wait_until.h"

#include <QEventLoop>
#include <QTimer>

using docdb::Map;
using docdb::Value;

namespace {

// Answers the options question at once with the defaults, so no test waits for a user's choice.
struct RunAll : AiAssistPorts {
    QCoro::Task<std::optional<AiAssistOptions>> askAiOptions(bool) override { co_return AiAssistOptions{}; }
};

// The editor's assistant against the embedded back end, which works the job with the AI
// stand-in on loopback.
class ProduitAiEditorTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        useSession(world);
        world.setSetting(platform::Setting::productAiServiceUrl, ai.url());
        world.setSetting(platform::Setting::productAiApiKey, "ai-key-1");
        // The answer names no category, so a product made from it has to get one from the form.
        ai.reply = R"({"analysis": {"nom": "Riz parfumé 5 kg", "description": "Riz long grain parfumé",
                                    "prix_vente_suggestion": 85000}})";
        seed("entreprises/E1", Map{{"nom", "E1"}, {"module_product_ai", true}});
        manager = makeUser("224620000001@dorvik.test", "pw-123456", "E1");
        // The session user takes the id of the account whose token the client sends, so that the
        // editor and the back end act for the same user.
        Utilisateur u;
        u.id = manager.uid;
        u.nom = "Awa";
        LocalSession::setSessionUser(world.kv(), u);
        const QString token = tokenFor(manager);
        callable = std::make_unique<ApiCallableFunctions>(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
        seed("produits/p1", Map{{"nom", "Riz"}, {"categorie", Map{{"id", "c1"}, {"nom", "ALIMENTATION"}}},
                                {"boutique", Map{{"id", "b1"}}}});
    }
    void seed(const QString& path, const Map& m) { await(docdb::Database(db).doc(path).set(m)); }
    Map job(const QString& id) { return await(docdb::Database(db).doc("product_ai_jobs/" + id).get()).data(); }
    // The job is worked after the answer, over loopback: the loop turns for real.
    ::testing::AssertionResult until(const std::function<bool()>& done) { return waitUntil(done, "the job applied"); }
    // Dereferences callable, so it may only be called once SetUp has filled it.
    CatalogueSources sources() { return CatalogueSources{docdb::Database(db), TestWorld::kv(), world.clock, session, nullptr, *callable, world.guard(), world.http()}; }
    Boutique shop() {
        return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"devise", "GNF"}});
    }

    AiStandIn ai;
    platform::AuthUser manager;
    std::unique_ptr<ApiCallableFunctions> callable;
    const LocalSessionUserSource& session = world.session();
    ProduitImageLoader images{world.http(), QString()};
    FakeEditorPorts ports;
    FakePicker picker;
    DigitalNavigator nav;
    RunAll options;
};

TEST_F(ProduitAiEditorTest, AnEditedProductFillsWhenItsJobCompletes) {
    ProduitEditorState editor({shop(), Produit::fromJson("p1", await(docdb::Database(db).doc("produits/p1").get()).data()),
                               false, std::nullopt, true},
                              ports, picker, nav, sources());
    ProduitAiAssistState assist(editor, options, images, true);
    await(assist.showAssistSheet());
    const QString id = assist.watchedJobId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(job(id).value("request").toMap().value("produitId"), Value("p1"));
    // The wait is on clientApplied because the back end can complete the job before the editor has
    // taken over the result; fields read at that moment could still be empty.
    ASSERT_TRUE(until([&] { return job(id).value("clientApplied") == Value(true); }));
    EXPECT_EQ(job(id).value("status"), Value("completed"));
    EXPECT_EQ(editor.text(ProduitEditorState::nom), "Riz");  // typed, so kept
    EXPECT_EQ(editor.text(ProduitEditorState::description), "Riz long grain parfumé");
    EXPECT_EQ(editor.text(ProduitEditorState::prixVente), "85000");
    // Once applied, the job is no longer among the pending ones in the local store.
    EXPECT_TRUE(ProduitAiService::readPendingJobs(TestWorld::kv()).empty());
    EXPECT_EQ(ai.calls, 1);
}

TEST_F(ProduitAiEditorTest, ACreateFormClearsAtOnceAndTheBackEndMakesTheProduct) {
    // shop() exists only in memory. The back end makes the product from stored documents, so the
    // shop and its category are written here under the same ids.
    seed("boutiques/b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"devise", "GNF"}});
    seed("categories/c1", Map{{"nom", "ALIMENTATION"}, {"boutique", Map{{"id", "b1"}}}});
    ProduitEditorState editor({shop(), std::nullopt, true, QString("c1"), true}, ports, picker, nav, sources());
    editor.setText(ProduitEditorState::nom, "Riz");
    ProduitAiAssistState assist(editor, options, images, true);
    QStringList toasts;
    // Connected before the sheet is shown, so that no toast of this job is missed.
    QObject::connect(&assist, &ProduitAiAssistState::toast, [&](bool, const QString& message, const QString&) { toasts << message; });
    await(assist.showAssistSheet());
    const QString id = assist.watchedJobId();
    ASSERT_FALSE(id.isEmpty());
    // Checked before the wait below, as the form has to be free without the job being finished.
    EXPECT_TRUE(editor.text(ProduitEditorState::nom).isEmpty()) << "the form is ready for the next product";
    // On a timeout the job's own error text is printed, which tells a failed job from a slow one.
    ASSERT_TRUE(until([&] { return job(id).value("clientApplied") == Value(true); })) << job(id).value("error").toString().toStdString();
    const QString made = job(id).value("createdProduitId").toString();
    ASSERT_FALSE(made.isEmpty());
    const Map produit = await(docdb::Database(db).doc("produits/" + made).get()).data();
    EXPECT_EQ(produit.value("nom"), Value("Riz"));  // the typed name, kept by the options' lock
    EXPECT_EQ(produit.value("categorie").toMap().value("id"), Value("c1"));
    EXPECT_TRUE(toasts.contains(AppTranslations::tr("product_ai_product_created")));
    // The answer does carry a description, so an empty field shows that the result went to the
    // product and not into the cleared form.
    EXPECT_TRUE(editor.text(ProduitEditorState::description).isEmpty()) << "nothing fills the next product";
}

}  // namespace
