/*
 * Converts between sanitised HTML and the editor's list of inserts. On the way out, text pieces go
 * to a writer that holds each line until its newline brings the block attributes, and the finished
 * HTML is sanitised. On the way in, the HTML is sanitised, parsed by a QTextDocument, and its
 * blocks and fragments are read back as inserts. Both directions share the attribute keys below,
 * so a format added to one side needs its counterpart on the other.
 */
#include "storefront/storefront_rich_text_html.h"

#include "storefront/storefront_legal_html.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <exception>

namespace {

const QString kRichBold = QStringLiteral("bold");
const QString kRichItalic = QStringLiteral("italic");
const QString kRichUnderline = QStringLiteral("underline");
const QString kRichStrike = QStringLiteral("strike");
const QString kRichCode = QStringLiteral("code");
const QString kRichLink = QStringLiteral("link");
const QString kRichHeader = QStringLiteral("header");
const QString kRichList = QStringLiteral("list");
const QString kRichQuote = QStringLiteral("blockquote");
const QString kRichAlign = QStringLiteral("align");

// Only a real boolean counts: the text "true" or the number 1 is refused, although toBool() would
// accept both.
bool richIsTrue(const QVariantMap& a, const QString& key) {
    const auto it = a.find(key);
    return it != a.end() && it->typeId() == QMetaType::Bool && it->toBool();
}

// 1 to 6 when the value is an integer of that range, else 0.
int richHeaderLevel(const QVariantMap& a) {
    const auto it = a.find(kRichHeader);
    if (it == a.end()) return 0;
    // The type is checked first because toLongLong() would also convert the text "2" or the double
    // 2.0.
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong v = it->toLongLong();
        return v >= 1 && v <= 6 ? int(v) : 0;
    }
    default:
        return 0;
    }
}

QString richAlign(const QVariantMap& a) {
    const QString v = a.value(kRichAlign).toString();
    if (v == QLatin1String("center") || v == QLatin1String("right") || v == QLatin1String("justify")) return v;
    return QString();
}

// Builds HTML one line at a time: inline pieces gather in line_, and flushLine wraps them in a
// block tag and moves them to out_. openList_ names the list whose tag is still open in out_ and
// is empty when there is none, so closeList must run before the output is read.
class RichHtmlWriter {
public:
    void writeInline(const QString& text, const QVariantMap& a) {
        QString s = StorefrontLegalHtml::escapeText(text);
        const auto wrap = [&s, &a](const QString& key, const char* tag) {
            if (richIsTrue(a, key))
                s = QStringLiteral("<%1>").arg(QLatin1String(tag)) + s + QStringLiteral("</%1>").arg(QLatin1String(tag));
        };
        // Each call wraps what is already there, so the first tag ends up innermost: bold and
        // italic "x" gives <em><strong>x</strong></em>. The link goes around them all.
        wrap(kRichCode, "code");
        wrap(kRichBold, "strong");
        wrap(kRichItalic, "em");
        wrap(kRichUnderline, "u");
        wrap(kRichStrike, "s");
        const QString link = a.value(kRichLink).toString();
        // Left unescaped: the sanitiser rebuilds every anchor from a safe address only.
        if (!link.isEmpty()) s = QStringLiteral("<a href=\"") + link + QStringLiteral("\">") + s + QStringLiteral("</a>");
        line_ += s;
    }

    // The attributes are those of the newline that ends the line, not of its text. The pending
    // line is taken out first, so every path leaves line_ empty for the next one.
    void flushLine(const QVariantMap& a) {
        const QString line = line_;
        line_.clear();
        const QString list = a.value(kRichList).toString();
        const QString align = richAlign(a);
        const QString alignAttr = align.isEmpty() ? QString() : QStringLiteral(" align=\"") + align + QLatin1Char('"');
        if (list == QLatin1String("bullet") || list == QLatin1String("ordered")) {
            // Neighbouring items of the same kind share one list. Two bullet lines and an ordered
            // one give a <ul> with two items, its closing tag, then a new <ol>.
            if (openList_ != list) {
                closeList();
                out_ += list == QLatin1String("bullet") ? QStringLiteral("<ul>") : QStringLiteral("<ol>");
                openList_ = list;
            }
            out_ += QStringLiteral("<li") + alignAttr + QLatin1Char('>') + line + QStringLiteral("</li>");
            return;
        }
        closeList();
        const auto block = [&](const QString& tag) {
            out_ += QLatin1Char('<') + tag + alignAttr + QLatin1Char('>') + line + QStringLiteral("</") + tag + QLatin1Char('>');
        };
        // A header wins over a quote, and a quote over a paragraph. An empty plain line writes
        // nothing, though it still ends an open list; an empty header or quote keeps its tags.
        if (const int level = richHeaderLevel(a)) block(QStringLiteral("h%1").arg(level));
        else if (richIsTrue(a, kRichQuote)) block(QStringLiteral("blockquote"));
        else if (!line.isEmpty()) block(QStringLiteral("p"));
    }

    void closeList() {
        if (openList_ == QLatin1String("bullet")) out_ += QStringLiteral("</ul>");
        else if (openList_ == QLatin1String("ordered")) out_ += QStringLiteral("</ol>");
        openList_.clear();
    }

    bool lineEmpty() const { return line_.isEmpty(); }
    const QString& output() const { return out_; }

private:
    QString out_;
    QString line_;
    QString openList_;
};

