/*
 * Stacks four panels in one place and raises one at a time: a spinner, an error text with a retry
 * button, and the caller's empty panel and content. The page calls showLoading, then showError or
 * showLoaded; each records its state in shown_ beside the panel it raises, keeping the two in
 * step. A retry click only runs the caller's callback, which has to call showLoading itself to
 * bring the spinner back.
 */
#include "ui/loaded_list_status_view.h"

#include "foundation/app_translations.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

LoadedListStatusView::LoadedListStatusView(QWidget* content, QWidget* empty, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), empty_(empty), content_(content) {
    stack_ = new QStackedLayout(this);
    loading_ = new QWidget;
    auto* ll = new QVBoxLayout(loading_);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    error_ = new QWidget;
    error_->setObjectName(QStringLiteral("loadedListError"));
    auto* el = new QVBoxLayout(error_);
    el->addStretch();
    errorText_ = new QLabel;
    errorText_->setObjectName(QStringLiteral("loadedListErrorText"));
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    // Angle brackets in an error message show as written instead of being read as markup.
    errorText_->setTextFormat(Qt::PlainText);
    Theme::setLook(errorText_, "error");
    el->addWidget(errorText_);
    retry_ = new QPushButton(AppTranslations::tr(QStringLiteral("retry")));
    retry_->setObjectName(QStringLiteral("loadedListRetry"));
    connect(retry_, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry) retry();
    });
    el->addWidget(retry_, 0, Qt::AlignCenter);
    el->addStretch();
    // The first widget added becomes the current one, which matches shown_ starting at loading.
    stack_->addWidget(loading_);
    stack_->addWidget(error_);
    stack_->addWidget(empty_);
    stack_->addWidget(content_);
}

void LoadedListStatusView::showLoading() {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loading_);
}

void LoadedListStatusView::showError(const QString& text) {
    shown_ = Shown::error;
    errorText_->setText(text);
    stack_->setCurrentWidget(error_);
}

void LoadedListStatusView::showLoaded(bool empty) {
    shown_ = empty ? Shown::empty : Shown::content;
    stack_->setCurrentWidget(empty ? empty_ : content_);
}
