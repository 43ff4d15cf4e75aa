/*
 * Drives the editor for a storefront's legal texts through its own widgets and checks the HTML
 * that reaches the form. Each fixture test opens a page on given HTML, acts on the editor, the
 * template button or the link button, and reads the result from the form state shared with the
 * field. Dialogs come and go through the event loop, so a wait on the page's top overlay follows
 * the click that opens one. The last test walks the same states in two languages and two sizes,
 * saving pictures and looking for the expected texts and controls.
 */
#include "storefront/site_web_legal_rich_field_state.h"
#include "storefront/storefront_legal_fields.h"
#include "storefront/ui/site_web_legal_link_dialog.h"
#include "storefront/ui/site_web_legal_rich_field.h"
#include "storefront/ui/site_web_legal_settings_fields.h"

#include "foundation/app_translations.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/form_state.h"
#include "ui/modal_overlay.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// form_ is declared before page_, so the page and its field are destroyed first and the form they
// write to outlives them.
class SiteWebLegalRichFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    void TearDown() override {
        // Overlays are closed while their page still exists. The locale is reset below because the
        // render test ends in English.
        if (page_) ModalOverlay::closeOfPage(page_.get(), nullptr);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }

    // Builds a fresh page and returns its field, which the page owns. Another call destroys the
    // former page, so a field pointer from an earlier call is no longer valid; form_ stays and
    // takes the new field's value.
    SiteWebLegalRichField* open(const QString& html, QSize size = renders::desktop, const QString& lang = "fr") {
        page_ = std::make_unique<QWidget>();
        page_->resize(size);
        auto* l = new QVBoxLayout(page_.get());
        l->setContentsMargins(16, 16, 16, 16);
        // The entry at index 1 has to be cgv, the key that collected() reads; another order in
        // that list would point the tests at the wrong text.
        const auto& f = StorefrontLegalFields::all().at(1);
        auto* fields = new SiteWebLegalSettingsFields(f.name, AppTranslations::tr(f.labelKey), html, form_,
                                                      StorefrontLegalTemplates(lang, {}), page_.get());
        l->addWidget(fields);
        l->addStretch(1);
        page_->show();
        settleFor(20);
        return fields->field();
    }

    // An invalid QVariant means there is no text to store, which is not the same as an empty
    // string.
    QVariant collected() const { return form_.value().value(StorefrontLegalFields::cgv); }

    FormState form_;
    std::unique_ptr<QWidget> page_;
};

TEST_F(SiteWebLegalRichFieldTest, CollectsSanitisedHtmlOrNothing) {
    SiteWebLegalRichField* f = open(QString());
    // The field is known to the form even while it is empty.
    EXPECT_TRUE(form_.has(StorefrontLegalFields::cgv));
    EXPECT_TRUE(f->editor()->toPlainText().isEmpty());
    EXPECT_EQ(f->editor()->placeholderText(), AppTranslations::tr("public_website_legal_cgv"));
    EXPECT_EQ(f->editor()->height(), 480);
    EXPECT_FALSE(collected().isValid());

    f = open("<p>Texte <b>gras</b></p><script>x</script><marquee>m</marquee>");
    // The bold tag becomes strong. The script and marquee tags go but their letters stay, joined
    // as "xm" in one paragraph.
    EXPECT_EQ(collected().toString(), "<p>Texte <strong>gras</strong></p><p>xm</p>");
    f->editor()->selectAll();
    // Inserting over the whole selection replaces the text with three spaces, which count as
    // nothing.
    f->editor()->insertPlainText("   ");
    EXPECT_FALSE(collected().isValid());
}

TEST_F(SiteWebLegalRichFieldTest, TheTemplateAsksOnlyOverText) {
    SiteWebLegalRichField* f = open(QString());
    f->templateButton()->click();
    // An empty field has nothing to lose, so the template goes in without a question.
    EXPECT_EQ(ModalOverlay::top(page_.get()), nullptr);
    EXPECT_TRUE(collected().toString().startsWith("<h2>Conditions générales de vente</h2>"));
    EXPECT_EQ(f->editor()->textCursor().position(), 0);

    f = open("<p>Mon texte à moi</p>");
    // Cancel has to come first: it leaves the text alone, so the second round still starts from
    // the user's own words and can show that OK replaces them.
    for (const char* answer : {"confirmCancel", "confirmOk"}) {
        f->templateButton()->click();
        ASSERT_TRUE(waitUntil([this] { return ModalOverlay::top(page_.get()) != nullptr; }, "the replace question"));
        ModalOverlay* dialog = ModalOverlay::top(page_.get());
        auto* button = dialog->findChild<QPushButton*>(answer);
        ASSERT_TRUE(button);
        button->click();
        ASSERT_TRUE(waitUntil([this] { return ModalOverlay::top(page_.get()) == nullptr; }, "the question closed"));
        settleFor(10);
        if (QString(answer) == "confirmCancel") EXPECT_EQ(collected().toString(), "<p>Mon texte à moi</p>");
        else EXPECT_TRUE(collected().toString().startsWith("<h2>Conditions générales de vente</h2>"));
    }
}

