/*
 * Shows one page of a stacked layout at a time, chosen from the list model's status. Both
 * constructors end in build, which connects the model's signals to follow; follow maps the status
 * to a page, fetches that page's widget and emits shownChanged if the kind of page differs from
 * before. The buttons on the panels act on the model, and its signals then bring control back to
 * follow.
 */
#include "ui/model_status_view.h"

#include "docdb/types.h"
#include "foundation/app_translations.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "ui/firestore_index_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString orShared(const QString& text, const char* key) {
    return text.isEmpty() ? AppTranslations::tr(QString::fromLatin1(key)) : text;
}

// Rebuilds an exception from the code and message the model holds, since the index check and
// dialog take exceptions.
std::exception_ptr errorOf(const QueryListModel& model) {
    return std::make_exception_ptr(docdb::Error(model.errorCode(), model.errorMessage()));
}

}  // namespace

ModelStatusView::ModelStatusView(QueryListModel* model, QWidget* content, ListStateTexts texts, QWidget* empty, QWidget* parent)
    : QWidget(parent), model_(model), texts_(std::move(texts)), content_(content) {
    build(empty);
}

ModelStatusView::ModelStatusView(QueryListModel* model, QWidget* content, MakePanel makeEmpty, ListStateTexts texts, QWidget* parent)
    : QWidget(parent), model_(model), texts_(std::move(texts)), makeEmpty_(std::move(makeEmpty)), content_(content) {
    build(nullptr);
}

void ModelStatusView::build(QWidget* empty) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Adding a widget to the layout also makes this view its parent, so the content is deleted
    // with it.
    stack_->addWidget(content_);

    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("listLoading"));
    auto* ll = new QVBoxLayout(loading_);
    ll->addStretch(1);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    ll->addStretch(1);
    stack_->addWidget(loading_);
    if (empty) {
        empty_ = empty;
        stack_->addWidget(empty_);
    }

    connect(model_, &QueryListModel::statusChanged, this, &ModelStatusView::follow);
    connect(model_, &QueryListModel::snapshotApplied, this, &ModelStatusView::follow);
    // Row changes matter besides the status: while loading, the first inserted row switches the
    // spinner to the content.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ModelStatusView::follow);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ModelStatusView::follow);
    connect(model_, &QAbstractItemModel::modelReset, this, &ModelStatusView::follow);
    // Sets the first page at once. No listener can be connected yet, so a screen reads shown() for
    // the starting state.
    follow();
}

QWidget* ModelStatusView::emptyPanel() {
    if (empty_) return empty_;
    // The screen's maker runs at most once; if there is none or it returns null, a panel is made
    // from the texts. The result is kept for later calls.
    empty_ = makeEmpty_ ? makeEmpty_() : nullptr;
    if (!empty_) empty_ = ModulePageUi::emptyState(texts_.emptyIcon, orShared(texts_.emptyTitle, "no_data"), nullptr, texts_.emptySubtitle);
    stack_->addWidget(empty_);
    return empty_;
}

QWidget* ModelStatusView::errorPanel() {
    if (error_) return error_;
    auto* actions = new QWidget;
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 0, 0, 0);
    retry_ = PrimaryButton::make(AppTranslations::tr(QStringLiteral("refresh")), [this] { model_->retry(); }, false);
    retry_->setObjectName(QStringLiteral("listRetry"));
    index_ = new QPushButton(AppTranslations::tr(QStringLiteral("details")));
    index_->setObjectName(QStringLiteral("listIndexDetails"));
    Theme::setLook(index_, "text");
    index_->setCursor(Qt::PointingHandCursor);
    connect(index_, &QPushButton::clicked, this, [this] {
        // The error is read at the click, so the dialog gets the model's latest one, not that of
        // the panel's first showing.
        runInBackground(showIndexErrorsDialog(this, {errorOf(*model_)}), logBackgroundFailure(QStringLiteral("index dialog")));
    });
    al->addWidget(retry_);
    al->addWidget(index_);
    error_ = ModulePageUi::emptyState(QStringLiteral("error"), orShared(texts_.errorTitle, "error"), actions,
                                      orShared(texts_.errorSubtitle, "error_unknown"));
    error_->setObjectName(QStringLiteral("listError"));
    stack_->addWidget(error_);
    return error_;
}

void ModelStatusView::follow() {
    const Shown before = shown_;
    switch (model_->status()) {
    case QueryListModel::Status::ready: shown_ = Shown::content; break;
    // A reload with rows already present keeps them on screen instead of flashing the spinner.
    case QueryListModel::Status::loading: shown_ = model_->rowCount() > 0 ? Shown::content : Shown::loading; break;
    case QueryListModel::Status::empty: shown_ = Shown::empty; break;
    case QueryListModel::Status::failed: shown_ = Shown::error; break;
    }
    // Only the chosen branch runs, so a panel is not built before it is needed. This must come
    // before the next line, as errorPanel is what creates index_.
    QWidget* page = shown_ == Shown::content ? content_ : shown_ == Shown::loading ? loading_ : shown_ == Shown::empty ? emptyPanel() : errorPanel();
    if (shown_ == Shown::error) index_->setVisible(FirestoreIndexDebug::isIndexError(errorOf(*model_)));
    // The model stopped asking by itself before anything showed: the person decides to read on.
    const bool more = shown_ == Shown::loading && model_->canFetchMore(QModelIndex());
    // The button is made once and afterwards only shown or hidden.
    if (more && !more_) {
        more_ = PrimaryButton::make(AppTranslations::tr(QStringLiteral("load_more")), [this] { model_->fetchMore(QModelIndex()); }, false);
        more_->setObjectName(QStringLiteral("listLoadMore"));
        // Under the spinner, before the closing stretch.
        auto* ll = static_cast<QVBoxLayout*>(loading_->layout());
        // The layout holds stretch, spinner and stretch, so a count of 3 inserts at index 2.
        ll->insertWidget(ll->count() - 1, more_, 0, Qt::AlignCenter);
    }
    if (more_) more_->setVisible(more);
    if (stack_->currentWidget() != page) stack_->setCurrentWidget(page);
    // Several signals can arrive for one change; comparing with the earlier value keeps repeats
    // from reaching listeners.
    if (shown_ != before) emit shownChanged(shown_);
}
