/*
 * Pins down how owner-written text becomes the HTML shown on a storefront, character by character.
 * Text without a tag is escaped and wrapped in paragraphs, while text with tags is rewritten tag
 * by tag, keeping only accepted tags, attributes and addresses. A second group of checks reduces
 * HTML to a single line of text, which also decides whether there is anything visible to show. The
 * calls share no state, so the cases may run in any order; the last test feeds the output back in,
 * since text may be cleaned more than once.
 */
#include "storefront/storefront_legal_html.h"

#include "support/qstring_printer.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// The input is a QString so that a null one can be told from an empty one in the table.
struct SanitizeCase {
    const char* what;
    QString in;
    QString out;
};

TEST(StorefrontLegalHtml, SanitizesEachCaseToItsSafeForm) {
    // A tag runs from "<" to the next ">". In "<p>a < b</p> c" the piece "< b</p>" is therefore
    // one unknown tag and vanishes, leaving two spaces between "a" and "c". In "a<b & c" no ">"
    // follows, so the whole text counts as plain and is escaped. Text inside markup is decoded
    // once and escaped once: "&amp;amp;" becomes "&amp;" and then "&amp;amp;" again, whereas
    // "&#39;" is not decoded and has its ampersand escaped.
    const QList<SanitizeCase> cases{
        {"null", QString(), ""},
        {"empty", "", ""},
        {"blank", " \n\t ", ""},
        {"one line break", "Line one\nLine two", "<p>Line one<br/>Line two</p>"},
        {"blank line", "First\r\n\r\nSecond", "<p>First</p><p>Second</p>"},
        {"plain text escaped", "a<b & c", "<p>a&lt;b &amp; c</p>"},
        {"script's code stays as text", "<p>x</p><script>alert('x')</script>", "<p>x</p>alert('x')"},
        {"iframe, form, comment", "<iframe src=\"https://x\"></iframe><form><p>k</p></form><!-- note -->", "<p>k</p>"},
        {"unsafe link", "<a href=\"javascript:alert(1)\">go</a>", "<span>go</a>"},
        {"mailto link, other attributes dropped",
         "<a href=\"mailto:a@b.gn\" title=\"t\" onclick=\"x()\" class=\"c\">write</a>",
         "<a href=\"mailto:a@b.gn\" target=\"_blank\" rel=\"noopener noreferrer\">write</a>"},
        {"data image", "<img src='data:image/png;base64,AAAA' alt='x'>", ""},
        {"image without src", "<img alt=\"x\">", ""},
        {"https image keeps its escaped alt", "<img src=\"https://i.gn/a.png\" alt='a & b'>",
         "<img src=\"https://i.gn/a.png\" alt=\"a &amp; b\"/>"},
        {"style with url", "<p style=\"color: red; background: url(x)\">t</p>", "<p>t</p>"},
        {"style kept", "<p style=\"color: red\" onclick=\"x()\">t</p>", "<p style=\"color: red\">t</p>"},
        {"style with a CSS escape", "<p style=\"background: u\\72l(https://x)\">t</p>", "<p>t</p>"},
        {"align lower-cased", "<p align=\"CENTER\">t</p>", "<p align=\"center\">t</p>"},
        {"align middle dropped", "<p align=\"middle\">t</p>", "<p>t</p>"},
        {"font colour long", "<font color=\"#ff0000\">t</font>", "<font color=\"#ff0000\">t</font>"},
        {"font colour short", "<font color=\"#f00\">t</font>", "<font color=\"#f00\">t</font>"},
        {"font colour name", "<font color=\"red\">t</font>", "<font color=\"red\">t</font>"},
        {"font colour four digits", "<font color=\"#ff00\">t</font>", "<font>t</font>"},
        {"font colour rgb", "<font color=\"rgb(255,0,0)\">t</font>", "<font>t</font>"},
        {"size digits", "<font size=\"3\">t</font>", "<font size=\"3\">t</font>"},
        {"size relative", "<font size=\"+1\">t</font>", "<font>t</font>"},
        {"cell spans", "<td colspan=\"2\" rowspan=\"x\">t</td>", "<td colspan=\"2\">t</td>"},
        {"paragraph never spans", "<p colspan=\"2\">t</p>", "<p>t</p>"},
        {"names lower-cased", "<P>t</P>", "<p>t</p>"},
        {"breaks", "a<br>b<BR>c</br>d<hr>", "a<br/>b<br/>c<br/>d<hr/>"},
        {"self-closing paragraph opens", "<p/>t", "<p>t"},
        {"nbsp", "<p>a&nbsp;b</p>", "<p>a b</p>"},
        {"escaped ampersand written back", "<p>&amp;amp;</p>", "<p>&amp;amp;</p>"},
        {"numeric reference", "<p>&#39;</p>", "<p>&amp;#39;</p>"},
        {"a lone \"<\" before a \">\"", "<p>a < b</p> c", "<p>a  c"},
        {"empty tag", "<p>a<>b</p>", "<p>ab</p>"},
        {"a lone \">\"", "<p>a > b</p>", "<p>a &gt; b</p>"},
        {"\"<\" with no \">\" after", "<p>x</p> y < z", "<p>x</p> y  z"},
        {"an address's ampersand escaped once", "<a href=\"https://x.gn/?a=1&amp;b=2\">k</a>",
         "<a href=\"https://x.gn/?a=1&amp;b=2\" target=\"_blank\" rel=\"noopener noreferrer\">k</a>"},
        {"an encoded scheme stays refused", "<a href=\"&#106;avascript:x()\">k</a>", "<span>k</a>"},
        {"attribute name not anchored", "<a data-href=\"https://x.gn\">k</a>",
         "<a href=\"https://x.gn\" target=\"_blank\" rel=\"noopener noreferrer\">k</a>"},
    };
    // Qt treats a null and an empty QString as equal, so the first cases accept either as the
    // result.
    for (const SanitizeCase& c : cases) EXPECT_EQ(StorefrontLegalHtml::sanitize(c.in), c.out) << c.what;
}

