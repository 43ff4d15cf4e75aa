/*
 * Shows the user's AI jobs as cards in a sheet that can be dragged taller, shorter or away. The
 * awaited entry point builds a state, hands it to the opened sheet and starts it, then waits for
 * the sheet to close. From there the state drives the view: its change signal refreshes the header
 * and rebuilds the whole card list, and presses on cards or header go back to it as background
 * tasks. The state's signals have to be connected before it starts, or its first results could go
 * unseen.
 */
#include "catalogue/editor/ui/produit_ai_jobs_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace {

// Shares of the overlay's height. On an 800 px overlay the panel starts near 576 px and can be
// dragged between about 360 and 736 px.
constexpr double kInitialShare = 0.72;
constexpr double kMinShare = 0.45;
constexpr double kMaxShare = 0.92;
// The two status colours the palette lacks: work in progress, failed work.
const QColor kProgressBlue(21, 101, 192);
const QColor kFailedRed(198, 40, 40);

QLabel* label(const QString& text, const char* look, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    Theme::setLook(l, look);
    return l;
}

QLabel* label(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

QToolButton* iconButton(const QString& icon, const QColor& color, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(Icons::icon(icon, color, 22));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(36, 36);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "ghostCircle");
    return b;
}

struct ChipLook {
    QColor text, background;
};

// Has no default label, so a compiler can warn when a status is added and not given a look.
// Pending, and a value outside the enum, leave the switch and get the orange pair.
ChipLook statusLook(ProduitAiJobStatus s) {
    switch (s) {
    case ProduitAiJobStatus::processing: return {kProgressBlue, Theme::alpha(kProgressBlue, 0.12)};
    case ProduitAiJobStatus::completed: return {Theme::brandDark, Theme::alpha(Theme::successGreen, 0.16)};
    case ProduitAiJobStatus::failed: return {kFailedRed, Theme::alpha(Theme::errorRed, 0.12)};
    case ProduitAiJobStatus::pending: break;
    }
    return {Theme::deepOrange, Theme::alpha(Theme::orange, 0.14)};
}

QWidget* statusChip(ProduitAiJobStatus s, QWidget* parent) {
    const ChipLook look = statusLook(s);
    auto* chip = new QLabel(T(ProduitAiTiles::statusKey(s)), parent);
    chip->setObjectName(QStringLiteral("aiStatusChip"));
    Theme::setLook(chip, "pill");
    // A status pairs a text colour with another colour's tint, some of them outside the tokens.
    chip->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(Theme::css(look.text), Theme::css(look.background)));
    return chip;
}

QWidget* infoChip(const QString& key, QWidget* parent) {
    auto* chip = new QLabel(T(key), parent);
    chip->setObjectName(QStringLiteral("aiInfoChip"));
    Theme::setLook(chip, "miniTag");
    return chip;
}

// A title of at most two lines, the second cut with an ellipsis at the width it is given.
class TwoLineTitle : public QLabel {
public:
    // The Ignored width policy keeps a long title from widening the card: the layout decides the
    // width and the text is cut to it. The tooltip still gives the whole title.
    TwoLineTitle(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(full_);
    }

protected:
    // Lays out the first line alone to learn where it breaks, then elides all the rest into a
    // second line. If the first line takes 18 of 40 characters, those 18 are kept, a line break
    // follows and characters 18 to 39 are cut to the same width. A title that fits on one line is
    // shown unchanged.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        const int w = qMax(40, width());
        QTextLayout layout(full_, font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(w);
        layout.endLayout();
        const int end = first.isValid() ? first.textLength() : int(full_.size());
        const QString shown = end >= full_.size() ? full_
                                                  : full_.left(end).trimmed() + QLatin1Char('\n') +
                                                        fontMetrics().elidedText(full_.mid(end).trimmed(), Qt::ElideRight, w);
        // Setting the text asks for a new layout, which can resize the label again; the comparison
        // ends that loop.
        if (text() != shown) setText(shown);
    }

private:
    QString full_;
};

