/*
 * Checks the sheet that creates or edits a category, from the form values to the stored document,
 * the picture in storage and the copy of the category held by products. SheetWorld builds sheets
 * on one shared catalogue and collects their toasts, so a test can open several sheets in a row
 * and see how one meets what another stored. A save checks the name, looks for a duplicate and may
 * ask about it through ScriptedSheetPorts, then writes the category and its picture. The outcomes
 * separate a cancelled, invalid or failed save, where nothing is written, from a finished one.
 */
#include "categories/categorie_edit_sheet_state.h"

#include "categories/categories_fixture.h"
#include "foundation/app_translations.h"
#include "support/faulty_client.h"

#include <QImage>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
using Outcome = CategorieEditSheetState::Outcome;

namespace {

// Answers the duplicate question as told and counts the questions.
struct ScriptedSheetPorts : CategorieEditSheetPorts {
    bool answer = true;
    QStringList asked;
    QCoro::Task<bool> confirmDuplicate(QString existingName) override {
        asked << existingName;
        co_return answer;
    }
};

// The options pass through to the base so that a test can ask for the faulty client; by default
// they stay as they are.
struct SheetWorld : CategoriesWorld {
    explicit SheetWorld(TestWorld::Options o = {}) : CategoriesWorld(o) {}
    ScriptedSheetPorts ports;
    QStringList toasts;
    // Without a category the sheet is in add mode, with one it edits that category. Sheets share
    // ports and toasts, so questions and messages pile up across them until a test clears the
    // list.
    std::unique_ptr<CategorieEditSheetState> sheet(std::optional<Categorie> edited = std::nullopt) {
        auto s = std::make_unique<CategorieEditSheetState>(cw.session, cw.db(), cw.guard(), cw.storage.get(), shop(), std::move(edited), ports);
        // The success flag becomes a text prefix, so one comparison covers both kind and message;
        // the third argument is dropped. The lambda captures this, so a sheet must not outlive its
        // world.
        QObject::connect(s.get(), &CategorieEditSheetState::toast,
                         [this](bool ok, const QString& m, const QString&) { toasts << (ok ? "ok: " : "error: ") + m; });
        return s;
    }
    // Lets the event loop run after the save, so that queued work and its toasts are through
    // before the test reads anything.
    Outcome save(CategorieEditSheetState& s) {
        const Outcome o = await(s.save());
        CatalogueWorld::spin();
        return o;
    }
    std::vector<docdb::DocumentSnapshot> stored() { return await(cw.db().collection("categories").get()).docs(); }
    // Writes a small but real JPEG, since the sheet is given a path and the file has to be
    // readable when it is uploaded.
    QString picture() {
        const QString path = cw.world.folder() + "/chosen.jpg";
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path, "JPEG");
        return path;
    }
};

}  // namespace

TEST(CategorieEditSheetState, NamesAreStoredInCapitalsWithTheirBlanksAndADuplicateIsAsked) {
    AppTranslations::setLocale("fr_FR");
    SheetWorld w;
    auto s = w.sheet();
    s->setNom(" boissons ");
    EXPECT_EQ(w.save(*s), Outcome::saved);
    ASSERT_EQ(w.stored().size(), 1u);
    EXPECT_EQ(w.stored()[0].data().value("nom"), Value(" BOISSONS "));
    EXPECT_EQ(w.stored()[0].data().value("boutique").toMap().value("id"), Value("b1"));
    EXPECT_TRUE(s->nom().isEmpty()) << "the form is emptied for the next one";
    EXPECT_TRUE(w.ports.asked.isEmpty());

    w.ports.answer = false;
    s->setNom("Boissons");
    EXPECT_EQ(w.save(*s), Outcome::cancelled);
    // The typed "Boissons" matches the stored " BOISSONS ", so the comparison ignores case and
    // outer blanks, and the question shows the name as stored.
    EXPECT_EQ(w.ports.asked, QStringList{" BOISSONS "});
    EXPECT_EQ(w.stored().size(), 1u) << "cancel writes nothing";
    EXPECT_EQ(s->nom(), "Boissons") << "and keeps what was typed";

    w.ports.answer = true;
    // The cancelled save kept the form, so the same sheet is saved again without typing the name
    // anew.
    EXPECT_EQ(w.save(*s), Outcome::saved);
    EXPECT_EQ(w.stored().size(), 2u) << "continue creates the second one";

    // Editing without renaming does not find the category itself.
    const auto first = w.stored()[0];
    auto edit = w.sheet(Categorie::fromJson(first.id(), first.data()));
    w.ports.asked.clear();
    edit->setDescription("Eau, jus");
    EXPECT_EQ(w.save(*edit), Outcome::saved) ;
    EXPECT_EQ(w.ports.asked.size(), 1) << "the other BOISSONS is a duplicate of it";
    w.ports.asked.clear();
    auto other = w.stored()[1];
    auto edit2 = w.sheet(Categorie::fromJson(other.id(), other.data()));
    // Renames the first category directly in the store, so the one being edited is now the sole
    // BOISSONS. A look-up that did not leave out the edited category would still ask.
    w.cw.put("categories/" + first.id(), Map{{"nom", "EAUX"}, {"boutique", Map{{"id", "b1"}}}});
    EXPECT_EQ(w.save(*edit2), Outcome::saved);
    EXPECT_TRUE(w.ports.asked.isEmpty()) << "its own name asks nothing";
    EXPECT_EQ(w.toasts.last(), "ok: " + ::tr("category_updated_success"));

    auto blank = w.sheet();
    // Blanks around a name are kept, but a name made of blanks alone counts as empty and is
    // stopped with an error on the field.
    blank->setNom("   ");
    EXPECT_EQ(w.save(*blank), Outcome::invalid);
    EXPECT_FALSE(blank->nomError().isEmpty());
}