TEST(StorefrontLegalHtml, PlainTextIsOneLineAndTellsVisibleContent) {
    // A tag counts as a space, which keeps "Hello" and "World" apart; runs of spaces and line
    // breaks then shrink to one and the ends are trimmed.
    EXPECT_EQ(StorefrontLegalHtml::plainText("<p>Hello</p><p>World</p>"), "Hello World");
    EXPECT_EQ(StorefrontLegalHtml::plainText("<p>&nbsp;</p>"), "");
    // A non-breaking space is not visible content, so an editor's empty paragraph does not count
    // as text.
    EXPECT_FALSE(StorefrontLegalHtml::hasContent("<p>&nbsp;</p>"));
    EXPECT_EQ(StorefrontLegalHtml::plainText("<h2>A</h2>\n<ul>\n<li>b &amp; c</li></ul>"), "A b & c");
    // Only some entities are decoded: "&amp;" and "&nbsp;" are, while "&quot;" and "&#39;" come
    // out as written.
    EXPECT_EQ(StorefrontLegalHtml::plainText("<p>&quot;&#39;</p>"), "&quot;&#39;");
    EXPECT_TRUE(StorefrontLegalHtml::hasContent("<p>x</p>"));
}

TEST(StorefrontLegalHtml, LooksLikeHtmlOnlyWithATag) {
    EXPECT_TRUE(StorefrontLegalHtml::looksLikeHtml(" <b>x"));
    EXPECT_TRUE(StorefrontLegalHtml::looksLikeHtml("x</p>"));
    // A letter, or a slash and a letter, has to follow "<" directly. The space here and the digit
    // in "<1>" below make both plain text.
    EXPECT_FALSE(StorefrontLegalHtml::looksLikeHtml("a < b > c"));
    EXPECT_FALSE(StorefrontLegalHtml::looksLikeHtml("<1>"));
    EXPECT_FALSE(StorefrontLegalHtml::looksLikeHtml("   "));
}

TEST(StorefrontLegalHtml, SanitizingTwiceChangesNothing) {
    // The first input changes path between passes: plain at first, it becomes "<p>a&lt;b &amp;
    // c</p><p>d</p>", which has tags and is then handled as HTML. Escaping what is already escaped
    // would turn "&lt;" into "&amp;lt;" and add another layer with every save.
    for (const QString& in : {QStringLiteral("a<b & c\n\nd"), QStringLiteral("<p align='Right'>&amp;amp; &#39; x > y</p>"),
                              QStringLiteral("<a href=\"https://x.gn/?a=1&b=2\">k</a><img src=\"http://i\" alt=\"<\">")}) {
        const QString once = StorefrontLegalHtml::sanitize(in);
        EXPECT_EQ(StorefrontLegalHtml::sanitize(once), once) << in.toStdString();
    }
}

}  // namespace
