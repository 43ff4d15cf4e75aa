/*
 * Edits one legal text as rich text and keeps the form informed of it. The state owns the
 * document, the editor displays it, and the toolbar changes it through text cursors handed to the
 * state's static functions. Every change of the document sends the state's form value to the form,
 * which can also ask for it through the function registered with the field. Inserting a template
 * and editing a link are coroutines that wait for a dialog, so they check that the field still
 * exists before going on.
 */
#include "storefront/ui/site_web_legal_rich_field.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "storefront/site_web_legal_rich_field_state.h"
#include "storefront/storefront_legal_html.h"
#include "storefront/storefront_rich_text_html.h"
#include "storefront/ui/site_web_legal_link_dialog.h"
#include "ui/checkout_ui_theme.h"
#include "ui/flow_layout.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Whatever is pasted passes the legal sanitiser first, as the stored text will.
class LegalRichTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // Qt calls this for pasted and dropped content alike. HTML is preferred when the source offers
    // both forms, and content with neither, such as a bare image, inserts nothing.
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasHtml()) {
            // A scratch document receives the filtered HTML. The fragment holds its own copy of
            // the content, so the scratch may end with this block.
            QTextDocument pasted;
            StorefrontRichTextHtml::loadInto(pasted, source->html());
            textCursor().insertFragment(QTextDocumentFragment(&pasted));
            return;
        }
        if (source->hasText()) textCursor().insertText(source->text());
    }
};

}  // namespace

// The state is a child of this widget and is destroyed with it. The form is kept by reference in a
// connection below, so it must outlive the field.
SiteWebLegalRichField::SiteWebLegalRichField(const QString& name, const QString& placeholder, const QString& initialHtml,
                                             FormState& form, StorefrontLegalTemplates templates, QWidget* parent)
    : QWidget(parent), state_(new SiteWebLegalRichFieldState(name, initialHtml, std::move(templates), this)) {
    setObjectName(QStringLiteral("legalField_") + name);
    const Theme::Tokens& t = Theme::tokens();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.spacing.m);

    templateButton_ = new QPushButton(T("public_website_legal_template_insert"), this);
    Icons::setLeadingIcon(templateButton_, QStringLiteral("content_paste"), t.colors.brand, 18);
    templateButton_->setObjectName(QStringLiteral("legalTemplateInsert"));
    Theme::setLook(templateButton_, "outlined");
    templateButton_->setCursor(Qt::PointingHandCursor);
    column->addWidget(templateButton_, 0, Qt::AlignLeft);
    // The click only starts the coroutine; a failure in it is logged under the given label.
    connect(templateButton_, &QPushButton::clicked, this,
            [this] { runInBackground(insertTemplate(), logBackgroundFailure(QStringLiteral("legal.template"))); });

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("legalEditorBox"));
    Theme::setLook(box, "card");
    box->setAttribute(Qt::WA_StyledBackground);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(t.spacing.s, t.spacing.s, t.spacing.s, t.spacing.s);
    inner->setSpacing(t.spacing.s);

    editor_ = new LegalRichTextEdit(box);
    editor_->setObjectName(QStringLiteral("legalEditor"));
    // The editor works directly on the state's document and does not take ownership of it. Toolbar
    // changes, templates and typing thus all meet in one document, with one undo history.
    editor_->setDocument(state_->document());
    editor_->setPlaceholderText(placeholder);
    editor_->setFrameShape(QFrame::NoFrame);
    // The height does not follow the content; a longer text scrolls inside the editor.
    editor_->setFixedHeight(480);
    editor_->setAcceptRichText(true);
    // Auto-capitalisation stays on (no ImhNoAutoUppercase): sentences start with a capital.
    editor_->setInputMethodHints(Qt::ImhMultiLine);
    // Tab moves on to the next field instead of typing a tab, so the keyboard can leave the
    // editor.
    editor_->setTabChangesFocus(true);

    inner->addWidget(buildToolbar());
    auto* divider = new QWidget(box);
    Theme::setLook(divider, "divider");
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    inner->addWidget(divider);
    inner->addWidget(editor_);
    column->addWidget(box);

    // After a replacement the caret goes to the beginning, so the new text is read from its top.
    connect(state_, &SiteWebLegalRichFieldState::documentReplaced, this, [this] {
        QTextCursor start(state_->document());
        start.movePosition(QTextCursor::Start);
        editor_->setTextCursor(start);
    });

    // The function registered below belongs to the form and can be called after this field is
    // gone. The guarded pointer lets it answer nullopt then, instead of reading a destroyed state.
    QPointer<SiteWebLegalRichFieldState> state(state_);
    // A null starting text is registered as an invalid value, which keeps "not set" apart from an
    // empty text. The function ignores the value it is handed and answers with what the document
    // holds now.
    form.registerField(name, {initialHtml.isNull() ? QVariant() : QVariant(initialHtml),
                              {},
                              [state](const QVariant&) -> std::optional<QVariant> {
                                  if (!state) return std::nullopt;
                                  return state->formValue();
                              },
                              {}});
    // The editor's document changes without the form hearing of it: tell it, so that whoever
    // follows the form (the page's save) sees the typed text or the inserted template.
    connect(state_->document(), &QTextDocument::contentsChanged, this,
            [&form, name, state] {
                // Runs on every change of the document, so the cost of formValue() is paid at each
                // keystroke.
                if (state) form.setRaw(name, state->formValue());
            });
}

