/*
 * Drives the editor's state without any screen: barcodes, categories, switches between product
 * types, refused saves, drafts and the picture. Each test opens an editor through EditorWorld,
 * acts as the user would, then compares toasts, form values and stored documents. The steps within
 * a test build on each other, because the editor, the queued answers and the database keep what
 * earlier steps left. Opening another editor ends the previous one, so its reference is not used
 * again.
 */
#include "catalogue/editor/category_sheet_state.h"
#include "catalogue/editor/editor_fixture.h"
#include "foundation/app_translations.h"

#include <QFile>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using S = ProduitEditorState;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// The category as it is embedded in a product. The stored products name no shop themselves, so
// this is what ties them to b1.
const Map kCat{{"id", "c1"}, {"boutique", Map{{"id", "b1"}}}};
}

TEST(EditorPage, BarcodeChecks) {
    EditorWorld w;
    w.cw.put("produits/p9", Map{{K::nom, "Lait"}, {K::codeBarres, Array{Value("5449000000996")}}, {K::categorie, kCat}});
    const Map own{{K::nom, "Savon"}, {K::codeBarres, Array{Value("4006381333931")}}, {K::categorie, kCat}};
    w.cw.put("produits/p1", own);
    S& s = w.open({w.shop(), Produit::fromJson("p1", own), false, std::nullopt});
    struct Case {
        const char* code;
        bool added;
        QString toast;
    };
    // The order counts, since the cases share one editor: the second and third find the code that
    // the first one added. The last fails on its check digit: the weighted sum of 400638133393 is
    // 89, so only a final 1 reaches 90, and 2 is refused.
    const Case cases[] = {
        {"036000291452", true, tr("barcode_saved_success")},
        {"036000291452", false, tr("barcode_already_added")},
        {"0036000291452", false, tr("barcode_already_added")},  // its 13-digit form
        {"5449000000996", false, trParams("barcode_used_by_product", {{"product", "Lait"}})},
        {"4006381333931", false, tr("barcode_already_added")},  // the product's own code: the list
        {"4006381333932", false, tr("barcode_unreadable")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.run(s.barcodes().tryAdd(c.code)), c.added) << c.code;
        EXPECT_EQ(w.lastToast(), c.toast) << c.code;
    }
    // The stored code comes first, then the one that was added, kept in the 12 digits it was
    // entered with.
    EXPECT_EQ(s.barcodes().codes(), QStringList({"4006381333931", "036000291452"}));

    // Typed by hand, a wrong check digit is named as such: scanning again would not mend it.
    struct Typed {
        const char* code;
        S::BarcodeEntry entry;
        QString toast;
    };
    const Typed typed[] = {
        {"4006381333932", S::BarcodeEntry::typed, tr("barcode_check_digit_mismatch")},
        {"03600029145 3", S::BarcodeEntry::typed, tr("barcode_check_digit_mismatch")},  // UPC-A, one digit off
        {"96385075", S::BarcodeEntry::typed, tr("barcode_check_digit_mismatch")},       // EAN-8, one digit off
        {"4006381333932", S::BarcodeEntry::scanned, tr("barcode_unreadable")},
    };
    for (const Typed& c : typed) {
        EXPECT_FALSE(w.run(s.barcodes().tryAdd(c.code, c.entry))) << c.code;
        EXPECT_EQ(w.lastToast(), c.toast) << c.code;
    }
    EXPECT_NE(tr("barcode_check_digit_mismatch"), tr("barcode_unreadable"));

    // Removing the second of three after confirming keeps the first and the third.
    w.run(s.barcodes().tryAdd("ABC-1"));
    // The list now holds three codes. The first answer refuses and leaves it alone, so index 1
    // still means the same code at the second try.
    w.ports.confirms = {false, true};
    EXPECT_FALSE(w.run(s.barcodes().confirmRemove(1)));
    EXPECT_TRUE(w.run(s.barcodes().confirmRemove(1)));
    // "ABC-1" was stored without its hyphen, and the codes around the removed one keep their
    // order.
    EXPECT_EQ(s.barcodes().codes(), QStringList({"4006381333931", "ABC1"}));
    EXPECT_TRUE(w.ports.confirmed.back().contains("036000291452"));
}

