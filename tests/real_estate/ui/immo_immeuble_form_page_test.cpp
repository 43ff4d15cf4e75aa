// The building form as drawn: its fields at desktop and phone widths, the floors' messages under
// the field with nothing saved, no owner field without owners, and the saved building answered.
#include "immo_biens_ui_fixture.h"

#include "real_estate/ui/immo_immeuble_form_page.h"
#include "ui/form_state.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The tests fill the form by field name and call save() directly, then read the errors, the answer
// or the store.
class ImmoImmeubleFormPageTest : public ImmoBiensUiFixture {
protected:
    // The owner field depends on a query, so the form is not complete until the owners have
    // loaded, even when there are none.
    static void ready(ImmoImmeubleFormPage& page) {
        waitOrFail([&] { return page.state().ownersStatus() == ImmoImmeubleFormState::Owners::ready; }, "the owners");
        settlePosted();
    }
    // Replaces the field's whole text. A missing field ends this helper and fails the test, but
    // the caller carries on.
    static void type(ImmoImmeubleFormPage& page, const char* name, const QString& text) {
        auto* edit = page.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
};

TEST_F(ImmoImmeubleFormPageTest, RendersTheNewBuildingFormAtDesktopAndPhoneWidths) {
    set("acteurs_immobiliers/o1", {{"nom", "Bah"}, {"prenom", "Mamadou"}, {"type", "Propriétaire"}, {"boutique", docdb::Map{{"id", "B1"}}},
                                   {"date_creation", QDateTime(QDate(2025, 1, 3), QTime(9, 0))}});
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // No building is passed, so the form opens for a new one.
            ImmoImmeubleFormPage page(uiSources(), {shop(), std::nullopt}, nav, {});
            showAt(page, size);
            ready(page);
            // A new building starts with one floor, the lowest number the form accepts.
            EXPECT_EQ(page.findChild<QLineEdit*>("nombre_etages")->text(), "1");
            shoot(page, QStringLiteral("immeuble_form_%1_%2").arg(size.width()).arg(locale),
                  {{tr("immo_building_new"), tr("immo_building_subtitle"), tr("immo_building_section"), tr("immo_building_name"), tr("address"),
                    tr("immo_floor_count"), tr("immo_owner")},
                   {"immoImmeubleFormInfo", "proprietaire_id"},
                   {}});
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // The subtitle is looked up when asked for, so it follows the locale just put back.
    EXPECT_EQ(ImmoImmeubleFormState::subtitle(), "Bâtiment et appartements");
}

TEST_F(ImmoImmeubleFormPageTest, TheFloorsMessageShowsUnderTheFieldAndNothingIsSaved) {
    std::optional<BienImmobilier> answered;
    ImmoImmeubleFormPage page(uiSources(), {shop(), std::nullopt}, nav, [&](BienImmobilier b) { answered = b; });
    showAt(page, renders::phone);
    ready(page);
    // No owner in the shop: no field.
    EXPECT_EQ(page.findChild<QWidget*>("proprietaire_id"), nullptr);
    type(page, "nom", "Résidence Kaloum");
    type(page, "adresse", "Rue KA-020");
    // One case for each rule: nothing typed, text that is no integer, and an integer below the
    // minimum. "0" parses correctly and fails on the range alone.
    const std::pair<QString, QString> cases[] = {{"", "Ce champ ne peut pas être vide."},
                                                 {"abc", "Ce champ nécessite un entier valide."},
                                                 {"0", "La valeur doit être supérieure ou égale à 1."}};
    for (const auto& [text, message] : cases) {
        type(page, "nombre_etages", text);
        // The same form is saved again after each refusal, so each message must replace the one
        // before.
        page.save();
        EXPECT_EQ(page.form().error("nombre_etages"), message);
    }
    // The messages follow the user's language, under the field.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    type(page, "nombre_etages", "abc");
    page.save();
    EXPECT_EQ(page.form().error("nombre_etages"), "This field requires a valid integer.");
    // The message is made at save time and comes out in English, while the title was set when the
    // page was built and stays French.
    shoot(page, "immeuble_form_floor_refused_en_US", {{"This field requires a valid integer.", "Nouvel immeuble"}, {}, {}}, false);
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    settlePosted();
    EXPECT_FALSE(answered);
    // The store is asked as well, because a missing answer alone would not rule out a building
    // written by a refused save.
    EXPECT_TRUE(await(world.db().collection("biens_immobiliers").get()).docs().empty());
    type(page, "nombre_etages", "3");
    page.save();
    waitOrFail([&] { return answered.has_value(); }, "the answer");
    // The number is the first of its series, so the three refused values and the English retry
    // used none up.
    EXPECT_EQ(answered->reference, "BIEN202500001");
    EXPECT_EQ(answered->nombreEtages, std::optional<qint64>(3));
    EXPECT_EQ(nav.backs, 1);
}

}  // namespace
