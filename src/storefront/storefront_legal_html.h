#pragma once

#include <QString>

// What a storefront's legal text may hold once stored or loaded into the editor: a short list
// of harmless tags and attributes, plain text turned into paragraphs. Pure text functions.
class StorefrontLegalHtml {
public:
    // Safe HTML (possibly empty); a null text counts as empty.
    static QString sanitize(const QString& text);
    // The text of the HTML on one line, tags as spaces, a few entities decoded.
    static QString plainText(const QString& html);
    static bool hasContent(const QString& html) { return !plainText(html).isEmpty(); }
    static bool looksLikeHtml(const QString& text);

    // "&", "<", ">" escaped, in that order.
    static QString escapeText(const QString& text);
    // escapeText, then the double quotation mark.
    static QString escapeAttr(const QString& text);
};
