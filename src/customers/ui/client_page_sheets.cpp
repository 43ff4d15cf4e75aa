/*
 * Builds two bottom sheets over a host widget and hands each back already open. The filter sheet
 * turns each value from ClientPageRules into a button, and a click writes that value to the shared
 * ClientPageState before the sheet closes. The guide sheet keeps no state: it stacks cards made by
 * guideSection in a scroll area. The helpers return widgets without a parent, so ownership passes
 * on when a layout takes them in.
 */
#include "customers/ui/client_page_sheets.h"

#include "customers/client_page_rules.h"
#include "customers/client_page_state.h"
#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Plain text keeps a "<" or "&" in a translation as typed; QLabel would otherwise guess whether
// the string is rich text.
QLabel* wrapped(const QString& text, int size, int weight, const QColor& color) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

// The description comes first and the title last, both as QString, so swapped arguments still
// compile. The shadow margins are added to the inner ones because the card's rectangle includes
// its shadow: a shadow of 10 on the left gives 10 + 14 = 24.
QWidget* guideSection(const QString& description, const QString& icon, const QStringList& bullets, const QString& title) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("guideSection"));
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(icon, Theme::brand, 22, card));
    head->addWidget(wrapped(title, 15, 700, Theme::darkText), 1);
    l->addLayout(head);
    l->addWidget(wrapped(description, 13, 500, Theme::slate));
    for (const QString& b : bullets) l->addWidget(wrapped(QStringLiteral("• ") + b, 13, 500, Theme::darkText));
    return card;
}
}  // namespace

namespace ClientPageSheets {

BottomSheet* showFilter(ClientPageState& state, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.7, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("clientFilterSheet"));
    sheet->setMaxPanelWidth(520);
    QVBoxLayout* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("filter_list"), QString(), T("filters")));
    auto* list = new QWidget;
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(16, 4, 16, 16);
    v->setSpacing(6);
    // The click runs long after this function has returned, so the state and the sheet are held
    // through QPointer and tested separately. The second test also covers a sheet destroyed while
    // setClientFilter is running.
    QPointer<ClientPageState> st(&state);
    QPointer<BottomSheet> s(sheet);
    for (const QString& value : ClientPageRules::filters()) {
        // Compared once, when the sheet is built: a filter changed elsewhere while the sheet is
        // open does not move the check mark.
        const bool current = value == state.clientFilter();
        auto* choice = new QPushButton(AppTranslations::tr(ClientPageRules::filterLabelKey(value)));
        choice->setObjectName(QStringLiteral("filter_") + value);
        choice->setCursor(Qt::PointingHandCursor);
        choice->setMinimumHeight(44);
        Theme::setLook(choice, current ? "listRow picked" : "listRow");
        if (current) choice->setIcon(Icons::icon(QStringLiteral("check"), Theme::brand, 20));
        QObject::connect(choice, &QPushButton::clicked, sheet, [st, s, value] {
            if (st) st->setClientFilter(value);
            if (s) s->close();
        });
        v->addWidget(choice);
    }
    l->addWidget(list);
    sheet->open();
    return sheet;
}

BottomSheet* showGuide(QWidget* host, bool mobile) {
    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("clientGuideSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("help_outline"), QString(), T("user_guide")));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so long texts wrap instead of being cut off
    // where no horizontal bar could reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(12);
    v->addWidget(guideSection(T("sms_campaign_description"), QStringLiteral("campaign"),
                              {T("send_to_all_clients"), T("select_specific_clients"), T("search_clients_by_name_phone")},
                              T("sms_campaign")));
    v->addWidget(guideSection(T("excel_import_description"), QStringLiteral("file_upload"),
                              {T("download_excel_template"), T("fill_client_information"), T("import_completed_file")},
                              T("excel_import")));
    if (!mobile)
        v->addWidget(guideSection(T("view_description"), QStringLiteral("view_module"),
                                  {T("grid_view_description"), T("table_view_description")}, T("view")));
    // Takes up the spare height, so the cards keep their own height on a tall window.
    v->addStretch(1);
    // The body already has its layout here, as QScrollArea requires: a layout added after
    // setWidget would leave the body invisible.
    scroll->setWidget(body);
    l->addWidget(scroll, 1);
    sheet->open();
    return sheet;
}

}  // namespace ClientPageSheets
