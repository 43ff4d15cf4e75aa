/*
 * Reduces a legal text to a small set of HTML. sanitize sends text without a tag to the paragraph
 * builder and cuts the rest into tags and text runs: each tag is written anew from its name and
 * the attributes accepted for it, each run is decoded and escaped again. A tag's attributes are
 * not copied through, so a new one needs its own check in legalHtmlSanitizeTag. The functions
 * share no state beyond constant patterns and name sets.
 */
#include "storefront/storefront_legal_html.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// A letter must follow "<" or "</", so "a < b" and "<3" are no tags.
const QRegularExpression& legalHtmlTagPattern() {
    static const QRegularExpression re(QStringLiteral("</?[a-zA-Z][^>]*>"));
    return re;
}

// No name here is also in the allowed set, which alone would drop them; being tested first, this
// set still holds if one is added there by mistake.
const QSet<QString>& legalHtmlRefused() {
    static const QSet<QString> names{"script", "iframe", "object", "embed", "form",  "input", "button",
                                     "textarea", "link", "meta", "style", "svg", "math", "base"};
    return names;
}

const QSet<QString>& legalHtmlAllowed() {
    static const QSet<QString> names{"p",  "br",     "div", "span",   "h1",   "h2",   "h3",    "h4",    "h5",
                                     "h6", "strong", "b",   "em",     "i",    "u",    "s",     "strike", "sup",
                                     "sub", "ul",    "ol",  "li",     "a",    "blockquote", "pre", "code", "hr",
                                     "table", "thead", "tbody", "tr", "td",   "th",   "caption", "font", "img"};
    return names;
}

// Plain ASCII digits, as QChar's own digit test takes other scripts too. Empty is false, so an
// absent attribute is not written.
bool legalHtmlDigitsOnly(const QString& v) {
    if (v.isEmpty()) return false;
    for (const QChar c : v)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Not anchored to a word start, as stored texts were written against that reading.
QString legalHtmlAttr(const QString& tag, const QString& name) {
    // Only quoted values are found, and the first match counts; an unquoted one reads as absent.
    const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral("\\s*=\\s*[\"']([^\"']*)[\"']"),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch()) return QString();
    // Decoded as text runs are, so that a value escaped on one save is not escaped again on
    // the next (an address's "&amp;" would grow at every pass).
    QString v = m.captured(1);
    v.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    v.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    v.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Last, or "&amp;lt;" would turn into "<" in one pass instead of "&lt;".
    v.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return v;
}

QString legalHtmlSafeHref(const QString& value) {
    const QString v = value.trimmed();
    const QString low = v.toLower();
    // Tested on the lower-cased copy, while the address goes back in its own case. A relative
    // address or another scheme gives null.
    if (low.startsWith(QLatin1String("https://")) || low.startsWith(QLatin1String("http://")) ||
        low.startsWith(QLatin1String("mailto:")))
        return v;
    return QString();
}

// All or nothing: one refused word drops the whole style, not just its declaration.
QString legalHtmlSafeStyle(const QString& value) {
    if (value.trimmed().isEmpty()) return QString();
    const QString low = value.toLower();
    // A backslash starts a CSS escape, which would spell any of the refused words.
    for (const char* bad : {"url(", "expression", "javascript", "behavior", "\\"})
        if (low.contains(QLatin1String(bad))) return QString();
    return value.trimmed();
}

QString legalHtmlSafeColor(const QString& value) {
    // Three or six hex digits, or letters alone: "#abcd" and "rgb(0,0,0)" are refused.
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$"));
    static const QRegularExpression name(QStringLiteral("^[a-zA-Z]+$"));
    const QString v = value.trimmed();
    if (hex.match(v).hasMatch() || name.match(v).hasMatch()) return v;
    return QString();
}

// The leading space lets callers append one attribute after another. The value is escaped here, so
// pass it decoded; the name is written as it is.
QString legalHtmlQuoted(const QString& name, const QString& value) {
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + StorefrontLegalHtml::escapeAttr(value) + QLatin1Char('"');
}

