/*
 * Turns the errors into entries, lays them out in a scrolling modal dialog and suspends the
 * coroutine until that dialog has finished. The dialog deletes itself on closing, so nothing may
 * touch it after the wait. The button handlers hold their own copy of the link and guarded
 * pointers instead of references into the coroutine.
 */
#include "ui/firestore_index_dialog.h"

#include "ui/icons.h"
#include "ui/snack_bar_host.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QLabel* selectable(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setPointSize(12);
    l->setFont(f);
    return l;
}
}  // namespace

QCoro::Task<void> showIndexErrorsDialog(QWidget* context, std::vector<std::exception_ptr> errors, QString title) {
    QPointer<QWidget> ctx(context);
    if (!ctx || errors.empty()) co_return;
    const auto entries = FirestoreIndexDebug::dialogEntries(errors);
    if (entries.empty()) co_return;

    auto* dialog = new QDialog(ctx);
    // Closing frees the dialog with all the widgets in it, which is why no delete follows the wait
    // at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto* outer = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea(dialog);
    // Lets the content follow the area's width, so long messages wrap again instead of running off
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setMaximumWidth(520);
    auto* content = new QWidget(scroll);
    auto* col = new QVBoxLayout(content);
    auto* intro = new QLabel(QStringLiteral("Une ou plusieurs requêtes nécessitent un index composite. Ouvrez le lien "
                                            "ci-dessous pour le créer dans la console Firebase."),
                             content);
    intro->setWordWrap(true);
    col->addWidget(intro);
    bool first = true;
    for (const auto& entry : entries) {
        // The divider goes before each entry but the first: three entries get two, and none is
        // left over at the end.
        if (!first) {
            auto* divider = new QFrame(content);
            divider->setFrameShape(QFrame::HLine);
            col->addWidget(divider);
        }
        first = false;
        auto* message = selectable(entry.message, content);
        // Replaces the font that selectable() set, size included, so the 12 points have to be set
        // again.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSize(12);
        message->setFont(mono);
        col->addWidget(message);
        // Without a link there is nothing to open or copy, so the entry ends with its message.
        if (!entry.link) continue;
        const QString link = *entry.link;
        auto* linkLabel = selectable(link, content);
        Theme::setTone(linkLabel, Theme::Tone::brand);
        col->addWidget(linkLabel);
        auto* row = new QHBoxLayout;
        auto* open = new QPushButton(Icons::icon(QStringLiteral("open_in_new"), Qt::black, 18), QStringLiteral("Créer l'index"), content);
        auto* copy = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Qt::black, 18), QStringLiteral("Copier le lien"), content);
        QObject::connect(open, &QPushButton::clicked, open, [link] {
            // StrictMode rejects a malformed address instead of repairing it. Only https goes to
            // the desktop, since openUrl would start whatever program handles another scheme; with
            // anything else the click does nothing.
            const QUrl url(link, QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
        });
        QPointer<QDialog> dlg(dialog);
        QObject::connect(copy, &QPushButton::clicked, copy, [link, dlg, ctx] {
            QGuiApplication::clipboard()->setText(link);
            if (!dlg) return;
            // The notice appears on the host nearest to the context, not in the dialog. When no
            // host is found the link is still on the clipboard.
            if (auto* host = SnackBarHost::nearest(ctx)) host->showSnackBar(QStringLiteral("Lien copié"), 4000);
        });
        row->addWidget(open);
        row->addWidget(copy);
        row->addStretch();
        col->addLayout(row);
    }
    col->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* close = buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    outer->addWidget(buttons);
    // open() returns at once, unlike exec(), and leaves the event loop running. The wait starts
    // before control returns to that loop, so a click on the close button cannot come too early
    // for it.
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
}
