/*
 * Builds the sheet that shows one movement and the dialog that asks before cancelling it. open()
 * stacks a handle, a header, a rule, the scrolling body from content() and a row of buttons, then
 * hands the frame to DepenseEntrySheet::wrap. The buttons come after that step because their
 * handlers need the sheet. Nothing is changed here: the chosen action leaves through the caller's
 * callback once the sheet has been closed.
 */
#include "expenses/ui/depense_detail_sheet.h"

#include "expenses/depense_page_state.h"
#include "expenses/depense_rows.h"
#include "expenses/ui/depense_entry_sheet.h"
#include "expenses/ui/receipt_thumb.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One fixed width for every label, so the values of all rows start in the same column.
constexpr int kLabelWidth = 120;

// The row is returned without a parent and gets one when the caller adds it to a layout.
QWidget* detailRow(const DepenseRows::DetailRow& row) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("detailRow"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(8);
    auto* label = new QLabel(row.label + QStringLiteral(":"), w);
    label->setFixedWidth(kLabelWidth);
    // Kept at the top, so the label stays level with the first line of a value that wraps.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Theme::setText(label, Theme::tokens().type.body, 600, Theme::Tone::slate);
    auto* value = new QLabel(row.value, w);
    value->setObjectName(QStringLiteral("detailValue"));
    // A QLabel guesses its format by default; plain text shows a value holding markup characters
    // as written.
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    Theme::setText(value, Theme::tokens().type.body, 500, Theme::Tone::ink);
    l->addWidget(label);
    l->addWidget(value, 1);
    return w;
}

// Builds the scrolling body. The state serves only to give the shop's currency; everything else
// comes from the movement itself.
QWidget* content(const DepensePageState& state, const Depense& d, ProduitImageLoader& images) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("depenseDetail"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(20, 12, 20, 12);
    v->setSpacing(12);
    const QColor kind = DepenseRows::kindColor(d.isEntree());
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(Icons::label(d.isEntree() ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), kind, 36, w));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* amount = new QLabel(Money::moneyFormat(docdb::Value(d.montant), state.shop().devise), w);
    amount->setObjectName(QStringLiteral("detailAmount"));
    Theme::setText(amount, Theme::tokens().type.headline, 800, Theme::Tone::ink);
    // Replaces the ink tone given on the line before with the colour of the movement's direction,
    // the same one as the trend icon's.
    Theme::setTextColor(amount, kind);
    auto* ref = new QLabel(QStringLiteral("Référence: ") + d.numeroDepense, w);
    ref->setObjectName(QStringLiteral("detailReference"));
    ref->setTextFormat(Qt::PlainText);
    Theme::setText(ref, Theme::tokens().type.small, 500, Theme::Tone::slate);
    texts->addWidget(amount);
    texts->addWidget(ref);
    top->addLayout(texts, 1);
    v->addLayout(top);

    auto* card = new Card;
    card->setObjectName(QStringLiteral("detailCard"));
    auto* cl = new QVBoxLayout(card);
    // The card's layout has to leave room for its shadow, so the inner padding of 14 and 12 is
    // added to those margins.
    const QMargins sm = Card::shadowMargins();
    cl->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    cl->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Informations détaillées"), card);
    Theme::setText(title, Theme::tokens().type.control, 700, Theme::Tone::ink);
    cl->addWidget(title);
    for (const DepenseRows::DetailRow& row : DepenseRows::detailRows(d)) cl->addWidget(detailRow(row));
    // An absent address and an empty one both mean that there is no receipt, and no thumbnail is
    // built.
    if (d.justificatifUrl && !d.justificatifUrl->isEmpty()) cl->addWidget(new ReceiptThumb(*d.justificatifUrl, images, card), 0, Qt::AlignLeft);
    v->addWidget(card);
    // Takes the spare height, so the card keeps its natural size at the top of a taller sheet.
    v->addStretch(1);
    return w;
}

}  // namespace

