/*
 * Drives the product editor's assistant against a fake callable and job documents written by hand,
 * so no back end takes part. A case calls AiEditor::open to build the editor and then the
 * assistant on top of it; put writes a job and hands back its parsed form, which goes to
 * applyCompletedJob or applyFromSheet. The checks then read the form, the toasts and the job's
 * stored clientApplied mark. Pending jobs are kept apart from these documents, in the key-value
 * store behind TestWorld::kv(). Picture narrowing is checked on its own, without an editor.
 */
#include "catalogue/editor/produit_ai_assist_state.h"
#include "catalogue/editor/editor_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/picture_preparation.h"
#include "platform/key_value_store.h"
#include "support/png_bytes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace AiK = ProduitAiKeys;
namespace Ai = ProduitAiService;
using S = ProduitEditorState;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Keeps each request for the checks and answers with numbered ids, so the first job started in a
// test is known to be "job-1".
struct FakeCallable : CallableFunctions {
    std::vector<Map> requests;
    int next = 1;
    QCoro::Task<Map> call(QString, Map request) override {
        requests.push_back(request);
        const QString id = QStringLiteral("job-%1").arg(next++);
        co_return Map{{"jobId", id}};
    }
};

struct FakeAiPorts : AiAssistPorts {
    // An engaged value is the user's answer to the options; resetting it plays the user who
    // dismisses them.
    std::optional<AiAssistOptions> answer = AiAssistOptions{};
    std::vector<bool> asked;  // hasPicture of each ask
    QCoro::Task<std::optional<AiAssistOptions>> askAiOptions(bool hasPicture) override {
        asked.push_back(hasPicture);
        auto a = answer;
        co_return a;
    }
};

const Map kAssistCat{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}};

// An editor with the assistant, the callable faked and the jobs written by hand.
struct AiEditor {
    // The callable is put in place here, before open builds an editor, and both products carry the
    // same category, so a category check does not depend on which of them is open.
    AiEditor() {
        w.callable = &callable;
        w.putCategory("c1", "BOISSONS");
        w.cw.put("produits/pA", Map{{K::nom, "Jus"}, {K::categorie, kAssistCat}});
        w.cw.put("produits/pB", Map{{K::nom, "Eau"}, {K::categorie, kAssistCat}});
    }

    // With an id the product is read back from the store and edited; with nullopt the form is a
    // create form. The editor has to be opened first, because the assistant is built on *w.state.
    // The assistant's toasts are added to w.toasts, where the checks look for them.
    ProduitAiAssistState& open(std::optional<QString> produitId, bool moduleOn = true) {
        std::optional<Produit> p;
        if (produitId) p = Produit::fromJson(*produitId, w.cw.data("produits/" + *produitId));
        w.open({w.shop(), p, false, std::nullopt});
        assist = std::make_unique<ProduitAiAssistState>(*w.state, ports, images, moduleOn);
        QObject::connect(assist.get(), &ProduitAiAssistState::toast, [this](bool ok, const QString& m, const QString& t) {
            w.toasts.push_back({ok, m, t});
        });
        return *assist;
    }
    // A completed job of the shop for that product (none: a create form's).
    Map job(std::optional<QString> produitId, Map analysis, Map request = {}) {
        // These two are inserted after the caller's own request fields, so they win over entries
        // of the same name. A job without a product still has a produitId entry, holding a blank
        // string.
        request.insert("boutiqueId", "b1");
        request.insert("produitId", produitId.value_or(QString()));
        return Map{{"uid", "u1"}, {"status", "completed"}, {"request", request}, {"result", Map{{"analysis", analysis}}}};
    }
    // The returned job is parsed from the map passed in, not read back from the store, so it does
    // not show marks written to the document later.
    ProduitAiJob put(const QString& id, const Map& doc) {
        w.cw.put(AiK::collection + "/" + id, doc);
        return ProduitAiJob::fromMap(id, doc);
    }
    S& editor() { return *w.state; }

    // The order of these members matters: images takes its http from w, and assist refers to the
    // editor, ports and images, so it stands last and is destroyed before them.
    EditorWorld w;
    FakeCallable callable;
    FakeAiPorts ports;
    ProduitImageLoader images{w.cw.world.http(), QString()};
    std::unique_ptr<ProduitAiAssistState> assist;
};

