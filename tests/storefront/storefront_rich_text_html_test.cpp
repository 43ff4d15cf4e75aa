/*
 * Pins the conversion between the editor's document and the stored HTML, in both directions. A
 * document is a list of runs with attributes, and a line's own look (list, heading, quote,
 * alignment) sits on the newline that ends it. Tables of cases fix what the writer emits and what
 * the reader makes of stored HTML or plain text. A generator then builds random documents within
 * the limits that survive the trip, and each must come back the same. Documents are compared
 * through describe(), which turns them into readable text.
 */
#include "storefront/storefront_rich_text_html.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Ops = QList<StorefrontRichTextOp>;
using Attrs = QVariantMap;

StorefrontRichTextDocument doc(const Ops& ops) { return StorefrontRichTextDocument(ops); }

// Keeps "no HTML at all" apart from an empty string, and gives a failure something readable to
// print.
std::string text(const std::optional<QString>& html) { return html ? html->toStdString() : std::string("<none>"); }

// One bracket per run, with its attributes after the text in key order, since a QVariantMap is
// sorted. A centred second-level heading "T" gives "[T][\n align=center header=2]".
std::string describe(const StorefrontRichTextDocument& d) {
    std::string out;
    for (const StorefrontRichTextOp& op : d.operations()) {
        out += "[" + (op.isText() ? op.text().toStdString() : std::string("embed"));
        for (auto it = op.attributes.begin(); it != op.attributes.end(); ++it)
            out += " " + it.key().toStdString() + "=" + it.value().toString().toStdString();
        out += "]";
    }
    return out;
}

const Attrs bullet{{"list", "bullet"}};
const Attrs ordered{{"list", "ordered"}};