// The sheet the user drags between its lowest and highest share of the window; dragged on
// below the lowest, it is dismissed.
class JobsSheet : public BottomSheet {
public:
    explicit JobsSheet(QWidget* host) : BottomSheet(host, kInitialShare, BottomSheet::Height::Exact) {
        setPanelColor(Qt::transparent);  // the inner card draws the 16 px corners
    }
    double share() const { return share_; }

protected:
    // The base class gives the horizontal place and width; height and top come from the share. The
    // offset pushes the panel below the bottom edge without shrinking it, which is how a drag past
    // the lowest share looks.
    void layoutContent() override {
        const QRect base = panelGeometry();
        const int h = int(height() * share_);
        panel()->setGeometry(base.x(), height() - h + offset_, base.width(), h);
    }
    // Follows a drag through press, move and release on the panel. startY_ is -1 when no drag
    // runs, so moves and releases after a press lower down change nothing. The panel's events end
    // in ModalOverlay's filter and bypass BottomSheet's, while those of other watched objects take
    // BottomSheet's.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != panel()) return BottomSheet::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Only the top 48 px, around the grip and the title, start a drag.
            if (e->position().y() < 48) {
                startY_ = int(e->globalPosition().y());
                startShare_ = share_;
            }
            break;
        }
        case QEvent::MouseMove:
            if (startY_ >= 0 && height() > 0) {
                // Uses global positions because the panel moves under the pointer during the drag.
                // At a height of 1000 px, pulling down 400 px from 0.72 asks for 0.32: the share
                // stops at 0.45 and the missing 0.13 becomes an offset of about 130 px.
                const double wanted = startShare_ - double(int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - startY_) / height();
                share_ = qBound(kMinShare, wanted, kMaxShare);
                offset_ = qMax(0, int((kMinShare - wanted) * height()));
                layoutContent();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (startY_ >= 0) {
                // The limit is a quarter of the panel's height, at most 120 px. In the example
                // above the panel is 450 px high, the limit is 112, and 130 px closes the sheet; a
                // shorter pull snaps back to the lowest share.
                const bool dismiss = offset_ > qMin(120, panel()->height() / 4);
                startY_ = -1;
                offset_ = 0;
                if (dismiss) close();
                else layoutContent();
            }
            break;
        case QEvent::LayoutRequest: layoutContent(); break;
        default: break;
        }
        return ModalOverlay::eventFilter(watched, event);
    }

private:
    double share_ = kInitialShare;
    double startShare_ = kInitialShare;
    int startY_ = -1;
    int offset_ = 0;
};

// Brings the list in line with the state: old cards are dropped first, then exactly one of the
// spinner, the message or the new cards appears. Loading wins over an error, and an error wins
// over jobs already known.
void rebuild(ProduitAiJobsSheetState* state, QWidget* list, QWidget* spinner, QLabel* message) {
    auto* l = static_cast<QVBoxLayout*>(list->layout());
    // Later, not now: the press that led here may come from a button of an old card.
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, since the widget lives on until the event loop deletes it and would
            // show among the new cards.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    spinner->setVisible(state->loading());
    message->setVisible(false);
    if (state->loading()) return;
    if (!state->error().isEmpty() || state->jobs().empty()) {
        message->setText(state->error().isEmpty() ? T("product_ai_jobs_empty") : state->error());
        message->setVisible(true);
        return;
    }
    // At most thirty jobs: cards are cheap at that count.
    for (const ProduitAiJob& job : state->jobs()) l->addWidget(ProduitAiJobsSheet::jobTile(job, *state, list));
    l->addStretch(1);
}
}  // namespace