QByteArray png(int width, int height) { return pngBytes(Qt::darkGreen, QSize(width, height)); }
}  // namespace

TEST(AiAssist, PicturesAreNarrowedAndReencoded) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize sent;  // invalid: the bytes go unchanged
    };
    // 3000 x 1500 is wider than the limit and comes out as 1280 x 640, since 1500 * 1280 / 3000 =
    // 640. 800 x 600 keeps its size but is still turned from PNG into JPEG.
    const std::vector<Case> cases = {
        {"3000 wide", png(3000, 1500), QSize(1280, 640)},
        {"800 wide", png(800, 600), QSize(800, 600)},
        {"not a picture", QByteArray("%PDF-1.4 not an image"), QSize()},
    };
    for (const Case& c : cases) {
        // narrowedJpeg gives no value for bytes it cannot read as a picture, and value_or then
        // falls back to the original bytes.
        const QByteArray sent =
            PicturePreparation::narrowedJpeg(c.bytes, AiPicture::kMaxWidth, AiPicture::kJpegQuality).value_or(c.bytes);
        if (!c.sent.isValid()) {
            EXPECT_EQ(sent, c.bytes) << c.name;
            continue;
        }
        EXPECT_TRUE(sent.startsWith("\xFF\xD8")) << c.name;  // JPEG
        EXPECT_EQ(QImage::fromData(sent).size(), c.sent) << c.name;
    }
}

TEST(AiAssist, PendingJobsKeepTheTwentyNewest) {
    AiEditor e;
    // One registration more than the list holds. The newest goes to the front, so the list ends up
    // as j21 down to j2.
    for (int i = 1; i <= 21; ++i) Ai::registerPendingJob(e.w.cw.sources(), "b1", QStringLiteral("j%1").arg(i), std::nullopt);
    auto ids = [&] {
        QStringList out;
        for (const Map& m : Ai::readPendingJobs(TestWorld::kv())) out.append(m.value("jobId").toString());
        return out;
    };
    QStringList stored = ids();
    ASSERT_EQ(stored.size(), 20);
    EXPECT_EQ(stored.front(), "j21");
    EXPECT_EQ(stored.back(), "j2");  // j1 dropped
    // j10 is already listed: registering it again moves it to the front with its new product id
    // instead of adding a second entry, so the count stays at 20.
    Ai::registerPendingJob(e.w.cw.sources(), "b1", "j10", QString("pA"));
    stored = ids();
    EXPECT_EQ(stored.size(), 20);
    EXPECT_EQ(stored.front(), "j10");
    EXPECT_EQ(stored.count("j10"), 1);
    EXPECT_EQ(Ai::readPendingJobs(TestWorld::kv()).front().value("produitId"), Value("pA"));
    Ai::clearPendingJob(TestWorld::kv(), "j10");
    EXPECT_FALSE(ids().contains("j10"));
    // A stored value that is not a list reads as no pending jobs instead of failing.
    TestWorld::kv().write(LocalKeys::productAiPendingJobs, Value("garbage"));
    EXPECT_TRUE(Ai::readPendingJobs(TestWorld::kv()).empty());
}