TEST(StorefrontRichTextHtml, WritesLinesAsTheirBlocks) {
    // An html of nullopt means that the document has nothing visible to store, as with blank lines
    // and spaces.
    struct Case {
        const char* what;
        Ops ops;
        std::optional<QString> html;
    };
    // Neighbouring lines of one list kind share a list: three bullets and a numbered line give one
    // ul with three items, then an ol. On a line with several looks, list wins over heading and
    // heading over quote. A heading must be a number from 1 to 6, so 7 falls through to the quote
    // and the text "2" to a plain paragraph. Empty plain lines vanish, while an empty bullet,
    // heading or quote keeps its tags. Left alignment is the default and is not written.
    const QList<Case> cases{
        {"empty document", {}, std::nullopt},
        {"blank lines and spaces", {{"  \n\n \n", {}}}, std::nullopt},
        {"one line", {{"Hello\n", {}}}, "<p>Hello</p>"},
        {"an empty line leaves no trace", {{"A\n\nB\n", {}}}, "<p>A</p><p>B</p>"},
        {"three bullets then a numbered line",
         {{"a", {}}, {"\n", bullet}, {"b", {}}, {"\n", bullet}, {"c", {}}, {"\n", bullet}, {"d", {}}, {"\n", ordered}},
         "<ul><li>a</li><li>b</li><li>c</li></ul><ol><li>d</li></ol>"},
        {"a heading after a list", {{"a", {}}, {"\n", bullet}, {"T", {}}, {"\n", {{"header", 2}}}},
         "<ul><li>a</li></ul><h2>T</h2>"},
        {"a list open at the end", {{"p\nx", {}}, {"\n", bullet}}, "<p>p</p><ul><li>x</li></ul>"},
        {"empty bullet, heading and quote",
         {{"x\n", {}}, {"\n", bullet}, {"\n", {{"header", 3}}}, {"\n", {{"blockquote", true}}}},
         "<p>x</p><ul><li></li></ul><h3></h3><blockquote></blockquote>"},
        {"header 2 with quote", {{"t", {}}, {"\n", {{"header", 2}, {"blockquote", true}}}}, "<h2>t</h2>"},
        {"list with header", {{"t", {}}, {"\n", {{"header", 2}, {"list", "ordered"}}}}, "<ol><li>t</li></ol>"},
        {"header 0", {{"t", {}}, {"\n", {{"header", 0}}}}, "<p>t</p>"},
        {"header 7", {{"t", {}}, {"\n", {{"header", 7}, {"blockquote", true}}}}, "<blockquote>t</blockquote>"},
        {"header as text", {{"t", {}}, {"\n", {{"header", "2"}}}}, "<p>t</p>"},
        {"escaped text", {{"a<b & c\n", {}}}, "<p>a&lt;b &amp; c</p>"},
        {"bold and italic", {{"bi", {{"bold", true}, {"italic", true}}}, {"\n", {}}}, "<p><em><strong>bi</strong></em></p>"},
        {"every inline look with a link",
         {{"x", {{"bold", true}, {"italic", true}, {"underline", true}, {"link", "https://d.gn"}}}, {"\n", {}}},
         "<p><a href=\"https://d.gn\" target=\"_blank\" rel=\"noopener noreferrer\"><u><em><strong>x</strong></em></u></a></p>"},
        {"an image is dropped", {{"a ", {}}, {QVariantMap{{"image", "https://i.gn/x.png"}}, {}}, {" b\n", {}}}, "<p>a  b</p>"},
        {"an empty link is plain text", {{"k", {{"link", ""}}}, {"\n", {}}}, "<p>k</p>"},
        {"an unsafe link loses its address", {{"k", {{"link", "javascript:x()"}}}, {"\n", {}}}, "<p><span>k</a></p>"},
        {"a true text is not true", {{"k", {{"bold", "true"}}}, {"\n", {}}}, "<p>k</p>"},
        {"alignment", {{"c", {}}, {"\n", {{"align", "center"}}}, {"r", {}}, {"\n", {{"align", "left"}}}},
         "<p align=\"center\">c</p><p>r</p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(StorefrontRichTextHtml::htmlFromDocument(doc(c.ops))), text(c.html)) << c.what;
}

TEST(StorefrontRichTextHtml, ReadsStoredHtmlAndPlainText) {
    for (const QString& blank : {QString(), QStringLiteral(""), QStringLiteral("   ")})
        EXPECT_TRUE(StorefrontRichTextHtml::documentFromHtml(blank).isEmpty());
    // Text without tags is read as lines: the single break is kept, the blank line adds no empty
    // line, and a closing newline is supplied.
    EXPECT_EQ(describe(StorefrontRichTextHtml::documentFromHtml("One\nline\n\nTwo")), "[One\nline\nTwo\n]");
    // Tags that have no place in the document drop out and their text stays, as "b" and "c" show.
    EXPECT_EQ(describe(StorefrontRichTextHtml::documentFromHtml("<p>a<marquee>b</marquee><script>c</script></p>")), "[abc\n]");
    // The plain newline ending the paragraph joins the heading's "T" in one run, as neither has
    // attributes; the heading's look appears on the next newline.
    EXPECT_EQ(describe(StorefrontRichTextHtml::documentFromHtml("<p>a<b>b</b></p><h2 align=\"center\">T</h2>")),
              "[a][b bold=true][\nT][\n align=center header=2]");
    const auto html = StorefrontRichTextHtml::htmlFromDocument(doc({{"a<b & c\n", {}}}));
    ASSERT_TRUE(html);
    // Entities written by htmlFromDocument are turned back into characters, so the text is the one
    // first typed.
    EXPECT_EQ(StorefrontRichTextHtml::documentFromHtml(*html).plainText(), "a<b & c\n");
}

TEST(StorefrontRichTextHtml, ACentredLineReopensCentred) {
    const auto html = StorefrontRichTextHtml::htmlFromDocument(doc({{"c", {}}, {"\n", {{"align", "center"}}}}));
    ASSERT_TRUE(html);
    EXPECT_EQ(*html, "<p align=\"center\">c</p>");
    EXPECT_EQ(describe(StorefrontRichTextHtml::documentFromHtml(*html)), "[c][\n align=center]");
}

// Documents the editor can hold with visible text: every line written reads back into the
// same attributes.
StorefrontRichTextDocument generatedDocument(QRandomGenerator& rng) {
    // The words mix markup characters, quotes and accents to exercise escaping. None is blank, so
    // every generated document has visible text and must yield HTML.
    static const QStringList words{"Vente", "a<b", "&", "x>y", "é", "don’t", "\"q\"", "1.5", "#3", "mot"};
    static const QStringList links{"https://dorvik.gn/p?a=1&b=2", "mailto:contact@boutique.gn", "http://x.gn"};
    // "left" is left out because the writer emits nothing for it, so it could not be read back.
    static const QStringList aligns{"center", "right", "justify"};
    Ops ops;
    // bounded(6) gives 0 to 5, hence one to six lines, each with one to four runs.
    const int lines = 1 + int(rng.bounded(6));
    for (int l = 0; l < lines; ++l) {
        const int runs = 1 + int(rng.bounded(4));
        for (int r = 0; r < runs; ++r) {
            // Spaces go only between words, so no line starts or ends with one and two never meet.
            if (r > 0) ops.append(StorefrontRichTextOp{" ", {}});
            Attrs a;
            for (const char* key : {"bold", "italic", "underline", "strike", "code"})
                if (rng.bounded(4) == 0) a.insert(key, true);
            if (rng.bounded(5) == 0) a.insert("link", links[int(rng.bounded(links.size()))]);
            ops.append(StorefrontRichTextOp{words[int(rng.bounded(words.size()))], a});
        }
        Attrs line;
        // A line gets at most one block look, because the writer keeps only one of them and the
        // rest would be lost. 0 and 4 both fall to the default, so about two lines in five are
        // plain.
        switch (rng.bounded(5)) {
        case 1: line.insert("header", 1 + int(rng.bounded(6))); break;
        case 2: line.insert("list", rng.bounded(2) ? "bullet" : "ordered"); break;
        case 3: line.insert("blockquote", true); break;
        default: break;
        }
        if (rng.bounded(3) == 0) line.insert("align", aligns[int(rng.bounded(aligns.size()))]);
        ops.append(StorefrontRichTextOp{"\n", line});
    }
    return doc(ops);
}

TEST(StorefrontRichTextHtml, GeneratedDocumentsRoundTrip) {
    // A fixed seed gives the same 300 documents on every run, so a failure can be repeated.
    QRandomGenerator rng(148);
    for (int i = 0; i < 300; ++i) {
        const StorefrontRichTextDocument d = generatedDocument(rng);
        const auto html = StorefrontRichTextHtml::htmlFromDocument(d);
        ASSERT_TRUE(html) << describe(d);
        const StorefrontRichTextDocument back = StorefrontRichTextHtml::documentFromHtml(*html);
        // This holds only if neighbouring runs with the same attributes are joined on both sides,
        // since the HTML does not show where a plain text was split.
        ASSERT_EQ(describe(back), describe(d)) << html->toStdString();
        // The other direction: writing the document read back gives the very same HTML.
        EXPECT_EQ(StorefrontRichTextHtml::htmlFromDocument(back), html);
    }
}

}  // namespace