TEST_F(SiteWebLegalRichFieldTest, TheLinkDialogTakesWebAndMailAddressesOnly) {
    for (const auto& [typed, address] : QList<std::pair<QString, QString>>{{"https://dorvik.gn", "https://dorvik.gn"},
                                                                           {"www.boutique.gn", "https://www.boutique.gn"},
                                                                           {"vente@boutique.gn", "mailto:vente@boutique.gn"},
                                                                           {"javascript:alert(1)", ""},
                                                                           {"ftp://x.gn", ""},
                                                                           {"mot", ""}})
        EXPECT_EQ(SiteWebLegalLinkDialog::normalizedAddress(typed), address) << typed.toStdString();

    SiteWebLegalRichField* f = open("<p>alpha</p>");
    QTextCursor c = f->editor()->textCursor();
    c.setPosition(0);
    // Moving from 0 to 5 with the anchor kept selects the five letters of "alpha", the text the
    // link is laid on.
    c.setPosition(5, QTextCursor::KeepAnchor);
    f->editor()->setTextCursor(c);
    f->findChild<QToolButton*>("legalLink")->click();
    ASSERT_TRUE(waitUntil([this] { return ModalOverlay::top(page_.get()) != nullptr; }, "the link dialog"));
    ModalOverlay* dialog = ModalOverlay::top(page_.get());
    auto* address = dialog->findChild<QLineEdit*>("legalLinkAddress");
    ASSERT_TRUE(address);
    address->setText("javascript:x()");
    address->returnPressed();
    EXPECT_EQ(ModalOverlay::top(page_.get()), dialog) << "a refused address keeps the dialog open";
    address->setText("dorvik.gn");
    address->returnPressed();
    ASSERT_TRUE(waitUntil([this] { return ModalOverlay::top(page_.get()) == nullptr; }, "the link dialog closed"));
    settleFor(10);
    EXPECT_EQ(collected().toString(),
              "<p><a href=\"https://dorvik.gn\" target=\"_blank\" rel=\"noopener noreferrer\">alpha</a></p>");
}

TEST_F(SiteWebLegalRichFieldTest, Renders) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // The first two letters of the locale choose the template's language, so the legal text
        // matches the interface around it.
        const QString lang = locale.left(2);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            SiteWebLegalRichField* f = open(QString(), size, lang);
            const QStringList tools{"legalUndo", "legalBold", "legalAlign_justify", "legalHeading3", "legalBulleted", "legalLink"};
            // The field was opened empty, so this click inserts the template at once and no dialog
            // covers the first picture.
            f->templateButton()->click();
            settleFor(20);
            EXPECT_TRUE(page_->grab().save(renders::renderDir("storefront") + "/legal_field_template_" + tag + ".png"));
            // Problems come back as text, so an empty string is a pass.
            EXPECT_EQ(renders::findingsIn(page_.get(), {{AppTranslations::tr("public_website_legal_template_insert")},
                                                        QStringList{"legalEditor", "legalToolbar"} + tools,
                                                        {},
                                                        true}),
                      "")
                << tag.toStdString();

            // The same button now finds the template's text in the editor, and therefore asks
            // before replacing it.
            f->templateButton()->click();
            ASSERT_TRUE(waitUntil([this] { return ModalOverlay::top(page_.get()) != nullptr; }, "the replace question"));
            settleFor(20);
            EXPECT_TRUE(page_->grab().save(renders::renderDir("storefront") + "/legal_field_replace_" + tag + ".png"));
            EXPECT_EQ(renders::findingsIn(page_.get(), {{AppTranslations::tr("public_website_legal_template_replace_title"),
                                                         AppTranslations::tr("public_website_legal_template_replace_body"),
                                                         AppTranslations::tr("cancel")},
                                                        {"confirmOk", "confirmCancel"},
                                                        {}}),
                      "")
                << tag.toStdString();
            // Closed with an empty value instead of a button, so that the link dialog is the next
            // overlay on top.
            ModalOverlay::closeTop(QVariant(), page_.get());
            settleFor(10);

            f->findChild<QToolButton*>("legalLink")->click();
            ASSERT_TRUE(waitUntil([this] { return ModalOverlay::top(page_.get()) != nullptr; }, "the link dialog"));
            settleFor(20);
            EXPECT_TRUE(page_->grab().save(renders::renderDir("storefront") + "/legal_link_dialog_" + tag + ".png"));
            EXPECT_EQ(renders::findingsIn(page_.get(), {{AppTranslations::tr("public_website_legal_link_title"),
                                                         AppTranslations::tr("public_website_legal_link_apply")},
                                                        {"legalLinkAddress"},
                                                        {}}),
                      "")
                << tag.toStdString();
            // Closed before the next pass calls open(), which destroys the page under it.
            ModalOverlay::closeTop(QVariant(), page_.get());
            settleFor(10);
        }
    }
}

}  // namespace
