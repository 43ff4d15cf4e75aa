/*
 * Builds two bottom sheets, one that asks how barcode labels are to be printed and one that
 * previews a stock list as a PDF, and returns each already open. Small builders at the top make
 * the headings, rows, chips and buttons. On the label sheet every input writes its change into one
 * shared state object; the print button checks that state, closes the sheet and hands the finished
 * request to the caller. The preview collects nothing: it prints the bytes it was given in the
 * background and stays open.
 */
#include "printing/ui/article_print_sheets.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "pdf/ui/pdf_preview_view.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
using Style = HeadingKit::TextStyle;

QLabel* text(const QString& t, const Style& s, QWidget* parent = nullptr) { return HeadingKit::label(t, s, parent); }

// The widget is returned without a parent, so the caller has to put it in a layout, which then
// owns it. The sheet is needed just for the close button.
QWidget* header(BottomSheet* sheet, const QString& icon, const QString& title, const QString& subtitle, bool elide) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(20, 16, 10, 10);
    h->setSpacing(12);
    auto* glyph = Icons::label(icon, Theme::brand, 24);
    glyph->setFixedSize(44, 44);
    glyph->setAlignment(Qt::AlignCenter);
    Theme::setLook(glyph, "brandSquare");
    h->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* t = text(title, CheckoutUiTheme::title(18));
    t->setWordWrap(true);
    texts->addWidget(t);
    QLabel* sub = text(subtitle, CheckoutUiTheme::subtitle(13));
    sub->setObjectName(QStringLiteral("sheetSubtitle"));
    sub->setWordWrap(true);
    if (elide) {
        // At most two lines, cut with an ellipsis.
        const QFontMetrics fm(sub->font());
        // With a line spacing of 17 the cap is 36 pixels, two lines and 2 to spare. The text is
        // cut separately below, at 640 pixels: two lines of an assumed 320, as the label has no
        // laid-out width yet.
        sub->setMaximumHeight(fm.lineSpacing() * 2 + 2);
        sub->setText(fm.elidedText(subtitle, Qt::ElideRight, 2 * 320));
    }
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->close(); });
    h->addWidget(close, 0, Qt::AlignTop);
    return w;
}

// The given name goes to the row, while the switch inside is called "optionSwitch" in every row,
// so a switch is found through its row. onChanged is called without a test and must not be empty.
QWidget* optionTile(const QString& name, const QString& title, const std::optional<QString>& subtitle, bool value,
                    std::function<void(bool)> onChanged) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(title, {Theme::font(14, 600), Theme::darkText, 0}));
    if (subtitle) {
        QLabel* s = text(*subtitle, CheckoutUiTheme::subtitle(12));
        s->setWordWrap(true);
        texts->addWidget(s);
    }
    h->addLayout(texts, 1);
    auto* sw = new SwitchButton(QString(), w);
    sw->setObjectName(QStringLiteral("optionSwitch"));
    // Set before the signal is connected, so the callback hears of later changes and not of this
    // starting value.
    sw->setChecked(value);
    QObject::connect(sw, &SwitchButton::toggled, w, [cb = std::move(onChanged)](bool on) { cb(on); });
    h->addWidget(sw);
    return w;
}

// Returns the bare line edit so callers can connect to it; the decoration with its icon and label
// is what goes into the layout, and becomes reachable as the edit's parent.
QLineEdit* field(QVBoxLayout* l, const QString& name, const QString& label, const QString& icon, const QString& initial,
                 Qt::InputMethodHints hints) {
    auto* edit = new QLineEdit(initial);
    edit->setObjectName(name);
    edit->setInputMethodHints(hints);
    l->addWidget(HeadingKit::fieldDecoration(edit, icon, label));
    return edit;
}

QWidget* summaryChip(const ArticlePrintSummaryItem& item) {
    const QColor c = item.chipColour();
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("summaryChip"));
    // Lets a plain widget paint the background and border its style sheet gives it.
    w->setAttribute(Qt::WA_StyledBackground, true);
    // Outlined in the item's own colour: a sheet per chip.
    w->setStyleSheet(Theme::sheet(QStringLiteral("#summaryChip{background:@surface;border:@sp.hair solid %1;border-radius:@r.large;}")).arg(Theme::css(Theme::alpha(c, 0.2))));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(10, 8, 14, 8);
    h->setSpacing(8);
    auto* glyph = Icons::label(item.icon, c, 20);
    Theme::setTextColor(glyph, c);
    h->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(text(item.label, CheckoutUiTheme::subtitle(11)));
    texts->addWidget(text(item.value, CheckoutUiTheme::title(15)));
    h->addLayout(texts);
    return w;
}

QPushButton* button(const QString& name, const QString& label, const QString& icon, bool filled) {
    // The icon is coloured when it is made and does not follow the look set below, so both must be
    // chosen from the same flag: light on the filled button, slate on the other.
    auto* b = new QPushButton(Icons::icon(icon, filled ? Theme::onBrand : Theme::slateDark, 18), label);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(46);
    Theme::setLook(b, filled ? "solid rounder" : "still rounder light");
    Theme::setTone(b, filled ? Theme::Tone::brand : Theme::Tone::slateDark);
    return b;
}
}  // namespace

