#pragma once

#include "storefront/storefront_legal_templates.h"
#include "storefront/storefront_rich_text_document.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class QTextCursor;
class QTextDocument;

// One legal text being edited: the editor's document, first loaded from the stored HTML, its
// formatting commands, the template insertion and the HTML the settings form collects.
class SiteWebLegalRichFieldState : public QObject {
    Q_OBJECT
public:
    enum class Align { Left, Center, Right, Justify };
    enum class ListKind { Bullet, Ordered };

    SiteWebLegalRichFieldState(QString name, const QString& initialHtml, StorefrontLegalTemplates templates,
                               QObject* parent = nullptr);

    const QString& name() const { return name_; }
    QTextDocument* document() const { return document_; }

    // The editor's plain text, trimmed, is not empty.
    bool hasVisibleText() const;
    // A template exists for this field and would replace visible text: ask first.
    bool templateNeedsConfirmation() const;
    // Replaces the whole document with the template; false when the field has none.
    bool insertTemplate();

    StorefrontRichTextDocument richDocument() const;
    // The sanitised HTML of the document, or nothing when it has no visible text.
    std::optional<QString> html() const;
    // What the form holds under the field's name: the HTML, or a null value.
    QVariant formValue() const;

    // Formatting of the cursor's selection (or of the word typed next) and of its lines.
    static void toggleBold(QTextCursor& cursor);
    static void toggleItalic(QTextCursor& cursor);
    static void toggleUnderline(QTextCursor& cursor);
    static void clearFormatting(QTextCursor& cursor);
    static void setAlignment(QTextCursor& cursor, Align align);
    // Level 0: a plain paragraph.
    static void setHeading(QTextCursor& cursor, int level);
    static void toggleList(QTextCursor& cursor, ListKind kind);
    static void toggleQuote(QTextCursor& cursor);
    // An empty address takes the link off; a selection-less cursor inserts the address as text.
    static void setLink(QTextCursor& cursor, const QString& address);
    static QString linkAt(const QTextCursor& cursor);

signals:
    // The document was replaced (a template): the editor puts the cursor at the start.
    void documentReplaced();

private:
    QString name_;
    StorefrontLegalTemplates templates_;
    QTextDocument* document_;
};
