#pragma once

#include "storefront/storefront_rich_text_document.h"

#include <QString>

#include <optional>

class QTextDocument;

// Stored legal HTML to the editor's document and back, both ways through the legal sanitiser,
// so that what is stored and what the editor opens hold only its harmless tags. The writer's
// tags read back into the same attributes, a line's alignment included.
class StorefrontRichTextHtml {
public:
    // The sanitised HTML of the document, or nothing when it has no visible text.
    static std::optional<QString> htmlFromDocument(const StorefrontRichTextDocument& document);
    // A new document from stored HTML or plain text (absent or blank: the empty document).
    static StorefrontRichTextDocument documentFromHtml(const QString& html);

    // The editor's side: loads the sanitised HTML into a text document with the looks the
    // reader expects (links not underlined, headings not bold), and walks one back.
    static void loadInto(QTextDocument& target, const QString& html);
    static StorefrontRichTextDocument documentFromTextDocument(const QTextDocument& source);
};
