/*
 * Shows a record's attachments in a card and rebuilds the card's content from ImmoDocumentsState
 * whenever the state signals a change. The buttons start background coroutines that call the
 * state's functions with a shared pointer to it, so work under way keeps the state alive, while
 * the section is only watched through a QPointer and may close meanwhile. Messages to the user are
 * shown only if the section still exists.
 */
#include "real_estate/ui/immo_documents_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_documents_state.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* idsIconButton(const QString& icon, const QColor& colour, const QString& tip, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(icon, colour, 20));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

struct ImmoDocumentsSection::Impl {
    ImmoUiSources sources;
    Inputs inputs;
    // Shared because each running task holds its own reference, which may outlast the section.
    std::shared_ptr<ImmoDocumentsState> state;
    QVBoxLayout* content = nullptr;
};

ImmoDocumentsSection::ImmoDocumentsSection(ImmoUiSources sources, Inputs inputs, QWidget* parent)
    : QWidget(parent), d_(new Impl{std::move(sources), std::move(inputs), nullptr, nullptr}) {
    setObjectName(QStringLiteral("immoDocumentsSection"));
    // Services and Setup are filled by position, so the values here must keep the order in which
    // those structs declare their members.
    d_->state = std::make_shared<ImmoDocumentsState>(
        ImmoDocumentsState::Services{d_->sources.immo, d_->sources.files, d_->sources.picker, d_->sources.http, d_->sources.share},
        ImmoDocumentsState::Setup{d_->inputs.recordId, d_->inputs.urls, d_->inputs.onChanged, d_->inputs.contratDocuments,
                                  d_->inputs.photo});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Card* card = ImmobilierTheme::card(std::nullopt, this);
    card->setObjectName(QStringLiteral("immoDocumentsCard"));
    outer->addWidget(card);
    d_->content = new QVBoxLayout(card);
    d_->content->setContentsMargins(16, 12, 12, 14);
    d_->content->setSpacing(6);
    connect(d_->state.get(), &ImmoDocumentsState::changed, this, &ImmoDocumentsSection::rebuild);
    // Whatever the state signalled before the connection was made has been missed, so the first
    // build is called directly.
    rebuild();
}

// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
ImmoDocumentsSection::~ImmoDocumentsSection() = default;

ImmoDocumentsState& ImmoDocumentsSection::state() const { return *d_->state; }

void ImmoDocumentsSection::setUrls(QStringList urls) { d_->state->setUrls(std::move(urls)); }

// Starts from an empty layout each time, so repeated calls do not pile up rows. The card itself
// stays: it is the layout's parent widget and becomes the parent of the new widgets.
void ImmoDocumentsSection::rebuild() {
    ImmoDocumentsState& st = *d_->state;
    clearLayout(d_->content);
    QWidget* card = d_->content->parentWidget();

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("immoDocumentsIcon"));
    icon->setPixmap(Icons::icon(st.photo() ? QStringLiteral("image") : QStringLiteral("description"), Theme::brand, 20).pixmap(20, 20));
    head->addWidget(icon);
    QLabel* title = HeadingKit::label(d_->inputs.title, ImmobilierTheme::title(15), card);
    title->setObjectName(QStringLiteral("immoDocumentsTitle"));
    head->addWidget(title, 1);
    // The spinner takes the button's place, so a second upload cannot be started from here while
    // one runs. When adding is not allowed and nothing is uploading, the header ends with the
    // title.
    if (st.uploading()) {
        auto* spin = new Spinner(18, 2, Theme::brand, card);
        spin->setObjectName(QStringLiteral("immoDocumentsUploading"));
        head->addWidget(spin);
    } else if (st.canAdd()) {
        auto* add = new QPushButton(st.photo() ? AppTranslations::tr(QStringLiteral("immo_documents_photo")) : AppTranslations::tr(QStringLiteral("immo_documents_add")), card);
        add->setObjectName(QStringLiteral("immoDocumentsAdd"));
        Theme::setLook(add, "text");
        Theme::setTone(add, Theme::Tone::brand);
        add->setIcon(Icons::icon(QStringLiteral("add"), Theme::brand, 18));
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QPushButton::clicked, this, &ImmoDocumentsSection::pickAndUpload);
        head->addWidget(add);
    }
    d_->content->addLayout(head);

    // The header is already in place, so an empty list still offers the add button above this
    // text.
    if (st.urls().isEmpty()) {
        QLabel* none = HeadingKit::label(AppTranslations::tr(QStringLiteral("immo_documents_none")), ImmobilierTheme::subtitle(13), card);
        none->setObjectName(QStringLiteral("immoDocumentsEmpty"));
        d_->content->addWidget(none);
        return;
    }
    int i = 0;
    for (const QString& url : st.urls()) {
        auto* row = new QWidget(card);
        // The index makes the row names distinct, from immoDocumentRow0 on, while the widgets
        // inside carry the same names in each row.
        row->setObjectName(QStringLiteral("immoDocumentRow%1").arg(i++));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(8);
        auto* kind = new QLabel(ImmoDocumentsState::fileIcon(url), row);
        kind->setObjectName(QStringLiteral("immoDocumentKind"));
        Theme::setText(kind, 16, 400, Theme::Tone::ink);
        h->addWidget(kind);
        auto* name = new ElidedLabel(ImmoDocumentsState::fileName(url), row);
        name->setObjectName(QStringLiteral("immoDocumentName"));
        Theme::setText(name, 13, 500, Theme::Tone::ink);
        h->addWidget(name, 1);
        if (st.canOpen()) {
            QToolButton* open = idsIconButton(QStringLiteral("visibility"), Theme::brand, AppTranslations::tr(QStringLiteral("immo_documents_open")),
                                              QStringLiteral("immoDocumentOpen"), row);
            // canOpen decides whether the button exists, openEnabled whether it reacts at the
            // moment. Both are read while building, so a later change shows only after the next
            // rebuild; the remove button follows the same pattern.
            open->setEnabled(st.openEnabled());
            // The url is captured by value because the loop's reference does not outlive this
            // pass. The call needs this-> since the local button named open hides the method.
            connect(open, &QToolButton::clicked, this, [this, url] { this->open(url); });
            h->addWidget(open);
        }
        if (st.canRemove()) {
            QToolButton* remove = idsIconButton(QStringLiteral("delete"), Theme::errorRed, AppTranslations::tr(QStringLiteral("immo_documents_delete")),
                                                QStringLiteral("immoDocumentRemove"), row);
            remove->setEnabled(st.removeEnabled());
            connect(remove, &QToolButton::clicked, this, [this, url] { confirmRemove(url); });
            h->addWidget(remove);
        }
        d_->content->addWidget(row);
    }
}