TEST(EditorPage, CategoryChooserAndQuickSheet) {
    EditorWorld w;
    // Two names that differ only in case stay two categories: the create entry and three stored
    // ones make the four entries below.
    w.putCategory("c2", "boissons");
    w.putCategory("c1", "BOISSONS");
    w.putCategory("c3", "Alimentation");
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    const auto entries = s.categories().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].create);
    EXPECT_EQ(entries[1].text, "Alimentation");
    w.run(s.categories().choose("c3"));
    // The create entry keeps the previous choice and opens the sheet; closing it changes nothing.
    w.run(s.categories().choose(EditorRules::createCategoryValue));
    // The sheet was asked for once but had no answer set, which stands for a user closing it.
    EXPECT_EQ(w.ports.categoryAsked, 1);
    EXPECT_EQ(s.categories().chooserValue(), std::optional<QString>("c3"));
    // What the sheet made is added, sorted, and chosen.
    w.ports.categoryAnswer = Categorie::fromJson("c9", Map{{"nom", "VIANDES"}, {"boutique", Map{{"id", "b1"}}}});
    // c9 exists only in the scripted answer and is not in the database, so the new entry has to
    // come from what the sheet returned and not from a reload.
    w.run(s.categories().showCreateSheet());
    EXPECT_EQ(s.categories().chooserValue(), std::optional<QString>("c9"));
    EXPECT_EQ(s.categories().entries().back().value, "c9");

    // The sheet itself: a name found again in capitals is chosen, not made twice.
    CategorySheetState sheet(w.cw.session, w.cw.db(), w.cw.guard(), w.shop());
    std::vector<QString> said;
    QObject::connect(&sheet, &CategorySheetState::toast, [&](bool, const QString& m, const QString&) { said.push_back(m); });
    // The trailing space is trimmed and the names are compared in capitals, which makes this the
    // stored c3.
    const auto found = w.run(sheet.submit("Alimentation ", ""));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "c3");
    EXPECT_EQ(said.back(), tr("category_already_exists_selected"));
    const auto made = w.run(sheet.submit("  fruits ", " frais "));
    ASSERT_TRUE(made);
    const Map stored = w.cw.data("categories/" + made->id);
    // The name is trimmed and put in capitals, while the description is only trimmed.
    EXPECT_EQ(stored.value("nom"), Value("FRUITS"));
    EXPECT_EQ(stored.value("description"), Value("frais"));
    EXPECT_FALSE(w.run(sheet.submit("  ", "")));
    EXPECT_EQ(said.back(), tr("category_name"));
    // Without the category right: refused, nothing written.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    // The sheet was created while the right was still there, so the refusal shows that the right
    // is checked at each submit.
    EXPECT_FALSE(w.run(sheet.submit("Epices", "")));
    EXPECT_EQ(said.back(), tr("action_not_permitted"));
    // Three seeded categories and FRUITS. The blank, refused and already known names added
    // nothing, and c9 was never stored.
    EXPECT_EQ(await(w.cw.db().collection("categories").get()).docs().size(), 4u);
}

TEST(EditorPage, FormFollowsTheShopAndSwitches) {
    EditorWorld w;
    S& laundry = w.open({w.shop(QStringLiteral("Pressing & blanchisserie")), std::nullopt, false, std::nullopt});
    // This type of shop starts a new product without stock tracking, and the purchase price stays
    // hidden with it until tracking is turned on.
    EXPECT_FALSE(laundry.suivreStock());
    EXPECT_FALSE(laundry.showPurchasePrice());
    laundry.setSuivreStock(true);
    EXPECT_TRUE(laundry.showPurchasePrice());
    EXPECT_TRUE(laundry.showInitialStock());

    // This ends the laundry editor, so laundry must not be used from here on.
    S& s = w.open({w.shop(QStringLiteral("Commerce générale"), Map{{"suivre_peremption", true}}), std::nullopt, false,
                   std::nullopt});
    s.setSuivrePeremption(true);
    EXPECT_TRUE(s.showExpirySwitch());
    s.setSuivreStock(false);
    // Expiry depends on stock tracking, so turning tracking off clears it as well and does not
    // merely hide its switch.
    EXPECT_FALSE(s.suivrePeremption());
    // One false for the whole expression means that all three fields are hidden.
    EXPECT_FALSE(s.showExpirySwitch() || s.showInitialStock() || s.showCriticalThreshold());
    s.setSuivreStock(true);
    s.onProductTypeChanged("service");
    EXPECT_FALSE(s.showStockSection());
    // Tracking had just been turned on again, so it is the change to a service that switches it
    // off.
    EXPECT_FALSE(s.suivreStock());
}

