#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One insert of the rich-text editor's document: a text, or an embed (a map such as
// {"image": address}), with its attributes. A newline ends a line and carries the line's
// attributes ("header", "list", "blockquote", "align"); text runs carry the inline ones.
struct StorefrontRichTextOp {
    QVariant insert;
    QVariantMap attributes;

    bool isText() const { return insert.typeId() == QMetaType::QString; }
    QString text() const { return isText() ? insert.toString() : QString(); }
    bool operator==(const StorefrontRichTextOp& o) const {
        return insert == o.insert && insert.typeId() == o.insert.typeId() && attributes == o.attributes;
    }
};

// The editor's document as a list of inserts; it always ends with a newline, so the empty
// document is a single newline. Adjacent texts with the same attributes are kept as one insert.
class StorefrontRichTextDocument {
public:
    StorefrontRichTextDocument();
    // The operations as given (merged), with a final newline added when they lack one.
    explicit StorefrontRichTextDocument(const QList<StorefrontRichTextOp>& ops);

    const QList<StorefrontRichTextOp>& operations() const { return ops_; }
    // The texts in order, embeds left out.
    QString plainText() const;
    bool isEmpty() const;

    bool operator==(const StorefrontRichTextDocument& o) const { return ops_ == o.ops_; }

private:
    void append(const StorefrontRichTextOp& op);
    QList<StorefrontRichTextOp> ops_;
};