namespace ArticlePrintSheets {

// Returns at once; the answer comes later through print, after the print button finds a valid
// quantity. Cancelling or closing the sheet calls nothing.
BottomSheet* showBarcodeLabelPrintSheet(QWidget* context, std::optional<QString> barcode,
                                        std::function<void(const BarcodeLabelRequest&)> print, const QString& productName) {
    auto* sheet = new BottomSheet(context, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("barcodeLabelSheet"));
    sheet->setMaxPanelWidth(560);
    // The state lives as long as the sheet.
    auto state = std::make_shared<BarcodeLabelSheetState>(barcode);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(header(sheet, QStringLiteral("qr_code"), T("print_barcode_labels"), productName, true));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 4, 20, 8);
    bl->setSpacing(10);
    QLineEdit* quantity = field(bl, QStringLiteral("labelQuantity"), T("quantity_labels"), QStringLiteral("tune"), QStringLiteral("1"),
                                Qt::ImhDigitsOnly);
    // The error is shown on the box around the edit. Should the parent be no FieldBox this is
    // null, hence the tests below: a wrong quantity then shows no message but still blocks the
    // print.
    auto* quantityBox = qobject_cast<FieldBox*>(quantity->parentWidget());
    // Connected once the "1" is already in the field, so the state is not told of it: the quantity
    // it starts with has to agree with the text shown.
    QObject::connect(quantity, &QLineEdit::textChanged, sheet, [state, quantityBox](const QString& t) {
        state->setQuantityText(t);
        // A mistake is told once it is put right or the print is asked, not at every key.
        if (quantityBox && state->mayPrint()) quantityBox->setError(QString());
    });
    // Whether to ask for a barcode is the state's decision, made from the one passed in. The field
    // starts empty and reaches the state when something is typed.
    if (state->showsBarcodeField()) {
        QLineEdit* code = field(bl, QStringLiteral("labelBarcode"), T("barcode_optional"), QStringLiteral("qr_code_scanner"), QString(),
                                Qt::ImhNone);
        QObject::connect(code, &QLineEdit::textChanged, sheet, [state](const QString& t) { state->setBarcodeText(t); });
    }
    // The starting positions of the three switches, off, off and on, are display alone until one
    // is moved. Changing one here means changing the state's default with it, or the label will
    // not match what the sheet shows.
    bl->addWidget(optionTile(QStringLiteral("includePrice"), T("include_price"), std::nullopt, false,
                             [state](bool on) { state->setIncludePrice(on); }));
    bl->addWidget(optionTile(QStringLiteral("includeShopName"), T("include_shop_name"), std::nullopt, false,
                             [state](bool on) { state->setIncludeShopName(on); }));
    bl->addWidget(optionTile(QStringLiteral("labelFormat"), T("label_format"), T("label_format_subtitle"), true,
                             [state](bool on) { state->setLabelFormat(on); }));
    l->addWidget(body);
    l->addWidget(CheckoutUiTheme::sheetActions(
        T("cancel"), [sheet] { sheet->close(); },
        [sheet, state, print, quantityBox] {
            // A refused quantity leaves the sheet open with everything typed still in place. The
            // state gives a translation key, turned into words here.
            if (const auto error = state->quantityError()) {
                if (quantityBox) quantityBox->setError(AppTranslations::tr(*error));
                return;
            }
            // Taken as a value before closing, so the print no longer depends on the sheet's
            // fields. The callback runs after the close and may be empty.
            const BarcodeLabelRequest request = state->request();
            sheet->close();
            if (print) print(request);
        },
        T("print")));
    sheet->open();
    return sheet;
}

// Expects a finished PDF: the same bytes feed the viewer and the printer, so what is printed is
// what was previewed.
BottomSheet* showArticleStockPdfPreview(QWidget* context, const QString& fileName, const QByteArray& bytes, const QString& subtitle,
                                        const QList<ArticlePrintSummaryItem>& summary, const QString& title) {
    auto* sheet = new BottomSheet(context, 0.92, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("articleStockPreviewSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(header(sheet, QStringLiteral("picture_as_pdf"), title, subtitle, false));
    // Without items the row is left out altogether, since an empty one would still add its 12
    // pixel bottom margin.
    if (!summary.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("summaryChips"));
        auto* flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(20, 0, 20, 12);
        for (const ArticlePrintSummaryItem& item : summary) flow->addWidget(summaryChip(item));
        l->addWidget(chips);
    }
    auto* rule = new QFrame;
    rule->setObjectName(QStringLiteral("previewDivider"));
    rule->setFixedHeight(1);
    Theme::setLook(rule, "divider");
    l->addWidget(rule);
    // Shared by the viewer's tools and the button at the bottom, so both print alike. It holds its
    // own copies of the bytes and name and can run long after this function has returned; a
    // failure goes to the log and is not shown on the sheet.
    const auto printIt = [bytes, fileName] {
        runInBackground(ArticleStockPreview::print(bytes, fileName), logBackgroundFailure(QStringLiteral("stock list print")));
    };
    PdfPreviewView::Actions tools{printIt, Icons::icon(QStringLiteral("print"), Theme::slateDark, 22),
                                  Icons::icon(QStringLiteral("file_upload"), Theme::slateDark, 22), T("print"), fileName};
    // The one stretching row: the viewer takes the height the heading, chips and buttons leave
    // over.
    l->addWidget(new PdfPreviewView(bytes, fileName, tools), 1);
    auto* actions = new QWidget;
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(20, 10, 20, 16);
    al->setSpacing(12);
    QPushButton* close = button(QStringLiteral("previewClose"), T("close_button"), QStringLiteral("close"), false);
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
    QPushButton* print = button(QStringLiteral("previewPrintButton"), T("print"), QStringLiteral("print"), true);
    // Printing leaves the sheet open.
    QObject::connect(print, &QPushButton::clicked, sheet, printIt);
    // Stretch 1 against 2 makes print about twice as wide: in a row with 312 pixels inside its
    // margins, 12 go to the gap, 100 to close and 200 to print.
    al->addWidget(close, 1);
    al->addWidget(print, 2);
    l->addWidget(actions);
    sheet->open();
    return sheet;
}

}  // namespace ArticlePrintSheets