TEST(EditorPage, ATripThroughAnotherTypeKeepsWhatWasTyped) {
    EditorWorld w;
    S& s = w.open({w.shop(QStringLiteral("Commerce générale"), Map{{"suivre_peremption", true}}), std::nullopt, false,
                   std::nullopt});
    s.setSuivrePeremption(true);
    s.setText(S::stock, "12");
    s.setText(S::seuilCritique, "3");
    s.onProductTypeChanged(LivraisonTypes::digital);
    // While digital nothing of the stock is saved...
    EXPECT_FALSE(s.suivreStock());
    // The key is left out altogether, not sent as 0, although "12" is still kept in the form.
    EXPECT_FALSE(s.formValues().contains(K::stock));
    s.onProductTypeChanged(LivraisonTypes::service);
    // ...and back to physical it is all there again.
    s.onProductTypeChanged(LivraisonTypes::physique);
    EXPECT_TRUE(s.suivreStock());
    EXPECT_TRUE(s.suivrePeremption());
    // The form keeps the text as typed; formValues turns it into a number only when it is read.
    EXPECT_EQ(s.text(S::stock), "12");
    EXPECT_EQ(s.formValues().value(K::stock), Value(qint64(12)));
    EXPECT_EQ(s.formValues().value(K::seuilCritique), Value(qint64(3)));

    // Tracking turned off by hand stays off after the trip.
    s.setSuivreStock(false);
    // What comes back after the trip is the user's last choice, not the default for a physical
    // product.
    s.onProductTypeChanged(LivraisonTypes::digital);
    s.onProductTypeChanged(LivraisonTypes::physique);
    EXPECT_FALSE(s.suivreStock());
}

TEST(EditorPage, ARefusedSaveNamesTheFirstFieldInError) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    QStringList refused;
    // A refused save names one field through this signal, and the list collects the names by
    // reference.
    QObject::connect(&s, &S::refusedAt, [&](const QString& f) { refused << f; });
    struct Case {
        const char* nom;
        const char* categorie;
        QString first;
    };
    // The name is checked before the category, so with both missing the name is reported. The last
    // case leaves c1 chosen, which is why the final save needs nothing but a name.
    const Case cases[] = {{"", "", S::nom}, {"Savon", "", S::categorie}, {"", "c1", S::nom}};
    for (const Case& c : cases) {
        s.setText(S::nom, c.nom);
        w.run(s.categories().choose(c.categorie));
        w.run(s.save());
        ASSERT_FALSE(refused.isEmpty()) << c.nom << c.categorie;
        // Taking the entry out empties the list again, so the isEmpty check after the good save
        // also proves that no refusal named a second field.
        EXPECT_EQ(refused.takeLast(), c.first) << c.nom << c.categorie;
        EXPECT_EQ(s.fieldError(c.first), tr("required"));
    }
    // None of the three refused saves may have written a product.
    EXPECT_TRUE(w.products().empty());
    s.setText(S::nom, "Savon");
    w.run(s.save());
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(w.products().size(), 1u);
}