namespace ProduitAiJobsSheet {

// Builds a card from a snapshot of the job; nothing in it updates later, and a change of state
// replaces the card. Delete is offered for each job, retry and apply only when actionsFor() allows
// them, and all of them are disabled while the state reports the job busy.
QWidget* jobTile(const ProduitAiJob& job, ProduitAiJobsSheetState& state, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("aiJobTile"));
    card->setProperty("jobId", job.id);
    Theme::setLook(card, "card");
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 10, 8);
    l->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new TwoLineTitle(job.displayTitle(), card);
    title->setObjectName(QStringLiteral("aiJobTitle"));
    Theme::setLook(title, "value");
    title->setText(job.displayTitle());
    titles->addWidget(title);
    titles->addWidget(label(ProduitAiTiles::createdText(job), "note", card));
    top->addLayout(titles, 1);
    top->addWidget(statusChip(job.status, card), 0, Qt::AlignTop);
    l->addLayout(top);
    const QStringList options = ProduitAiTiles::optionKeys(job);
    if (!options.isEmpty()) {
        auto* chips = new QWidget(card);
        auto* flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& key : options) flow->addWidget(infoChip(key, chips));
        l->addWidget(chips);
    }
    // The job's error and the picture's are independent, so a card can show both, the first in the
    // error tone and the second in orange.
    if (!job.error.trimmed().isEmpty())
        l->addWidget(label(job.error, Theme::tokens().type.small, 400, Theme::Tone::error, card));
    if (!job.imageGenerationError.trimmed().isEmpty())
        l->addWidget(label(job.imageGenerationError, Theme::tokens().type.small, 400, Theme::Tone::orange, card));

    const ProduitAiTiles::Actions actions = ProduitAiTiles::actionsFor(job);
    const bool busy = state.isBusy(job.id);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    QPointer<ProduitAiJobsSheetState> st(&state);
    // Turns a member of the state into a click handler. The handler owns a copy of the job, since
    // a rebuild may replace the list it came from, and a guarded pointer to the state, so a click
    // after the state is gone does nothing.
    const auto act = [st, job](QCoro::Task<void> (ProduitAiJobsSheetState::*action)(ProduitAiJob)) {
        return [st, job, action] {
            if (st) runInBackground((st.data()->*action)(job), logBackgroundFailure(QStringLiteral("AI job action")));
        };
    };
    if (actions.retry) {
        auto* b = iconButton(QStringLiteral("refresh"), Theme::slateDark, T("product_ai_retry_job"), card);
        b->setObjectName(QStringLiteral("aiJobRetry"));
        b->setEnabled(!busy);
        QObject::connect(b, &QToolButton::clicked, card, act(&ProduitAiJobsSheetState::retryJob));
        row->addWidget(b);
    }
    auto* del = iconButton(QStringLiteral("delete"), Theme::errorRed, T("product_ai_delete_job"), card);
    del->setObjectName(QStringLiteral("aiJobDelete"));
    del->setEnabled(!busy);
    QObject::connect(del, &QToolButton::clicked, card, act(&ProduitAiJobsSheetState::deleteJob));
    row->addWidget(del);
    if (actions.apply) {
        auto* b = iconButton(QStringLiteral("download_done"), Theme::brand, T("product_ai_apply_job"), card);
        b->setObjectName(QStringLiteral("aiJobApply"));
        b->setEnabled(!busy);
        QObject::connect(b, &QToolButton::clicked, card, act(&ProduitAiJobsSheetState::applyJob));
        row->addWidget(b);
    }
    if (busy) row->addWidget(new Spinner(16, 2, Theme::brand, card));
    l->addLayout(row);
    return card;
}

