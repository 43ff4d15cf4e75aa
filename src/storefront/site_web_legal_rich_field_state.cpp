/*
 * Edits one legal text held in a QTextDocument. HTML is loaded into the document at construction
 * or from a template, the static commands change it through the cursor they are given, and
 * richDocument(), html() and formValue() each build on the one before to read it back. The
 * commands keep no state of their own: a toggle reads the format at the cursor and applies the
 * opposite to the selection. They merge formats, so properties they do not set stay as they were.
 */
#include "storefront/site_web_legal_rich_field_state.h"

#include "storefront/storefront_rich_text_html.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <utility>

namespace {

// The size steps Qt gives headings read from HTML, so typed and loaded headings look alike.
int legalFieldHeadingSize(int level) {
    // Entry 0 is a filler so that the level is the index: level 1 gives 3, level 4 gives 0 and
    // level 6 gives -2. Levels outside 1 to 6 also give 0, the normal size.
    static const int steps[] = {0, 3, 2, 1, 0, -1, -2};
    return level >= 1 && level <= 6 ? steps[level] : 0;
}

// Without a selection the format goes to the word under the cursor, through a copy that leaves the
// caller's cursor unselected. Where there is no word, the merge on the cursor itself sets the
// format of the text typed next.
void legalFieldMergeChars(QTextCursor& cursor, const QTextCharFormat& f) {
    if (!cursor.hasSelection()) {
        QTextCursor word = cursor;
        word.select(QTextCursor::WordUnderCursor);
        if (word.hasSelection()) {
            word.mergeCharFormat(f);
            return;
        }
    }
    cursor.mergeCharFormat(f);
}

}  // namespace

SiteWebLegalRichFieldState::SiteWebLegalRichFieldState(QString name, const QString& initialHtml,
                                                       StorefrontLegalTemplates templates, QObject* parent)
    : QObject(parent), name_(std::move(name)), templates_(std::move(templates)), document_(new QTextDocument(this)) {
    StorefrontRichTextHtml::loadInto(*document_, initialHtml);
    // Turned on after the load, so undo is available whatever state loadInto leaves it in.
    document_->setUndoRedoEnabled(true);
}

bool SiteWebLegalRichFieldState::hasVisibleText() const { return !document_->toPlainText().trimmed().isEmpty(); }

// insertTemplate() does not ask by itself, so the caller has to check this before calling it.
bool SiteWebLegalRichFieldState::templateNeedsConfirmation() const {
    return templates_.htmlForField(name_).has_value() && hasVisibleText();
}

bool SiteWebLegalRichFieldState::insertTemplate() {
    const auto html = templates_.htmlForField(name_);
    if (!html) return false;
    StorefrontRichTextHtml::loadInto(*document_, *html);
    // Emitted after the load, so listeners already find the template's text in the document.
    emit documentReplaced();
    return true;
}

StorefrontRichTextDocument SiteWebLegalRichFieldState::richDocument() const {
    return StorefrontRichTextHtml::documentFromTextDocument(*document_);
}

std::optional<QString> SiteWebLegalRichFieldState::html() const { return StorefrontRichTextHtml::htmlFromDocument(richDocument()); }

// A null QVariant is what SiteWebSettingsForm::emptyToNull reads as none.
QVariant SiteWebLegalRichFieldState::formValue() const {
    const auto h = html();
    return h ? QVariant(*h) : QVariant();
}