// Makes an icon button; the tip is a translation key here, whereas textTool() takes a text already
// translated.
QToolButton* SiteWebLegalRichField::tool(const QString& icon, const QString& tipKey, const QString& objectName) {
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, Theme::tokens().colors.darkText, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(T(tipKey));
    b->setAutoRaise(true);
    b->setFixedSize(34, 34);
    // A click must not take the focus from the editor, where the selection the tool acts on lives.
    b->setFocusPolicy(Qt::NoFocus);
    Theme::setLook(b, "icon");
    return b;
}

QToolButton* SiteWebLegalRichField::textTool(const QString& text, const QString& tip, const QString& objectName) {
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedHeight(34);
    // A minimum and not a fixed width, so that a longer caption can widen the button.
    b->setMinimumWidth(34);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(Theme::font(14, 700));
    Theme::setLook(b, "icon");
    return b;
}

QWidget* SiteWebLegalRichField::buildToolbar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("legalToolbar"));
    auto* flow = new FlowLayout(bar, 2, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    using S = SiteWebLegalRichFieldState;
    // Wraps a formatting step into a click handler. textCursor() returns a copy, so the changed
    // cursor has to be set back; otherwise a format chosen without a selection would be lost
    // before the next typed letter. The focus then returns to the editor so that typing can go on.
    // The step is captured by value because the handler outlives this function.
    const auto withCursor = [this](auto apply) {
        return [this, apply] {
            QTextCursor c = editor_->textCursor();
            apply(c);
            editor_->setTextCursor(c);
            editor_->setFocus();
        };
    };
    // The button is also the context object, so the connection ends with it.
    const auto add = [flow](QToolButton* b, auto onClick) {
        QObject::connect(b, &QToolButton::clicked, b, onClick);
        flow->addWidget(b);
    };
    // Undo and redo go through the editor, which moves the caret itself; setting back an older
    // cursor would undo that.
    add(tool(QStringLiteral("undo"), QStringLiteral("public_website_legal_tool_undo"), QStringLiteral("legalUndo")),
        [this] { editor_->undo(); });
    add(tool(QStringLiteral("redo"), QStringLiteral("public_website_legal_tool_redo"), QStringLiteral("legalRedo")),
        [this] { editor_->redo(); });
    add(tool(QStringLiteral("format_bold"), QStringLiteral("public_website_legal_tool_bold"), QStringLiteral("legalBold")),
        withCursor([](QTextCursor& c) { S::toggleBold(c); }));
    add(tool(QStringLiteral("format_italic"), QStringLiteral("public_website_legal_tool_italic"), QStringLiteral("legalItalic")),
        withCursor([](QTextCursor& c) { S::toggleItalic(c); }));
    add(tool(QStringLiteral("format_underlined"), QStringLiteral("public_website_legal_tool_underline"),
             QStringLiteral("legalUnderline")),
        withCursor([](QTextCursor& c) { S::toggleUnderline(c); }));
    add(tool(QStringLiteral("format_clear"), QStringLiteral("public_website_legal_tool_clear"), QStringLiteral("legalClear")),
        withCursor([](QTextCursor& c) { S::clearFormatting(c); }));
    // The word completes three names: "left" gives the icon "format_align_left", the tip key
    // ending in "_left" and the object name "legalAlign_left". A new entry needs an icon and a
    // translation to match.
    const std::pair<const char*, S::Align> aligns[] = {{"left", S::Align::Left},
                                                       {"center", S::Align::Center},
                                                       {"right", S::Align::Right},
                                                       {"justify", S::Align::Justify}};
    for (const auto& [word, align] : aligns) {
        const QString w = QString::fromLatin1(word);
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const S::Align a = align;
        add(tool(QStringLiteral("format_align_") + w, QStringLiteral("public_website_legal_tool_align_") + w,
                 QStringLiteral("legalAlign_") + w),
            withCursor([a](QTextCursor& c) { S::setAlignment(c, a); }));
    }
    // Level 0 stands for a paragraph: H2 pressed in an H2 block gives 0, in an H1 block it gives
    // 2. With several blocks selected, the one holding the cursor's position decides.
    for (int level = 1; level <= 3; ++level) {
        add(textTool(QStringLiteral("H%1").arg(level),
                     trParams(QStringLiteral("public_website_legal_tool_heading"), {{QStringLiteral("level"), QString::number(level)}}),
                     QStringLiteral("legalHeading%1").arg(level)),
            withCursor([level](QTextCursor& c) {
                // The active level pressed again goes back to a paragraph.
                S::setHeading(c, c.blockFormat().headingLevel() == level ? 0 : level);
            }));
    }
    add(tool(QStringLiteral("format_list_numbered"), QStringLiteral("public_website_legal_tool_numbered"),
             QStringLiteral("legalNumbered")),
        withCursor([](QTextCursor& c) { S::toggleList(c, S::ListKind::Ordered); }));
    add(tool(QStringLiteral("format_list_bulleted"), QStringLiteral("public_website_legal_tool_bulleted"),
             QStringLiteral("legalBulleted")),
        withCursor([](QTextCursor& c) { S::toggleList(c, S::ListKind::Bullet); }));
    add(tool(QStringLiteral("format_quote"), QStringLiteral("public_website_legal_tool_quote"), QStringLiteral("legalQuote")),
        withCursor([](QTextCursor& c) { S::toggleQuote(c); }));
    // Does not use withCursor(), as the address arrives later, when the dialog closes.
    add(tool(QStringLiteral("link"), QStringLiteral("public_website_legal_tool_link"), QStringLiteral("legalLink")),
        [this] { runInBackground(editLink(), logBackgroundFailure(QStringLiteral("legal.link"))); });
    return bar;
}