TEST(AiAssist, StartNeedsSomethingToGoOn) {
    AiEditor e;
    ProduitAiAssistState& a = e.open(std::nullopt);
    // With nothing in the form the refusal comes before the options are asked for, hence no ask
    // and no request.
    e.w.run(a.showAssistSheet());
    EXPECT_EQ(e.w.lastToast(), tr("product_ai_name_or_image_required"));
    EXPECT_TRUE(e.ports.asked.empty());
    EXPECT_TRUE(e.callable.requests.empty());

    // One barcode is enough; in a create form the form clears at once.
    e.w.run(e.editor().barcodes().tryAdd("ABC-1"));
    e.editor().setText(S::description, "Bouteille de 1 L");
    e.w.run(a.showAssistSheet());
    ASSERT_EQ(e.ports.asked, std::vector<bool>{false});
    ASSERT_EQ(e.callable.requests.size(), 1u);
    const Map sent = e.callable.requests[0];
    EXPECT_EQ(sent.value("createProduct"), Value(true));
    EXPECT_EQ(sent.value("lockProductName"), Value(false));
    // The code was entered as ABC-1 and goes out without its hyphen.
    EXPECT_EQ(sent.value("barcodes"), Value(Array{Value("ABC1")}));
    EXPECT_EQ(sent.value("productDescription"), Value("Bouteille de 1 L"));
    // A category is sent as its id and nom alone, without the shop it belongs to.
    EXPECT_EQ(sent.value("categories"), Value(Array{Value(Map{{"id", "c1"}, {"nom", "BOISSONS"}})}));
    EXPECT_FALSE(sent.contains("imageBase64"));
    EXPECT_TRUE(e.editor().barcodes().codes().isEmpty());
    EXPECT_TRUE(e.editor().text(S::description).isEmpty());
    EXPECT_EQ(e.w.lastToast(), tr("product_ai_job_started"));
    EXPECT_EQ(a.watchedJobId(), "job-1");
    EXPECT_EQ(Ai::readPendingJobs(TestWorld::kv()).front().value("produitId"), Value());
    EXPECT_FALSE(a.busy());

    // Dismissing the options starts nothing; the module off does nothing at all.
    e.w.run(e.editor().barcodes().tryAdd("ABC-2"));
    e.ports.answer.reset();
    e.w.run(a.showAssistSheet());
    EXPECT_EQ(e.callable.requests.size(), 1u);
    ProduitAiAssistState off(e.editor(), e.ports, e.images, false);
    // The answer is set again so that the missing module is the one thing left to stop the run;
    // the barcode ABC-2 is still in the form.
    e.ports.answer = AiAssistOptions{};
    e.w.run(off.showAssistSheet());
    EXPECT_EQ(e.callable.requests.size(), 1u);
}

TEST(AiAssist, AJobFillsOnlyTheFormItWasStartedFrom) {
    struct Case {
        const char* name;
        std::optional<QString> jobProduct, form;
        bool fills;
    };
    const std::vector<Case> cases = {
        {"A in A", QString("pA"), QString("pA"), true},
        {"A in B", QString("pA"), QString("pB"), false},
        {"A in a create form", QString("pA"), std::nullopt, false},
        {"create job in A", std::nullopt, QString("pA"), false},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that j1 has not been applied before.
        AiEditor e;
        ProduitAiAssistState& a = e.open(c.form);
        const ProduitAiJob job = e.put("j1", e.job(c.jobProduct, Map{{"description", "Pur jus"}}));
        e.w.run(a.applyCompletedJob(job, true));
        // Both checks compare truth values, so a case that must not fill also proves that the text
        // is absent and the job is left unmarked.
        EXPECT_EQ(e.editor().text(S::description) == "Pur jus", c.fills) << c.name;
        EXPECT_EQ(e.w.cw.data(AiK::collection + "/j1").value("clientApplied") == Value(true), c.fills) << c.name;
    }

    // A create form's own job: the back end made the product, so nothing fills the next one.
    AiEditor e;
    ProduitAiAssistState& a = e.open(std::nullopt);
    Map doc = e.job(std::nullopt, Map{{"description", "Pur jus"}}, Map{{"createProduct", true}});
    e.w.run(a.applyCompletedJob(e.put("j1", doc), true));
    EXPECT_TRUE(e.editor().text(S::description).isEmpty());
    EXPECT_EQ(e.w.cw.data(AiK::collection + "/j1").value("clientApplied"), Value(true));
    EXPECT_TRUE(e.w.toasts.empty());  // no product reported
    // The same job, now reporting a product, is stored under a new id because j1 already counts as
    // applied.
    doc.insert("createdProduitId", "p77");
    e.w.run(a.applyCompletedJob(e.put("j2", doc), true));
    EXPECT_EQ(e.w.lastToast(), tr("product_ai_product_created"));
}