namespace DepenseDetailSheet {

// Returns the sheet already open. The callbacks may be empty: the button then only closes the
// sheet.
BottomSheet* open(QWidget* host, const DepensePageState& state, const Depense& d, ProduitImageLoader& images,
                  std::function<void()> onEdit, std::function<void()> onCancel) {
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("depenseDetailSheet"));
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(HeadingKit::sheetHandle());
    // Its close button closes the sheet it stands in.
    QWidget* header = HeadingKit::sheetHeader(QStringLiteral("receipt_long"), QString(), QStringLiteral("Détail de la dépense"), {}, frame);
    v->addWidget(header);
    auto* line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    Theme::setLook(line, "rule");
    v->addWidget(line);

    auto* scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which lets long values wrap while the horizontal bar
    // is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->setWidget(content(state, d, images));
    v->addWidget(scroll, 1);

    auto* actions = new QWidget(frame);
    actions->setObjectName(QStringLiteral("detailActions"));
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(20, 10, 20, 16);
    al->setSpacing(10);
    v->addWidget(actions);

    BottomSheet* sheet = DepenseEntrySheet::wrap(frame, host, true);
    // Both rights are read once, at opening; a right that changes later does not alter the buttons
    // of an open sheet.
    const bool edit = state.mayEdit(d);
    const bool cancel = state.mayCancel(d);
    // Each button closes the sheet before its action.
    const auto button = [sheet, actions, al](const QString& icon, const QString& text, const char* name, const char* look,
                                            std::function<void()> then) {
        auto* b = new QPushButton(text, actions);
        // The icon takes the colour that suits the button's look, and an empty icon name leaves
        // text only.
        if (!icon.isEmpty()) b->setIcon(Icons::icon(icon, QString::fromLatin1(look) == QLatin1String("danger") ? Theme::onBrand : Theme::brand, 18));
        b->setObjectName(QString::fromLatin1(name));
        Theme::setLook(b, look);
        // With the sheet as context, the connection ends when the sheet is destroyed, so the
        // captured pointer is not used after that.
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, then = std::move(then)] {
            sheet->close();
            if (then) then();
        });
        al->addWidget(b, 1);
    };
    // Each callback is moved at most once. With a single right, the one button shown fills the row
    // through its stretch of 1.
    if (edit) button(QStringLiteral("edit"), QStringLiteral("Modifier"), "detailEdit", "outlined", std::move(onEdit));
    if (cancel) button(QStringLiteral("delete"), T("expense_cancel_confirm"), "detailCancel", "danger", std::move(onCancel));
    if (!edit && !cancel) button(QString(), QStringLiteral("Fermer"), "detailClosed", "outlined", {});
    sheet->open();
    return sheet;
}

// Returns the dialog already open; the answer comes later, through onConfirm, and not as a result
// of this call.
MessageBoxDialog* confirmCancel(QWidget* host, std::function<void()> onConfirm) {
    auto* dialog = new MessageBoxDialog(T("expense_cancel_title"), T("expense_cancel_message"), host);
    dialog->setObjectName(QStringLiteral("depenseCancelDialog"));
    // Index 0 puts the warning icon above what the card already holds. If the card's layout were
    // not a vertical box, the dialog would open without the icon.
    if (auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout()))
        layout->insertWidget(0, Icons::label(QStringLiteral("warning"), Theme::orange, 40, dialog->card()), 0, Qt::AlignHCenter);
    dialog->addAction(T("cancel"), Theme::slate, [dialog] { dialog->close(); });
    // The dialog is closed before onConfirm runs, so anything the callback opens does not appear
    // beneath it.
    dialog->addAction(T("expense_cancel_confirm"), QColor(0xFFEF4444), [dialog, onConfirm] {
        dialog->close();
        if (onConfirm) onConfirm();
    });
    dialog->open();
    return dialog;
}

}  // namespace DepenseDetailSheet
