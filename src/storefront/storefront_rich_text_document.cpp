/*
 * Keeps the inserts in one normal form: append drops empty texts and merges neighbours with equal
 * attributes, and both constructors guarantee the closing newline.
 */
#include "storefront/storefront_rich_text_document.h"

StorefrontRichTextDocument::StorefrontRichTextDocument() { ops_.append({QStringLiteral("\n"), {}}); }

StorefrontRichTextDocument::StorefrontRichTextDocument(const QList<StorefrontRichTextOp>& ops) {
    for (const StorefrontRichTextOp& op : ops) append(op);
    // After a final embed the newline stands alone; after a plain "Hello" it merges into
    // "Hello\n".
    if (ops_.isEmpty() || !ops_.last().isText() || !ops_.last().text().endsWith(QLatin1Char('\n')))
        append({QStringLiteral("\n"), {}});
}

void StorefrontRichTextDocument::append(const StorefrontRichTextOp& op) {
    if (op.isText() && op.text().isEmpty()) return;
    if (op.isText() && !ops_.isEmpty() && ops_.last().isText() && ops_.last().attributes == op.attributes) {
        ops_.last().insert = ops_.last().text() + op.text();
        return;
    }
    ops_.append(op);
}

QString StorefrontRichTextDocument::plainText() const {
    QString out;
    for (const StorefrontRichTextOp& op : ops_) out += op.text();
    return out;
}

bool StorefrontRichTextDocument::isEmpty() const {
    // A lone newline that carries line attributes, such as a list item, does not count as empty.
    return ops_.size() == 1 && ops_.first().text() == QLatin1String("\n") && ops_.first().attributes.isEmpty();
}