TEST(CategorieEditSheetState, AddModeKeepsThePictureForTheNextCategory) {
    SheetWorld w;
    auto s = w.sheet();
    s->choosePicture(w.picture());
    s->setNom("fruits");
    EXPECT_EQ(w.save(*s), Outcome::saved);
    // The save empties the name but not the picture, so the second category gets the same image
    // without choosing it again.
    ASSERT_TRUE(s->chosenFile());
    s->setNom("légumes");
    EXPECT_EQ(w.save(*s), Outcome::saved);
    const auto docs = w.stored();
    ASSERT_EQ(docs.size(), 2u);
    for (const auto& d : docs) {
        EXPECT_TRUE(d.data().value("image").isString()) << d.id().toStdString();
        // Each category has its own file, named after its id, so removing one picture leaves the
        // other's in place.
        EXPECT_TRUE(await(w.cw.storage->metadata("images/categories/" + d.id() + ".jpg")).size > 0);
    }
}

TEST(CategorieEditSheetState, ARefusalKeepsTheValuesAndAStorageFailureIsTold) {
    AppTranslations::setLocale("en_US");
    SheetWorld w;
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    auto s = w.sheet();
    s->setNom("boissons");
    s->setDescription("froides");
    EXPECT_EQ(w.save(*s), Outcome::failed);
    EXPECT_EQ(s->nom(), "boissons");
    EXPECT_EQ(s->description(), "froides");
    EXPECT_TRUE(w.stored().empty());
    ASSERT_FALSE(w.toasts.isEmpty());
    EXPECT_EQ(w.toasts.last(), "error: " + ::tr("action_not_permitted"));

    // The same sheet goes on under another sign-in, using the name and description that the
    // refusal left in the form.
    w.cw.signInAs(std::nullopt);
    s->choosePicture(w.cw.world.folder() + "/gone.jpg");  // the storage cannot read it
    EXPECT_EQ(w.save(*s), Outcome::saved);
    // The category is stored even though its picture fails, so the outcome is still saved and the
    // error toast speaks of the picture alone.
    EXPECT_EQ(w.stored().size(), 1u);
    EXPECT_EQ(w.toasts.last(), "error: The category is saved, but not its picture.");
    EXPECT_FALSE(s->isUploading());
    // The locale is set through a static call and outlasts this test, so French is put back for
    // whatever runs next.
    AppTranslations::setLocale("fr_FR");
}

TEST(CategorieEditSheetState, ClearingThePictureInEditModeRemovesItFromTheCategoryAndItsProducts) {
    SheetWorld w;
    auto add = w.sheet();
    add->choosePicture(w.picture());
    add->setNom("boissons");
    ASSERT_EQ(w.save(*add), Outcome::saved);
    const QString id = w.stored()[0].id();
    w.product("p1", id);
    // Copies the category, image included, into p1. Without this the product would have no image
    // to lose and the later check would pass for nothing.
    await(Categorie::fromJson(id, w.cw.data("categories/" + id)).propagateToProducts(w.cw.guard(), w.cw.db()));
    CatalogueWorld::spin();
    ASSERT_TRUE(w.cw.data("produits/p1").value("categorie").toMap().value("image").isString());

    auto edit = w.sheet(Categorie::fromJson(id, w.cw.data("categories/" + id)));
    ASSERT_TRUE(edit->canClearPicture());
    edit->clearPicture();
    EXPECT_FALSE(edit->hasPicture());
    EXPECT_EQ(w.save(*edit), Outcome::saved);
    CatalogueWorld::spin();
    EXPECT_FALSE(w.cw.data("categories/" + id).contains("image"));
    EXPECT_FALSE(w.cw.data("produits/p1").value("categorie").toMap().contains("image"));
    // The stored file goes too: asking for its metadata now throws, where the add mode test gets a
    // size.
    EXPECT_THROW(await(w.cw.storage->metadata("images/categories/" + id + ".jpg")), std::exception);
}

TEST(CategorieEditSheetState, AFailedDuplicateLookUpWritesNothingAndKeepsTheSheet) {
    TestWorld::Options o;
    o.faulty = true;
    SheetWorld w(o);
    // Limited to one failure, which the duplicate look-up uses up; otherwise the query in stored()
    // at the end would fail as well.
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "down"), false, 1);
    auto s = w.sheet();
    std::vector<bool> waits;
    QObject::connect(s.get(), &CategorieEditSheetState::waitRequested, [&](bool shown) { waits.push_back(shown); });
    s->setNom("boissons");
    EXPECT_EQ(w.save(*s), Outcome::failed);
    // The wait is hidden on the failure path too, with exactly one show and one hide, and
    // isSaving() is back to false so that the user can try again.
    EXPECT_EQ(waits, (std::vector<bool>{true, false})) << "the wait dialog closes";
    EXPECT_EQ(s->nom(), "boissons");
    EXPECT_FALSE(s->isSaving());
    ASSERT_EQ(w.toasts.size(), 1);
    EXPECT_TRUE(w.toasts[0].startsWith("error: "));
    EXPECT_TRUE(w.stored().empty());
}
