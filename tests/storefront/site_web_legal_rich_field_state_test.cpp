/*
 * Drives the state behind a rich text field for legal pages, without a widget. Stored text is
 * loaded into a QTextDocument, edited through text cursors or replaced by a template, then read
 * back as sanitised HTML. The checks compare that HTML exactly, so they pin tag order and link
 * attributes as well as content. Each test builds its own state, and the toolbar commands are
 * static: they act on the cursor they are given.
 */
#include "storefront/site_web_legal_rich_field_state.h"
#include "storefront/storefront_legal_fields.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens the field under the terms of sale key, which has a template. The language affects the
// template texts, not the stored HTML passed in.
std::unique_ptr<SiteWebLegalRichFieldState> field(const QString& html, const QString& lang = "fr") {
    return std::make_unique<SiteWebLegalRichFieldState>(StorefrontLegalFields::cgv, html, StorefrontLegalTemplates(lang, {}));
}

TEST(SiteWebLegalRichFieldState, OpensStoredTextAndGivesBackSanitisedHtml) {
    auto none = field(QString());
    EXPECT_FALSE(none->hasVisibleText());
    EXPECT_FALSE(none->formValue().isValid());
    // Text without tags is split into paragraphs at the blank line.
    auto plain = field("Livraison sous 48 h.\n\nRetours acceptés.");
    EXPECT_EQ(plain->html(), "<p>Livraison sous 48 h.</p><p>Retours acceptés.</p>");
    // Sanitising drops the onclick attribute and the iframe, but keeps the text inside the unknown
    // marquee tag, so "b" joins "a" in one paragraph.
    auto foreign = field("<h2 onclick=\"x()\">Titre</h2><p>a<iframe src=\"https://x\"></iframe><marquee>b</marquee></p>");
    EXPECT_EQ(foreign->formValue().toString(), "<h2>Titre</h2><p>ab</p>");
    auto formatted = field("<h2>T</h2><ul><li><strong>a</strong></li><li>b</li></ul><blockquote>q</blockquote>");
    EXPECT_EQ(formatted->html(), "<h2>T</h2><ul><li><strong>a</strong></li><li>b</li></ul><blockquote>q</blockquote>");
}

TEST(SiteWebLegalRichFieldState, SpacesOrEmptyLinesCollectNothing) {
    auto f = field("<p>x</p>");
    QTextCursor c(f->document());
    // Replacing the whole selection leaves a document that is not empty, merely blank. It must
    // still count as no value, or white space would be collected as a legal text.
    c.select(QTextCursor::Document);
    c.insertText("   \n\n  ");
    EXPECT_FALSE(f->formValue().isValid());
    EXPECT_FALSE(f->hasVisibleText());
}

TEST(SiteWebLegalRichFieldState, TheTemplateReplacesTheWholeText) {
    auto empty = field(QString(), "en");
    EXPECT_FALSE(empty->templateNeedsConfirmation());
    // Counts the signal to show that one insertion announces one replacement, not several.
    int replaced = 0;
    QObject::connect(empty.get(), &SiteWebLegalRichFieldState::documentReplaced, [&replaced] { ++replaced; });
    EXPECT_TRUE(empty->insertTemplate());
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(empty->html()->startsWith("<h2>Terms of sale</h2><p>This text is a template"));
    EXPECT_FALSE(empty->html()->contains("Objet"));

    // A field with visible text asks for confirmation first. insertTemplate itself does not ask:
    // it replaces the text at once, so the caller has to check templateNeedsConfirmation
    // beforehand.
    auto typed = field("<p>Mon texte</p>");
    EXPECT_TRUE(typed->templateNeedsConfirmation());
    EXPECT_TRUE(typed->insertTemplate());
    EXPECT_FALSE(typed->html()->contains("Mon texte"));
    EXPECT_TRUE(typed->html()->startsWith("<h2>Conditions générales de vente</h2>"));

    // This key has no template, so insertion returns false and leaves the existing text alone.
    SiteWebLegalRichFieldState other("site_web_footer_texte", "<p>x</p>", StorefrontLegalTemplates("fr", {}));
    EXPECT_FALSE(other.templateNeedsConfirmation());
    EXPECT_FALSE(other.insertTemplate());
    EXPECT_EQ(other.html(), "<p>x</p>");
}

TEST(SiteWebLegalRichFieldState, ToolbarCommandsReachTheStoredHtml) {
    auto f = field("<p>alpha beta</p>");
    QTextCursor c(f->document());
    // Positions 0 to 5 select "alpha". The same cursor serves all the commands below, so each step
    // starts from the formatting left by the one before.
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    SiteWebLegalRichFieldState::toggleBold(c);
    SiteWebLegalRichFieldState::setLink(c, "https://dorvik.gn");
    SiteWebLegalRichFieldState::setAlignment(c, SiteWebLegalRichFieldState::Align::Center);
    EXPECT_EQ(f->html(), "<p align=\"center\"><a href=\"https://dorvik.gn\" target=\"_blank\" rel=\"noopener noreferrer\">"
                        "<strong>alpha</strong></a> beta</p>");
    // Character commands touch the selected word, whereas heading and alignment apply to the whole
    // paragraph: " beta" ends up inside the h2 too. The link, bold and centring survive the change
    // of block type.
    SiteWebLegalRichFieldState::setHeading(c, 2);
    EXPECT_EQ(f->html(), "<h2 align=\"center\"><a href=\"https://dorvik.gn\" target=\"_blank\" rel=\"noopener noreferrer\">"
                        "<strong>alpha</strong></a> beta</h2>");
    // Level 0 turns the heading back into a paragraph and an empty address removes the link. Bold
    // and centring are cleared as well, otherwise they would show up in the exact list HTML below.
    SiteWebLegalRichFieldState::setHeading(c, 0);
    SiteWebLegalRichFieldState::setLink(c, "");
    SiteWebLegalRichFieldState::clearFormatting(c);
    SiteWebLegalRichFieldState::setAlignment(c, SiteWebLegalRichFieldState::Align::Left);
    SiteWebLegalRichFieldState::toggleList(c, SiteWebLegalRichFieldState::ListKind::Bullet);
    EXPECT_EQ(f->html(), "<ul><li>alpha beta</li></ul>");
    // A second toggle of the same kind takes the paragraph out of the list, so the quote starts
    // from a plain paragraph.
    SiteWebLegalRichFieldState::toggleList(c, SiteWebLegalRichFieldState::ListKind::Bullet);
    SiteWebLegalRichFieldState::toggleQuote(c);
    EXPECT_EQ(f->html(), "<blockquote>alpha beta</blockquote>");
    SiteWebLegalRichFieldState::toggleQuote(c);
    SiteWebLegalRichFieldState::toggleItalic(c);
    SiteWebLegalRichFieldState::toggleUnderline(c);
    EXPECT_EQ(f->html(), "<p><u><em>alpha</em></u> beta</p>");
}

}  // namespace
