#include "selling/ui/after_sale_print_sheet.h"

#include "documents/print_sheet_state.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "selling/after_sale_print_ports.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QPushButton* actionRow(const QString& icon, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(Icons::icon(icon, Theme::darkText, 24), QStringLiteral("  ") + text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(54);
    b->setIconSize(QSize(24, 24));
    b->setStyleSheet(Theme::sheet(QStringLiteral(
        "QPushButton { background: transparent; border: none; border-top: 1px solid @border; color: @darkText;"
        " font-size: 16px; font-weight: 500; text-align: left; padding: 0 22px; }"
        "QPushButton:pressed { background: @paleField; }")));
    return b;
}

}  // namespace

AfterSalePrintSheet::AfterSalePrintSheet(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host)
    : BottomSheet(host, 0.7, BottomSheet::Height::FitContent),
      state_(new PrintSheetState(afterSalePrintPorts(std::move(commande), std::move(printing)), {}, this)) {
    setObjectName(QStringLiteral("afterSalePrintSheet"));
    setMaxPanelWidth(520);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 20, 0, 10);
    l->setSpacing(0);

    auto* title = new QLabel(AppTranslations::tr(QStringLiteral("print_invoice_title")), panel());
    title->setObjectName(QStringLiteral("printSheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(Theme::sheet(QStringLiteral("color: @darkText; font-size: 18px; font-weight: 800; padding-bottom: 14px;")));
    l->addWidget(title);

    print_ = actionRow(QStringLiteral("description"), AppTranslations::tr(QStringLiteral("print_invoice")), panel());
    download_ = actionRow(QStringLiteral("file_download"), AppTranslations::tr(QStringLiteral("download_invoice")), panel());
    receipt_ = actionRow(QStringLiteral("print"), AppTranslations::tr(QStringLiteral("mini_receipt")), panel());
    for (QPushButton* b : {print_, download_, receipt_}) l->addWidget(b);

    cancel_ = new QPushButton(AppTranslations::tr(QStringLiteral("cancel")), panel());
    cancel_->setObjectName(QStringLiteral("printSheetCancel"));
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->setMinimumHeight(52);
    cancel_->setStyleSheet(Theme::sheet(QStringLiteral(
        "QPushButton { background: transparent; border: none; border-top: 1px solid @border; color: @errorRed;"
        " font-size: 17px; font-weight: 700; }"
        "QPushButton:pressed { background: @paleField; }")));
    l->addSpacing(6);
    l->addWidget(cancel_);

    // The jobs outlive the sheet: they hold the order themselves and are not cut short by its close.
    const auto run = [](QCoro::Task<void> job, const char* what) {
        runInBackground(std::move(job), logBackgroundFailure(QString::fromLatin1(what)));
    };
    connect(print_, &QPushButton::clicked, this, [this, run] { run(state_->printInvoice(), "printSheet.invoice"); });
    connect(download_, &QPushButton::clicked, this, [this, run] { run(state_->downloadInvoice(), "printSheet.download"); });
    connect(receipt_, &QPushButton::clicked, this, [this, run] { run(state_->miniReceipt(), "printSheet.receipt"); });
    connect(cancel_, &QPushButton::clicked, state_, &PrintSheetState::cancel);
    connect(state_, &PrintSheetState::closeRequested, this, [this] {
        if (isOpen()) close();
    });
    connect(state_, &PrintSheetState::noPrinterMessageRequested, this, [this] {
        // "OK" closes the message, then the sheet behind it.
        QPointer<AfterSalePrintSheet> self(this);
        auto box = std::make_shared<QPointer<MessageBoxDialog>>();
        *box = MessageBox::info(AppTranslations::tr(QStringLiteral("no_printer_message")),
                                AppTranslations::tr(QStringLiteral("no_printer_connected")),
                                [self, box] {
                                    if (*box) (*box)->close();
                                    if (self) self->state().acknowledgeNoPrinter();
                                },
                                this);
    });
}

namespace AfterSalePrintSheetUi {

QCoro::Task<void> show(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host) {
    auto* sheet = new AfterSalePrintSheet(std::move(commande), std::move(printing), host);
    QPointer<AfterSalePrintSheet> guard(sheet);
    sheet->open();
    QCoro::Task<QVariant> closed = sheet->result();
    co_await closed;
}

}  // namespace AfterSalePrintSheetUi