void SiteWebLegalRichFieldState::toggleBold(QTextCursor& cursor) {
    QTextCharFormat f;
    // The cursor's format is that of the character before it, so a mixed selection takes one
    // weight throughout, decided by that character. A heading's 600 is below QFont::Bold (700) and
    // counts as not bold.
    f.setFontWeight(cursor.charFormat().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    legalFieldMergeChars(cursor, f);
}

void SiteWebLegalRichFieldState::toggleItalic(QTextCursor& cursor) {
    QTextCharFormat f;
    f.setFontItalic(!cursor.charFormat().fontItalic());
    legalFieldMergeChars(cursor, f);
}

void SiteWebLegalRichFieldState::toggleUnderline(QTextCursor& cursor) {
    QTextCharFormat f;
    f.setFontUnderline(!cursor.charFormat().fontUnderline());
    legalFieldMergeChars(cursor, f);
}

void SiteWebLegalRichFieldState::clearFormatting(QTextCursor& cursor) {
    // Inline looks only; a heading keeps its size, a link is taken off with its own button.
    QTextCharFormat f;
    // The off values are written out because a merge cannot remove a property. A 700 word in a
    // heading drops to 600, the heading's own weight, and elsewhere to normal.
    f.setFontWeight(cursor.blockFormat().headingLevel() > 0 ? 600 : QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setFontFixedPitch(false);
    f.setFontFamilies(QStringList());
    legalFieldMergeChars(cursor, f);
}

void SiteWebLegalRichFieldState::setAlignment(QTextCursor& cursor, Align align) {
    QTextBlockFormat f;
    switch (align) {
    case Align::Left: f.setAlignment(Qt::AlignLeft); break;
    case Align::Center: f.setAlignment(Qt::AlignHCenter); break;
    case Align::Right: f.setAlignment(Qt::AlignRight); break;
    case Align::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    cursor.mergeBlockFormat(f);
}

// Sets the level on the blocks, then the size and weight on their characters, as a block format
// does not carry those. The edit block makes it all one undo step.
void SiteWebLegalRichFieldState::setHeading(QTextCursor& cursor, int level) {
    cursor.beginEditBlock();
    QTextBlockFormat b;
    b.setHeadingLevel(level);
    cursor.mergeBlockFormat(b);
    QTextCursor lines = cursor;
    const int end = cursor.selectionEnd();
    // Widens the range to whole lines, since a heading applies to full blocks even when the caret
    // only stands inside one.
    lines.setPosition(cursor.selectionStart());
    lines.movePosition(QTextCursor::StartOfBlock);
    lines.setPosition(end, QTextCursor::KeepAnchor);
    lines.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat c;
    c.setProperty(QTextFormat::FontSizeAdjustment, legalFieldHeadingSize(level));
    lines.mergeCharFormat(c);
    // Headings look semi-bold; bold text stays bold.
    for (QTextBlock block = cursor.document()->findBlock(lines.selectionStart());
         block.isValid() && block.position() <= lines.selectionEnd(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Weights of 700 and more are skipped; the others become 600 in a heading and normal
            // at level 0.
            if (frag.charFormat().fontWeight() >= QFont::Bold) continue;
            QTextCursor part(cursor.document());
            part.setPosition(frag.position());
            part.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            QTextCharFormat w;
            w.setFontWeight(level > 0 ? 600 : QFont::Normal);
            part.mergeCharFormat(w);
        }
    }
    // An empty line has no fragment for the loop to change, so a caret there gets its heading look
    // for typed text from this format.
    QTextCharFormat typed = cursor.charFormat();
    typed.setProperty(QTextFormat::FontSizeAdjustment, legalFieldHeadingSize(level));
    if (typed.fontWeight() < QFont::Bold) typed.setFontWeight(level > 0 ? 600 : QFont::Normal);
    cursor.setCharFormat(typed);
    cursor.endEditBlock();
}

// Choosing the style the current list already has takes the lines out of it; choosing the other
// style creates a list of that style instead.
void SiteWebLegalRichFieldState::toggleList(QTextCursor& cursor, ListKind kind) {
    const QTextListFormat::Style style = kind == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
    cursor.beginEditBlock();
    if (QTextList* list = cursor.currentList(); list && list->format().style() == style) {
        // Off again: the lines become paragraphs.
        const int first = cursor.document()->findBlock(cursor.selectionStart()).blockNumber();
        const int last = cursor.document()->findBlock(cursor.selectionEnd()).blockNumber();
        for (int n = first; n <= last; ++n) {
            QTextBlock block = cursor.document()->findBlockByNumber(n);
            if (QTextList* l = block.textList()) l->remove(block);
            QTextCursor c(block);
            // Read after the removal, because setBlockFormat replaces the whole format and an
            // earlier copy would carry the list membership back. QTextList::remove leaves the
            // list's indent on the block, hence the reset to 0.
            QTextBlockFormat f = block.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    } else {
        QTextListFormat f;
        f.setStyle(style);
        cursor.createList(f);
    }
    cursor.endEditBlock();
}

void SiteWebLegalRichFieldState::toggleQuote(QTextCursor& cursor) {
    // The block at the cursor decides for all the selected ones. Switching off writes zeros, since
    // a merge with the properties left out would change nothing.
    const bool on = cursor.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) <= 0;
    QTextBlockFormat f;
    f.setProperty(QTextFormat::BlockQuoteLevel, on ? 1 : 0);
    // The margins a quotation read from HTML has.
    f.setLeftMargin(on ? 40 : 0);
    f.setRightMargin(on ? 40 : 0);
    cursor.mergeBlockFormat(f);
}

void SiteWebLegalRichFieldState::setLink(QTextCursor& cursor, const QString& address) {
    const QString href = address.trimmed();
    // A copy, so that widening the selection to a link does not alter the caller's.
    QTextCursor target = cursor;
    if (!target.hasSelection()) {
        // On an existing link, the whole link; elsewhere the address is its own text.
        if (!linkAt(target).isEmpty()) {
            const QTextBlock block = target.block();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                // contains() excludes the end position: for a link at 10 of length 4, a caret at
                // 14 needs the second test. That agrees with linkAt(), which reads the character
                // before the caret.
                if (frag.contains(target.position()) || frag.position() + frag.length() == target.position()) {
                    target.setPosition(frag.position());
                    target.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                    break;
                }
            }
        } else if (!href.isEmpty()) {
            // Inserting 12 characters at 5 leaves the position at 17; going back to 5 with the
            // anchor kept selects exactly the new text.
            const int start = target.position();
            target.insertText(href);
            target.setPosition(start, QTextCursor::KeepAnchor);
        }
    }
    // An empty address writes a false anchor flag and the normal text colour over the link's. With
    // no selection and no link at the caret, the document's text stays unchanged.
    QTextCharFormat f;
    f.setAnchor(!href.isEmpty());
    f.setAnchorHref(href);
    f.setForeground(href.isEmpty() ? QGuiApplication::palette().text() : QGuiApplication::palette().link());
    target.mergeCharFormat(f);
    if (!cursor.hasSelection()) {
        QTextCursor after = cursor;
        QTextCharFormat plain = after.charFormat();
        plain.setAnchor(false);
        plain.setAnchorHref(QString());
        plain.setForeground(QGuiApplication::palette().text());
        after.setCharFormat(plain);
    }
}

// A caret just behind a link still reports it, and an anchor without an address reads the same as
// no link.
QString SiteWebLegalRichFieldState::linkAt(const QTextCursor& cursor) {
    const QTextCharFormat f = cursor.charFormat();
    return f.isAnchor() ? f.anchorHref() : QString();
}
