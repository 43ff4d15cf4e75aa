/*
 * Lists refused writes as cards, with retry and discard for a user who manages them and an export
 * button in the footer. RefusedWritesState holds the rows and carries out the actions; the page
 * draws the rows and forwards clicks by row number. The state's rowsChanged signal leads to
 * rebuild(), which replaces the cards, and its failed signal becomes a snack bar on the nearest
 * host. The registered route creates a new source and page at each opening.
 */
#include "ui/refused_writes_page.h"

#include "docdb/database.h"
#include "docdb/remote/remote_client.h"
#include "foundation/app_translations.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/offline_safe.h"
#include "ui/checkout_ui_theme.h"
#include "ui/message_box_dialog.h"
#include "ui/primary_button.h"
#include "ui/route_table.h"
#include "ui/snack_bar_host.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel* rwText(const QString& text, int size, int weight, Theme::Tone tone, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}
}  // namespace

// state_ is built on *source_, which works because the header declares source_ first. Members are
// destroyed in reverse, so the state also goes before the source it was given; keep that order.
RefusedWritesPage::RefusedWritesPage(std::unique_ptr<RefusedWrites> source, WriteGuardService& guard, bool manages,
                                     platform::SaveFileDialog& dialog, Navigator& nav, QWidget* parent)
    : ModuleSheetPage(nav,
                      Sheet{.name = QStringLiteral("refusedWritesPage"),
                            .icon = QStringLiteral("error_outline"),
                            .title = T("refused_writes_title"),
                            .subtitle = T("refused_writes_help"),
                            .closeButton = true},
                      parent),
      source_(std::move(source)), state_(std::make_unique<RefusedWritesState>(*source_, guard, manages)), dialog_(dialog) {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("refusedWritesRows"));
    rows_ = new QVBoxLayout(form);
    rows_->setContentsMargins(16, 8, 16, 8);
    rows_->setSpacing(10);
    addScrolled(form, QStringLiteral("refusedWritesScroll"));
    auto* exporting = PrimaryButton::make(T("refused_writes_export"), [this] {
        QPointer<RefusedWritesPage> self(this);
        // The coroutine lambda captures nothing and takes the page as a parameter: parameters are
        // copied into the coroutine's frame, while captures would die with the temporary lambda
        // and dangle after a suspension.
        runInBackground([](QPointer<RefusedWritesPage> page) -> QCoro::Task<void> {
            if (!page) co_return;
            auto writing = page->state_->exportTo(page->dialog_);
            co_await writing;
        }(self), logBackgroundFailure(QStringLiteral("refused writes export")));
    });
    exporting->setObjectName(QStringLiteral("refusedWritesExport"));
    addFooter(exporting);
    connect(state_.get(), &RefusedWritesState::rowsChanged, this, &RefusedWritesPage::rebuild);
    connect(state_.get(), &RefusedWritesState::failed, this, [this](const QString& text) {
        if (SnackBarHost* host = SnackBarHost::nearest(this)) host->showSnackBar(text);
    });
    // Rows the state held before the connection brought no signal here, so the first fill is a
    // direct call.
    rebuild();
}

RefusedWritesPage::~RefusedWritesPage() = default;

void RefusedWritesPage::rebuild() {
    // takeAt() passes the item to the caller, so it is deleted here; the trailing stretch is an
    // item without a widget. Cards go through deleteLater() because a rebuild may be running
    // inside a click on one of their own buttons.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    QWidget* host = rows_->parentWidget();
    if (state_->rows().empty()) {
        rows_->addWidget(rwText(T("refused_writes_empty"), 14, 500, Theme::Tone::slate, QStringLiteral("refusedWritesEmpty"), host));
    } else if (!state_->manages()) {
        rows_->addWidget(rwText(T("refused_writes_owner_only"), 13, 500, Theme::Tone::slate, QStringLiteral("refusedWritesOwnerOnly"), host));
    }
    for (const RefusedWritesState::Row& row : state_->rows()) {
        QWidget* card = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), host);
        card->setObjectName(QStringLiteral("refusedWrite%1").arg(row.number));
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(14, 12, 14, 12);
        v->setSpacing(4);
        v->addWidget(rwText(row.title, 15, 700, Theme::Tone::ink, QStringLiteral("refusedWriteTitle"), card));
        v->addWidget(rwText(row.reason, 13, 500, Theme::Tone::error, QStringLiteral("refusedWriteReason"), card));
        v->addWidget(rwText(row.when, 12, 500, Theme::Tone::slate, QStringLiteral("refusedWriteWhen"), card));
        if (state_->manages()) {
            auto* actions = new QHBoxLayout;
            actions->setSpacing(8);
            // Copied out because row refers to an element of the state's list, which may have
            // changed by the time a button is clicked.
            const qint64 number = row.number;
            auto* retry = PrimaryButton::make(T("refused_writes_retry"), [this, number] { state_->retry(number); }, false, false, card);
            retry->setObjectName(QStringLiteral("refusedWriteRetry"));
            auto* discard = new QPushButton(T("refused_writes_discard"), card);
            discard->setObjectName(QStringLiteral("refusedWriteDiscard"));
            Theme::setLook(discard, "outlined");
            connect(discard, &QPushButton::clicked, this, [this, number] { askDiscard(number); });
            actions->addWidget(retry);
            actions->addWidget(discard);
            actions->addStretch(1);
            v->addLayout(actions);
        }
        rows_->addWidget(card);
    }
    rows_->addStretch(1);
}

void RefusedWritesPage::askDiscard(qint64 number) {
    // The confirm callback may run after the page has gone, so it holds a QPointer and then does
    // nothing.
    QPointer<RefusedWritesPage> self(this);
    MessageBox::ConfirmOptions options;
    options.onConfirmText = T("refused_writes_discard");
    MessageBox::confirm(
        T("refused_writes_discard_confirm"),
        [self, number] {
            if (self) self->state_->discard(number);
        },
        T("refused_writes_title"), options, this);
}

void registerRefusedWritesRoute(docdb::Database db, WriteGuardService& guard, std::function<bool()> manages,
                                platform::SaveFileDialog& dialog) {
    // guard and dialog are captured by reference and must outlive the registration. manages is
    // asked at each opening, and an empty function counts as no. The cast yields null when the
    // database's client is not a RemoteClient, and the source is then built on that null pointer.
    RouteTable::add(kRefusedWritesRoute, [db, &guard, manages, &dialog](const docdb::Map&, Navigator& nav) -> QWidget* {
        auto source = std::make_unique<RefusedWrites>(std::dynamic_pointer_cast<docdb::remote::RemoteClient>(db.client()));
        return new RefusedWritesPage(std::move(source), guard, manages && manages(), dialog, nav);
    });
}