TEST(AiAssist, TheAnalysisPatchesTheForm) {
    AiEditor e;
    ProduitAiAssistState& a = e.open(QString("pA"));
    e.editor().setText(S::prixAchat, "700");
    // No category has the id c404, so the match has to come from the name: "  boissons" finds
    // BOISSONS once spaces and capitals are ignored.
    const Map analysis{{"nom", "Jus de bissap 1 L"}, {"description", "Pur jus"}, {"categorie_id", "c404"},
                       {"categorie_nom", "  boissons"}, {"prix_vente_suggestion", 1500}, {"prix_achat_suggestion", 0}};
    const ProduitAiJob locked =
        e.put("j1", e.job(QString("pA"), analysis, Map{{"lockProductName", true}, {"productName", "Jus"}}));
    e.w.run(a.applyCompletedJob(locked, true));
    EXPECT_EQ(e.editor().text(S::nom), "Jus");  // the typed name stays
    EXPECT_EQ(e.editor().text(S::description), "Pur jus");
    EXPECT_EQ(e.editor().categories().selectedId(), std::optional<QString>("c1"));  // by name, any capitals
    EXPECT_EQ(e.editor().text(S::prixVente), "1500");
    EXPECT_EQ(e.editor().text(S::prixAchat), "700");  // a suggestion of 0 changes nothing
    EXPECT_EQ(e.w.lastToast(), tr("product_ai_success_fields"));
    EXPECT_TRUE(a.wasApplied("j1"));

    // Applied once by the watch and the restore; the sheet may apply it again, twice.
    e.editor().setText(S::description, "");
    e.w.run(a.applyCompletedJob(locked, true));
    EXPECT_EQ(e.editor().text(S::description), "");
    e.w.run(a.applyFromSheet(locked));
    EXPECT_EQ(e.editor().text(S::description), "Pur jus");
    e.editor().setText(S::description, "");
    e.w.run(a.applyFromSheet(locked));
    EXPECT_EQ(e.editor().text(S::description), "Pur jus");
    EXPECT_EQ(e.w.lastToast(), tr("product_ai_job_applied"));

    // Unlocked, the name is taken; a category of no such name is created and chosen.
    const ProduitAiJob open = e.put("j2", e.job(QString("pA"), Map{{"nom", "Bissap"}, {"categorie_nom", "Sirops"}}));
    e.w.run(a.applyCompletedJob(open, true));
    EXPECT_EQ(e.editor().text(S::nom), "Bissap");
    // The new category's id is not known beforehand, so it is read from the form and then used to
    // look up the document.
    const auto chosen = e.editor().categories().selectedId();
    ASSERT_TRUE(chosen && *chosen != "c1");
    EXPECT_EQ(e.w.cw.data("categories/" + *chosen).value("nom"), Value("Sirops"));
    EXPECT_TRUE(e.editor().categories().chooserValue());  // the form's list holds it
}

TEST(AiAssist, RestorePicksUpThisFormsJobs) {
    AiEditor e;
    e.put("done", e.job(QString("pA"), Map{{"description", "Pur jus"}}));
    e.put("failed", Map{{"uid", "u1"}, {"status", "failed"}, {"request", Map{{"boutiqueId", "b1"}, {"produitId", "pA"}}}});
    e.put("running", Map{{"uid", "u1"}, {"status", "processing"}, {"request", Map{{"boutiqueId", "b1"}, {"produitId", "pA"}}}});
    e.put("otherProduct", e.job(QString("pB"), Map{{"description", "Eau"}}));
    // The newest registration comes first, so with the one for b9 added below the list reads
    // elsewhere, done, gone, failed, running, otherProduct. "gone" has no document at all.
    for (const char* id : {"otherProduct", "running", "failed", "gone", "done"}) {
        const QString jobId = QString::fromLatin1(id);
        Ai::registerPendingJob(e.w.cw.sources(), "b1", jobId, jobId == "otherProduct" ? QString("pB") : QString("pA"));
    }
    Ai::registerPendingJob(e.w.cw.sources(), "b9", "elsewhere", QString("pA"));

    ProduitAiAssistState& a = e.open(QString("pA"));
    // This assistant shares the editor and the stored list with the other one, and runs first,
    // while the list is still untouched.
    ProduitAiAssistState off(e.editor(), e.ports, e.images, false);
    e.w.run(off.restorePendingJobs());
    EXPECT_EQ(Ai::readPendingJobs(TestWorld::kv()).size(), 6u);  // the module off: nothing looked at
    EXPECT_TRUE(e.editor().text(S::description).isEmpty());

    e.w.run(a.restorePendingJobs());
    EXPECT_EQ(e.editor().text(S::description), "Pur jus");
    QStringList left;
    for (const Map& m : Ai::readPendingJobs(TestWorld::kv())) left.append(m.value("jobId").toString());
    // The applied, failed and vanished jobs are dropped. The running one stays and is watched, and
    // the entries of another product or another shop are left for their own forms.
    EXPECT_EQ(left, QStringList({"elsewhere", "running", "otherProduct"}));
    EXPECT_EQ(a.watchedJobId(), "running");
}