// Suspends while the dialog is open, during which the field may be destroyed; after the wait,
// members are reached through the guarded pointer.
QCoro::Task<void> SiteWebLegalRichField::editLink() {
    QPointer<SiteWebLegalRichField> self(this);
    // Keeps the caret and selection as they were at the click. A QTextCursor adjusts itself when
    // its document changes, so it stays usable after the wait.
    const QTextCursor at = editor_->textCursor();
    auto ask = SiteWebLegalLinkDialog::ask(SiteWebLegalRichFieldState::linkAt(at), this);
    const std::optional<QString> address = co_await ask;
    // The field is tested first, since the cursor belongs to its document. No address means
    // cancelled and leaves the text alone; an empty one goes on to setLink(), which takes the link
    // off.
    if (!self || !address) co_return;
    QTextCursor c = at;
    SiteWebLegalRichFieldState::setLink(c, *address);
    self->editor_->setTextCursor(c);
}

// Asks first when the state says that a confirmation is needed. Otherwise nothing suspends and the
// template goes in at once.
QCoro::Task<void> SiteWebLegalRichField::insertTemplate() {
    QPointer<SiteWebLegalRichField> self(this);
    if (state_->templateNeedsConfirmation()) {
        auto ask = CheckoutUiTheme::confirmDialog(this, T("public_website_legal_template_replace_title"),
                                                  T("public_website_legal_template_replace_body"),
                                                  T("public_website_legal_template_insert"), T("cancel"));
        const bool confirmed = co_await ask;
        // Needed only after the wait: without a dialog the coroutine has not been suspended, so
        // the field is certain to exist at the call below.
        if (!self || !confirmed) co_return;
    }
    // The new text reaches the form through the contentsChanged connection made in the
    // constructor, so no separate update is needed here.
    state_->insertTemplate();
}