void ImmoDocumentsSection::pickAndUpload() {
    // The coroutine lambdas in this class take what they need as parameters, not captures.
    // Parameters are copied into the coroutine's frame, whereas captures live in the temporary
    // lambda, which is gone once the coroutine has suspended and the statement has ended.
    QPointer<ImmoDocumentsSection> self(this);
    // The state goes with the task: an upload that ends after the section has closed still
    // reaches the record's writer.
    runInBackground([](QPointer<ImmoDocumentsSection> section, std::shared_ptr<ImmoDocumentsState> state,
                       ToastCenter* toasts) -> QCoro::Task<void> {
        auto adding = ImmoDocumentsState::pickAndUpload(state);
        const ImmoDocumentsState::Outcome outcome = co_await adding;
        // The upload is finished by now; without the section only the message is dropped.
        if (!section) co_return;
        // An outcome that is neither done nor failed shows nothing.
        if (outcome.kind == ImmoDocumentsState::Outcome::Kind::done) MakeForm::successMessage(*toasts, outcome.message, outcome.title);
        else if (outcome.kind == ImmoDocumentsState::Outcome::Kind::failed) MakeForm::errorMessage(*toasts, outcome.message, outcome.title);
    }(self, d_->state, &d_->sources.toasts));
}

// The url is copied into the task, since the reference comes from the lambda of a button that a
// rebuild may remove while the question is still open.
void ImmoDocumentsSection::confirmRemove(const QString& url) {
    if (!d_->state->removeEnabled()) return;
    QPointer<ImmoDocumentsSection> self(this);
    runInBackground([](QPointer<ImmoDocumentsSection> section, std::shared_ptr<ImmoDocumentsState> state, QString url) -> QCoro::Task<void> {
        auto asking = MessageBox::ask(ImmoDocumentsState::confirmationSuppression, ImmoDocumentsState::titre, section ? section->window() : nullptr);
        const bool yes = co_await asking;
        // Anything but a yes leaves the list as it is. After a yes the removal goes on even if the
        // section has closed, because it needs only the state.
        if (!yes) co_return;
        auto removing = ImmoDocumentsState::remove(state, url);
        co_await removing;
    }(self, d_->state, url));
}

// Only a failure is reported, and only while the section exists; the other outcomes pass without a
// message.
void ImmoDocumentsSection::open(const QString& url) {
    QPointer<ImmoDocumentsSection> self(this);
    runInBackground([](QPointer<ImmoDocumentsSection> section, std::shared_ptr<ImmoDocumentsState> state, QString url,
                       ToastCenter* toasts) -> QCoro::Task<void> {
        auto opening = ImmoDocumentsState::open(state, url);
        const ImmoDocumentsState::Outcome outcome = co_await opening;
        if (section && outcome.kind == ImmoDocumentsState::Outcome::Kind::failed)
            MakeForm::errorMessage(*toasts, outcome.message, outcome.title);
    }(self, d_->state, url, &d_->sources.toasts));
}