QString legalHtmlSanitizeTag(const QString& raw) {
    static const QRegularExpression shape(QStringLiteral("^</?([a-zA-Z0-9]+)([^>]*)(/?)>$"));
    // Line breaks inside the tag become single spaces before the shape is tested; an HTML comment
    // does not fit the shape and goes.
    const QString tag = raw.simplified();
    const auto m = shape.match(tag);
    if (!m.hasMatch()) return QString();
    const QString name = m.captured(1).toLower();
    // Only the tag goes: the text between a refused opening and closing tag stays, and sanitize
    // escapes it as any other run.
    if (legalHtmlRefused().contains(name) || !legalHtmlAllowed().contains(name)) return QString();
    // Comes before the closing-tag test, so a closing br also becomes a self-closed one, and
    // attributes are dropped.
    if (name == QLatin1String("br") || name == QLatin1String("hr")) return QLatin1Char('<') + name + QStringLiteral("/>");
    if (tag.startsWith(QLatin1String("</"))) return QStringLiteral("</") + name + QLatin1Char('>');
    if (name == QLatin1String("a")) {
        const QString href = legalHtmlSafeHref(legalHtmlAttr(tag, QStringLiteral("href")));
        if (href.isEmpty()) return QStringLiteral("<span>");
        return QStringLiteral("<a") + legalHtmlQuoted(QStringLiteral("href"), href) +
               legalHtmlQuoted(QStringLiteral("target"), QStringLiteral("_blank")) +
               legalHtmlQuoted(QStringLiteral("rel"), QStringLiteral("noopener noreferrer")) + QLatin1Char('>');
    }
    if (name == QLatin1String("img")) {
        const QString src = legalHtmlSafeHref(legalHtmlAttr(tag, QStringLiteral("src")));
        if (src.isEmpty()) return QString();
        return QStringLiteral("<img") + legalHtmlQuoted(QStringLiteral("src"), src) +
               legalHtmlQuoted(QStringLiteral("alt"), legalHtmlAttr(tag, QStringLiteral("alt"))) + QStringLiteral("/>");
    }
    // From here the tag is rebuilt piece by piece: a "P" with an onclick and the align "Center"
    // comes out as "p" with the align "center", as no line asks for onclick.
    QString out = QLatin1Char('<') + name;
    const QString style = legalHtmlSafeStyle(legalHtmlAttr(tag, QStringLiteral("style")));
    if (!style.isEmpty()) out += legalHtmlQuoted(QStringLiteral("style"), style);
    const QString color = legalHtmlSafeColor(legalHtmlAttr(tag, QStringLiteral("color")));
    if (!color.isEmpty()) out += legalHtmlQuoted(QStringLiteral("color"), color);
    const QString size = legalHtmlAttr(tag, QStringLiteral("size"));
    if (legalHtmlDigitsOnly(size)) out += legalHtmlQuoted(QStringLiteral("size"), size);
    const QString align = legalHtmlAttr(tag, QStringLiteral("align")).toLower();
    if (align == QLatin1String("left") || align == QLatin1String("center") || align == QLatin1String("right") ||
        align == QLatin1String("justify"))
        out += legalHtmlQuoted(QStringLiteral("align"), align);
    if (name == QLatin1String("td") || name == QLatin1String("th")) {
        for (const QString& span : {QStringLiteral("colspan"), QStringLiteral("rowspan")}) {
            const QString v = legalHtmlAttr(tag, span);
            if (legalHtmlDigitsOnly(v)) out += legalHtmlQuoted(span, v);
        }
    }
    return out + QLatin1Char('>');
}

QString legalHtmlPlainToHtml(const QString& text) {
    QString t = text;
    // Without this, a blank line written "\r\n\r\n" holds no two adjacent "\n" and would not
    // split.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression breaks(QStringLiteral("\n{2,}"));
    QString out;
    for (const QString& piece : t.split(breaks)) {
        const QString p = piece.trimmed();
        if (p.isEmpty()) continue;
        // Escaped before the breaks go in, or their own brackets would be escaped. "a\n\nb\nc"
        // gives one paragraph "a" and another with "b" and "c" on two lines.
        QString escaped = StorefrontLegalHtml::escapeText(p);
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        out += QStringLiteral("<p>") + escaped + QStringLiteral("</p>");
    }
    return out;
}

}  // namespace

QString StorefrontLegalHtml::escapeText(const QString& text) {
    QString s = text;
    // The ampersand goes first: later it would also hit the "&" of the "&lt;" just written.
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return s;
}

QString StorefrontLegalHtml::escapeAttr(const QString& text) {
    QString s = escapeText(text);
    // Added after escapeText, whose ampersand step would otherwise rewrite "&quot;". The
    // apostrophe is left, so the result fits between double quotation marks only.
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

bool StorefrontLegalHtml::looksLikeHtml(const QString& text) {
    const QString t = text.trimmed();
    // One tag anywhere, even one sanitize drops, makes the whole text HTML: its line breaks then
    // no longer build paragraphs.
    return !t.isEmpty() && legalHtmlTagPattern().match(t).hasMatch();
}

QString StorefrontLegalHtml::sanitize(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString(QLatin1String(""));
    if (!looksLikeHtml(t)) return legalHtmlPlainToHtml(t);
    // "<>" is a token of its own, so that it goes whole rather than leave its ">" as text.
    static const QRegularExpression tokens(QStringLiteral("(<>|<[^>]+>|[^<]+)"));
    QString out;
    auto it = tokens.globalMatch(t);
    while (it.hasNext()) {
        const QString token = it.next().captured(1);
        if (token.startsWith(QLatin1Char('<'))) {
            out += legalHtmlSanitizeTag(token);
            continue;
        }
        QString s = token;
        // Decoding before escaping keeps a text the same on each pass: "&amp;lt;" becomes "&lt;"
        // here and "&amp;lt;" again below.
        s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out += escapeText(s);
    }
    return out.trimmed();
}

QString StorefrontLegalHtml::plainText(const QString& html) {
    QString s = html;
    // A space rather than nothing, so that two paragraphs "a" and "b" read "a b". simplified then
    // joins the gaps and leaves nothing of a text made of tags and "&nbsp;" alone, which
    // hasContent relies on.
    s.replace(legalHtmlTagPattern(), QStringLiteral(" "));
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return s.simplified();
}