QVariantMap richLineAttributes(const QTextBlock& block) {
    QVariantMap a;
    const QTextBlockFormat f = block.blockFormat();
    if (const QTextList* list = block.textList()) {
        const auto style = list->format().style();
        // Every style other than these three, letters and roman numerals included, is read as an
        // ordered list.
        const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                            style == QTextListFormat::ListSquare;
        a.insert(kRichList, bullet ? QStringLiteral("bullet") : QStringLiteral("ordered"));
    }
    if (f.headingLevel() >= 1 && f.headingLevel() <= 6) a.insert(kRichHeader, f.headingLevel());
    if (f.intProperty(QTextFormat::BlockQuoteLevel) > 0) a.insert(kRichQuote, true);
    // Left alignment gives no attribute, just as richAlign ignores any value other than these
    // three.
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter) a.insert(kRichAlign, QStringLiteral("center"));
    else if (h & Qt::AlignJustify) a.insert(kRichAlign, QStringLiteral("justify"));
    else if (h & Qt::AlignRight) a.insert(kRichAlign, QStringLiteral("right"));
    return a;
}

QVariantMap richInlineAttributes(const QTextCharFormat& f) {
    QVariantMap a;
    // Bold is weight 700, so headings loaded at 600 by loadInto stay without the attribute while b
    // and strong, at 700, get it.
    if (f.fontWeight() >= QFont::Bold) a.insert(kRichBold, true);
    if (f.fontItalic()) a.insert(kRichItalic, true);
    if (f.fontUnderline()) a.insert(kRichUnderline, true);
    if (f.fontStrikeOut()) a.insert(kRichStrike, true);
    if (f.fontFixedPitch() || f.fontFamilies().toStringList().contains(QStringLiteral("monospace"))) a.insert(kRichCode, true);
    if (f.isAnchor() && !f.anchorHref().isEmpty()) a.insert(kRichLink, f.anchorHref());
    return a;
}

}  // namespace

std::optional<QString> StorefrontRichTextHtml::htmlFromDocument(const StorefrontRichTextDocument& document) {
    RichHtmlWriter w;
    for (const StorefrontRichTextOp& op : document.operations()) {
        if (!op.isText()) continue;
        // Merged texts can hold several lines in one insert. "a\nb\n" splits into "a", "b" and an
        // empty last piece: two lines are flushed, and the last piece writes nothing.
        const QStringList pieces = op.text().split(QLatin1Char('\n'));
        for (int i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].isEmpty()) w.writeInline(pieces[i], op.attributes);
            if (i + 1 < pieces.size()) w.flushLine(op.attributes);
        }
    }
    if (!w.lineEmpty()) w.flushLine({});
    // A list on the last line is still open here, as no later line came to close it.
    w.closeList();
    const QString html = StorefrontLegalHtml::sanitize(w.output());
    if (!StorefrontLegalHtml::hasContent(html)) return std::nullopt;
    return html;
}

void StorefrontRichTextHtml::loadInto(QTextDocument& target, const QString& html) {
    // Anchors and headings get their looks from the editor, not from formats that would read
    // back as underline and bold.
    target.setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; } h1, h2, h3, h4, h5, h6 { font-weight: 600; } "
                                               "b, strong { font-weight: 700; }"));
    // The style sheet has to be set before this point, since QTextDocument applies it only to HTML
    // inserted afterwards.
    const QString s = StorefrontLegalHtml::sanitize(html);
    if (s.isEmpty()) target.clear();
    else target.setHtml(s);
}

StorefrontRichTextDocument StorefrontRichTextHtml::documentFromTextDocument(const QTextDocument& source) {
    QList<StorefrontRichTextOp> ops;
    // Line attributes are read once per block and go on its newlines; inline attributes are read
    // per fragment and go on its text.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        const QVariantMap line = richLineAttributes(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat()) {
                // Identical neighbouring images can share one fragment, with one placeholder
                // character for each, so its length is the number of images.
                for (int i = 0; i < fragment.length(); ++i)
                    ops.append({QVariantMap{{QStringLiteral("image"), f.toImageFormat().name()}}, {}});
                continue;
            }
            const QVariantMap inlineAttrs = richInlineAttributes(f);
            // A line break inside a block is a line of its own with the block's attributes.
            QString text = fragment.text();
            // Placeholders of objects other than images would otherwise end up as stray characters
            // in the text.
            text.replace(QChar::ObjectReplacementCharacter, QString());
            const QStringList parts = text.split(QChar::LineSeparator);
            for (int i = 0; i < parts.size(); ++i) {
                if (!parts[i].isEmpty()) ops.append({parts[i], inlineAttrs});
                // A centred block holding "a", a line break and "b" gives "a", a centred newline,
                // "b", then the centred newline added after the loop.
                if (i + 1 < parts.size()) ops.append({QStringLiteral("\n"), line});
            }
        }
        // Added even for a block without fragments, so an empty block still becomes a line of the
        // document.
        ops.append({QStringLiteral("\n"), line});
    }
    return StorefrontRichTextDocument(ops);
}

StorefrontRichTextDocument StorefrontRichTextHtml::documentFromHtml(const QString& html) {
    const QString s = StorefrontLegalHtml::sanitize(html);
    if (s.isEmpty()) return StorefrontRichTextDocument();
    try {
        QTextDocument reader;
        loadInto(reader, s);
        return documentFromTextDocument(reader);
    } catch (const std::exception&) {
        // The formatting is lost; the words survive.
        const QString t = StorefrontLegalHtml::plainText(s);
        // The plain text becomes a single insert without attributes, and the document's
        // constructor adds the closing newline if needed.
        if (t.isEmpty()) return StorefrontRichTextDocument();
        return StorefrontRichTextDocument({{t, {}}});
    }
}