TEST(EditorPage, LeavingWithUnsavedChangesKeepsTheDraftForTheSameForm) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    // The same arguments are used for each visit, since a draft returns only to the form it was
    // typed in.
    const ProduitEditorArgs fresh{w.shop(), std::nullopt, false, std::nullopt};
    S& first = w.open(fresh);
    EXPECT_FALSE(first.hasUnsavedChanges());
    first.leave();
    EXPECT_FALSE(w.open(fresh).restoredDraft()) << "an untouched form keeps nothing";

    S& typed = w.open(fresh);
    // Text fields, the category and a barcode are kept in different parts of the editor, and the
    // draft has to gather them all.
    typed.setText(S::nom, "Jus de bissap");
    typed.setText(S::stock, "12");
    typed.setSuivrePeremption(false);
    w.run(typed.categories().choose("c1"));
    w.run(typed.barcodes().tryAdd("4006381333931"));
    EXPECT_TRUE(typed.hasUnsavedChanges());
    // leave is what keeps the draft, so it has to run while this editor is still open; the next
    // open destroys it.
    typed.leave();

    // Another shop's form, and an edit, start as they always did.
    const Boutique other = Boutique::fromJson("b2", Map{{"nom", "Dixinn"}, {"entreprise", Map{{"id", "e1"}}}});
    // Opening other forms must not use the draft up: it is still there for the original form
    // further down.
    EXPECT_FALSE(w.open({other, std::nullopt, false, std::nullopt}).restoredDraft());
    const Map stored{{K::nom, "Savon"}, {K::categorie, kCat}};
    w.cw.put("produits/p1", stored);
    // An edited product starts from its stored values, so its name is shown and not the one in the
    // draft.
    EXPECT_EQ(w.open({w.shop(), Produit::fromJson("p1", stored), false, std::nullopt}).text(S::nom), "Savon");

    S& again = w.open(fresh);
    EXPECT_TRUE(again.restoredDraft());
    EXPECT_EQ(again.text(S::nom), "Jus de bissap");
    EXPECT_EQ(again.text(S::stock), "12");
    EXPECT_EQ(again.categories().chooserValue(), std::optional<QString>("c1"));
    EXPECT_EQ(again.barcodes().codes(), QStringList{"4006381333931"});
    // Saved, the draft is done with.
    w.run(again.save());
    ASSERT_EQ(w.products().size(), 2u);  // the edited Savon and the new one
    // Leaving after a save finds nothing unsaved, so no new draft replaces the one that the save
    // cleared.
    again.leave();
    EXPECT_FALSE(w.open(fresh).restoredDraft());
}

TEST(EditorPage, PictureOfAnEditedProduct) {
    EditorWorld w;
    const Map own{{K::nom, "Savon"}, {K::image, "https://cdn/old.jpg"}, {K::categorie, kCat}};
    w.cw.put("produits/p1", own);
    // A real file in the world's folder, because the upload reads it from the disk and the failure
    // below is made by moving it away.
    const QString file = w.cw.world.folder() + "/new.jpg";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("jpeg");
    f.close();
    w.putCategory("c1", "SAVONS");
    S& s = w.open({w.shop(), Produit::fromJson("p1", own), false, std::nullopt});
    // The gallery hands out this same path at each pick, so the outcomes below differ only by the
    // confirmation and by whether the file is there.
    w.picker.answer = file;
    // "No" keeps the old picture and uploads nothing.
    w.run(s.picture().selectImage(PictureSource::gallery));
    // No answer is queued yet, so the scripted dialog says no.
    EXPECT_EQ(s.picture().shownImage(), "https://cdn/old.jpg");
    EXPECT_EQ(w.cw.data("produits/p1").value(K::image), Value("https://cdn/old.jpg"));
    // No camera here: the camera source does nothing.
    w.ports.confirms = {true};
    w.run(s.picture().selectImage(PictureSource::camera));
    // The queued yes is still there, so the camera path ended before asking. The next gallery pick
    // uses it up.
    EXPECT_TRUE(w.ports.confirms.size() == 1u);

    // A failed upload says so and keeps the old picture; the save tries again.
    QFile::rename(file, file + ".gone");
    // The pick is confirmed, but its path has no file behind it now, so the upload fails after the
    // user agreed.
    w.run(s.picture().selectImage(PictureSource::gallery));
    EXPECT_EQ(w.lastToast(), tr("image_upload_failed"));
    EXPECT_EQ(s.picture().shownImage(), "https://cdn/old.jpg");
    // The uploading mark has to be cleared on failure too, or the form would go on showing an
    // upload that has ended.
    EXPECT_FALSE(s.picture().imageUploading());
    // Put back before the save, which takes up the confirmed picture again without a new pick or
    // question.
    QFile::rename(file + ".gone", file);
    w.run(s.save());
    // The product stores the address in the storage, while the editor goes on showing the local
    // file it was picked from.
    EXPECT_TRUE(w.cw.data("produits/p1").value(K::image).toString().startsWith("dorvik-storage://"));
    EXPECT_EQ(s.picture().shownImage(), file);

    // A confirmed picture that goes up says so only then.
    w.ports.confirms = {true};
    // The earlier yes was spent on the failed upload, so this pick needed a new one.
    w.run(s.picture().selectImage(PictureSource::gallery));
    EXPECT_EQ(w.lastToast(), tr("image_updated_success"));
}