BottomSheet* open(ProduitAiJobsSheetState* state, ToastCenter& toasts, QWidget* host) {
    auto* sheet = new JobsSheet(host);
    sheet->setObjectName(QStringLiteral("aiJobsSheet"));
    // The sheet becomes the state's owner, so the raw pointers to it in the handlers below stay
    // valid as long as the sheet does. The caller must not delete the state or give it another
    // parent.
    state->setParent(sheet);
    auto* panel = new QFrame(sheet->panel());
    panel->setObjectName(QStringLiteral("aiJobsPanel"));
    Theme::setLook(panel, "sheetTop");
    sheet->panelLayout()->addWidget(panel);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(16, 10, 16, 12);
    l->setSpacing(10);
    auto* grip = new QWidget(panel);
    grip->setFixedSize(40, 4);
    Theme::setLook(grip, "handle");
    l->addWidget(grip, 0, Qt::AlignHCenter);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(Icons::label(QStringLiteral("auto_awesome"), Theme::brand, 24, panel));
    head->addWidget(label(T("product_ai_jobs_title"), "title", panel), 1);
    auto* clearing = new Spinner(18, 2, Theme::errorRed, panel);
    head->addWidget(clearing);
    auto* clear = iconButton(QStringLiteral("delete_outline"), Theme::errorRed, T("product_ai_clear_all_jobs"), panel);
    clear->setObjectName(QStringLiteral("aiJobsClearAll"));
    head->addWidget(clear);
    auto* close = iconButton(QStringLiteral("close"), Theme::slate, T("close"), panel);
    close->setObjectName(QStringLiteral("aiJobsClose"));
    head->addWidget(close);
    l->addLayout(head);

    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    showPageThrough(scroll);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("aiJobsBody"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new Spinner(28, 3, Theme::brand, body);
    bl->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* message = label(QString(), Theme::tokens().type.body, 400, Theme::Tone::slate, body);
    message->setObjectName(QStringLiteral("aiJobsMessage"));
    message->setAlignment(Qt::AlignCenter);
    bl->addWidget(message);
    auto* list = new QWidget(body);
    list->setObjectName(QStringLiteral("aiJobsList"));
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(10);
    bl->addWidget(list, 1);
    scroll->setWidget(body);
    l->addWidget(scroll, 1);

    const auto refresh = [state, list, spinner, message, clearing, clear] {
        clearing->setVisible(state->clearing());
        clear->setEnabled(!state->clearing());
        rebuild(state, list, spinner, message);
    };
    // The list is the connection's context: when it is destroyed, the handler goes too and cannot
    // touch its widgets.
    QObject::connect(state, &ProduitAiJobsSheetState::changed, list, refresh);
    QObject::connect(state, &ProduitAiJobsSheetState::toast, sheet, [&toasts](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts, m, title) : MakeForm::errorMessage(toasts, m, title);
    });
    QObject::connect(state, &ProduitAiJobsSheetState::closeRequested, sheet, [sheet] { sheet->close(); });
    QObject::connect(clear, &QToolButton::clicked, sheet, [state] {
        runInBackground(state->clearAll(), logBackgroundFailure(QStringLiteral("AI jobs clear-all")));
    });
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->close(); });
    refresh();
    sheet->open();
    return sheet;
}

QCoro::Task<void> showProductAiJobsSheet(CatalogueSources sources, QString boutiqueId, ToastCenter& toasts, QWidget* host,
                                         std::optional<QString> entrepriseId,
                                         ProduitAiJobsSheetState::Apply apply) {
    QPointer<QWidget> from(host);
    // The answer sits in shared memory because both the dialog's callback and this coroutine use
    // it. It starts as false, so closing the dialog in any way but the confirm button means no.
    // The capture is read only before the first suspension; after it the code uses locals alone.
    auto confirm = [from](QString title, QString message, QString confirmLabel) -> QCoro::Task<bool> {
        auto yes = std::make_shared<bool>(false);
        MessageBox::ConfirmOptions options;
        options.onCancelText = T("cancel");
        options.onConfirmText = confirmLabel;
        MessageBoxDialog* dialog = MessageBox::confirm(
            message, [yes] { *yes = true, ModalOverlay::closeTop(); }, title, options, from.data());
        co_await dialog->result();
        co_return *yes;
    };
    auto* state = new ProduitAiJobsSheetState(std::move(sources), std::move(boutiqueId), std::move(entrepriseId), std::move(apply), confirm);
    BottomSheet* sheet = open(state, toasts, host);
    state->start();
    co_await sheet->result();
}

}  // namespace ProduitAiJobsSheet
