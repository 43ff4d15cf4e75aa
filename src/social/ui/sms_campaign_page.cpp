/*
 * Lets a shop write an SMS and send it to chosen customers. Recipients, counts and button texts
 * belong to the page state: its changed signal runs refresh, which copies them into the labels.
 * The selection sheet edits a selection of its own and hands it to the state on confirmation.
 * Sending checks the text, awaits the state's submit and reports the outcome as a toast, closing
 * the page when the outcome asks for it. applyWidth arranges the same widgets for a phone or a
 * wider page.
 */
#include "social/ui/sms_campaign_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "social/sms_campaign_client_model.h"
#include "social/sms_campaign_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/card_delegate.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>

#include <memory>

namespace {
// Used twice: applyWidth compares it with the page's width, the bottom bar's rule with the
// window's.
constexpr int kSmsPhoneWidth = 600;
constexpr int kSmsCustomersTab = 3;

// Adds one card with a number over a caption and returns the number's label. The caption comes
// back empty through labelOut, which must not be null, for the caller to fill. The equal stretch
// gives the cards of a row the same share of the width.
QLabel* smsCampaignFigure(QBoxLayout* row, const QString& name, QLabel** labelOut) {
    Card* card = CheckoutUiTheme::card();
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSpacing(2);
    auto* value = new QLabel(QStringLiteral("0"), card);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    Theme::setText(value, Theme::tokens().type.headline, 800, Theme::Tone::brand);
    auto* label = new QLabel(card);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    Theme::setText(label, Theme::tokens().type.caption, 600, Theme::Tone::slate);
    l->addWidget(value);
    l->addWidget(label);
    row->addWidget(card, 1);
    *labelOut = label;
    return value;
}
}  // namespace

// The state is a child of the page and shares its lifetime. The widgets are all built before the
// signals are connected, since refresh and applyWidth use them without null checks.
SMSCampaignPage::SMSCampaignPage(SmsCampaignPageSources sources, Boutique shop, bool showDrawer, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav),
      state_(new SmsCampaignPageState(sources.session, sources.segments, sources.sms, sources.db, sources.guard, shop, this)) {
    setObjectName(QStringLiteral("smsCampaignPage"));
    auto* content = new QWidget;
    auto* outerRow = new QHBoxLayout(content);
    outerRow->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(content);
    column_->setObjectName(QStringLiteral("smsCampaignColumn"));
    // The column takes the width up to its cap; the margins share what is left.
    outerRow->addStretch(1);
    // With 1200 pixels to share and a cap of 900, each margin gets 150. Below the cap the 1000 to
    // 1 stretch leaves the margins almost nothing.
    outerRow->addWidget(column_, 1000);
    outerRow->addStretch(1);
    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(10);
    // These two captions are set once and need no member; the total's caption is kept because
    // applyWidth rewords it.
    QLabel* selectedLabel = nullptr;
    QLabel* displayedLabel = nullptr;
    totalValue_ = smsCampaignFigure(stats, QStringLiteral("smsCampaignTotal"), &totalLabel_);
    selectedValue_ = smsCampaignFigure(stats, QStringLiteral("smsCampaignSelected"), &selectedLabel);
    displayedValue_ = smsCampaignFigure(stats, QStringLiteral("smsCampaignDisplayed"), &displayedLabel);
    selectedLabel->setText(T("selected"));
    displayedLabel->setText(T("displayed"));
    col->addLayout(stats);

    // Only the selection and message cards scroll; the figures above and the buttons below stay in
    // view.
    auto* scroll = new QScrollArea(column_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(12);

    Card* selection = CheckoutUiTheme::card();
    selection->setObjectName(QStringLiteral("smsCampaignSelectionCard"));
    auto* sl = new QVBoxLayout(selection);
    sl->setContentsMargins(16, 14, 16, 14);
    badge_ = new QLabel(QStringLiteral("0"));
    badge_->setObjectName(QStringLiteral("smsCampaignBadge"));
    Theme::setLook(badge_, "badge");
    sl->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("person"), T("client_selection"), badge_));
    Card* tile = CheckoutUiTheme::card();
    tile->setObjectName(QStringLiteral("smsCampaignSelectionTile"));
    tile->setTappable(true);
    auto* tl = new QHBoxLayout(tile);
    tl->setContentsMargins(12, 10, 12, 10);
    auto* texts = new QVBoxLayout;
    tileTitle_ = new QLabel(tile);
    tileTitle_->setObjectName(QStringLiteral("smsCampaignTileTitle"));
    tileTitle_->setWordWrap(true);
    Theme::setText(tileTitle_, Theme::tokens().type.body, 700, Theme::Tone::ink);
    tileNames_ = new QLabel(tile);
    tileNames_->setObjectName(QStringLiteral("smsCampaignTileNames"));
    tileNames_->setWordWrap(true);
    // Customer names are data: with QLabel's automatic format, one that looks like markup would be
    // rendered as rich text.
    tileNames_->setTextFormat(Qt::PlainText);
    Theme::setText(tileNames_, Theme::tokens().type.small, 500, Theme::Tone::slate);
    texts->addWidget(tileTitle_);
    texts->addWidget(tileNames_);
    tl->addWidget(Icons::label(QStringLiteral("person_add"), Theme::brand, 24, tile));
    tl->addLayout(texts, 1);
    tl->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, tile));
    connect(tile, &Card::tapped, this, [this] { openSelectionSheet(); });
    sl->addWidget(tile);
    il->addWidget(selection);

    Card* messageCard = CheckoutUiTheme::card();
    messageCard->setObjectName(QStringLiteral("smsCampaignMessageCard"));
    auto* ml = new QVBoxLayout(messageCard);
    ml->setContentsMargins(16, 14, 16, 14);
    ml->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("sms"), T("your_sms_message")));
    message_ = new QPlainTextEdit(messageCard);
    message_->setObjectName(QStringLiteral("smsCampaignMessage"));
    message_->setPlaceholderText(T("your_sms_message"));
    ml->addWidget(message_);
    messageError_ = new QLabel(messageCard);
    messageError_->setObjectName(QStringLiteral("smsCampaignMessageError"));
    Theme::setText(messageError_, Theme::tokens().type.caption, 600, Theme::Tone::error);
    messageError_->hide();
    ml->addWidget(messageError_);
    // This is a hint, not a limit: the editor accepts longer text, and the check is made on
    // sending.
    auto* hint = new QLabel(T("message_max_160_chars"), messageCard);
    Theme::setText(hint, Theme::tokens().type.caption, 500, Theme::Tone::slate);
    ml->addWidget(hint);
    // An error stays until the next edit. The text is not checked again while typing, only on the
    // next attempt to send.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] { messageError_->hide(); });
    il->addWidget(messageCard);
    il->addStretch();
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);

    // Left empty here; applyWidth fills it, and takes its emptiness as the sign that the first
    // arrangement is still to be done.
    actions_ = new QBoxLayout(QBoxLayout::LeftToRight);
    actions_->setSpacing(10);
    // Both buttons are children of the column, so they live on while applyWidth takes them out of
    // the layout and puts them back.
    cancel_ = new QPushButton(T("cancel"), column_);
    cancel_->setObjectName(QStringLiteral("smsCampaignCancel"));
    Theme::setLook(cancel_, "sheetCancel");
    send_ = new QPushButton(column_);
    send_->setObjectName(QStringLiteral("smsCampaignSend"));
    Theme::setLook(send_, "primary sheetConfirm");
    connect(cancel_, &QPushButton::clicked, this, [this] { nav_.back(); });
    connect(send_, &QPushButton::clicked, this, [this] { runInBackground(submit()); });
    col->addLayout(actions_);

    ModulePageSetup setup;
    setup.title = T("sms_campaign");
    setup.shop = shop;
    setup.withDrawer = showDrawer;
    setup.tabIndex = kSmsCustomersTab;
    setup.bottomBarFor = [](const QSize& window) { return window.width() < kSmsPhoneWidth; };
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    connect(state_, &SmsCampaignPageState::changed, this, &SMSCampaignPage::refresh);
    // The wait display follows the state's busy signal, so submit does not have to switch it on
    // and off on each of its ways out.
    connect(state_, &SmsCampaignPageState::busyChanged, this, [](bool busy) { MakeForm::waitWidget(busy); });
    // The buttons get their places and the state's initial values are shown first. Loading starts
    // last, with the signals connected, so that nothing it announces is missed.
    applyWidth();
    refresh();
    runInBackground(state_->load());
}

void SMSCampaignPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyWidth();
}

// Sets the column's cap on each resize, but rearranges the rest only when the page crosses the
// phone width: 599 is a phone, 600 is not.
void SMSCampaignPage::applyWidth() {
    const bool phone = width() < kSmsPhoneWidth;
    column_->setMaximumWidth(phone ? 640 : 900);
    // The count makes the first call go through even when the width class equals the initial value
    // of phone_.
    if (phone == phone_ && actions_->count() > 0) return;
    phone_ = phone;
    totalLabel_->setText(T(phone ? "total" : "clients_with_phone"));
    // The height is a number of text lines plus 16 pixels. With a line spacing of 20, a phone gets
    // 8 lines, or 176 pixels, and a wider page 10, or 216. It is fixed, so a long message scrolls
    // inside the box.
    message_->setFixedHeight(QFontMetrics(message_->font()).lineSpacing() * (phone ? 8 : 10) + 16);
    while (actions_->count() > 0) actions_->takeAt(0);
    // A phone stacks the buttons with sending on top. Side by side, cancel comes first and sending
    // is twice as wide: 310 pixels less the gap of 10 divide into 100 and 200.
    if (phone) {
        actions_->setDirection(QBoxLayout::TopToBottom);
        actions_->addWidget(send_);
        actions_->addWidget(cancel_);
    } else {
        actions_->setDirection(QBoxLayout::LeftToRight);
        actions_->addWidget(cancel_, 1);
        actions_->addWidget(send_, 2);
    }
}

// Redraws every figure and label from the state and keeps no count of its own, so it may be called
// again at any time once the widgets exist.
void SMSCampaignPage::refresh() {
    totalValue_->setText(QString::number(state_->clientCount()));
    selectedValue_->setText(QString::number(state_->selectedClients().size()));
    displayedValue_->setText(QString::number(state_->filteredClients().size()));
    badge_->setText(QString::number(state_->selectionBadgeCount()));
    tileTitle_->setText(state_->selectionTitle());
    // With everyone chosen no names are listed, and the empty label is hidden so that it leaves no
    // gap under the title.
    const QString names = state_->sendToAll() ? QString() : state_->selectionNames();
    tileNames_->setText(names);
    tileNames_->setVisible(!names.isEmpty());
    send_->setText(state_->sendButtonLabel());
}

// Takes a translation key, not a finished text. The label stays visible until the message is
// edited.
void SMSCampaignPage::showMessageError(const QString& key) {
    messageError_->setText(AppTranslations::tr(key));
    messageError_->show();
}

// Runs from the click to the final toast. The user can leave the page while the sending is
// awaited, so what is needed afterwards is fetched into locals before that point.
QCoro::Task<void> SMSCampaignPage::submit() {
    QPointer<SMSCampaignPage> self(this);
    const QString text = message_->toPlainText();
    // A value here is the key of the reason for refusal; the text is then not submitted and the
    // page stays as it is.
    if (const auto invalid = SmsCampaignPageState::messageError(text)) {
        showMessageError(*invalid);
        co_return;
    }
    // Taken while the page surely exists. After the await the members may be gone, but these
    // references point to objects outside the page.
    ToastCenter& toasts = sources_.toasts;
    Navigator& nav = nav_;
    auto sending = state_->submit(text);
    const SmsCampaignPageState::Outcome outcome = co_await sending;
    // An outcome without text has nothing to tell: no toast, and the page stays open.
    if (outcome.text.isEmpty()) co_return;
    if (outcome.ok) {
        // If the page has already gone, going back would close whatever page the user is on now.
        // The toast follows in either case and uses nothing but locals, since going back may end
        // this page.
        if (self && outcome.closePage) nav.back();
        MakeForm::successMessage(toasts, outcome.text, outcome.title);
    } else {
        MakeForm::errorMessage(toasts, outcome.text, outcome.title);
    }
}

// Opens the sheet where recipients are chosen and returns it already open. The handlers share one
// selection object, kept alive by their shared pointers; it reaches the state only through
// confirmSelection, so cancelling simply lets it go.
BottomSheet* SMSCampaignPage::openSelectionSheet() {
    auto selection = std::make_shared<SmsCampaignSelection>(state_->openSelection());
    auto* sheet = new BottomSheet(this, 0.85, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("smsCampaignSelectionSheet"));
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("person"), T("client_selection")));

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 8, 20, 8);
    bl->setSpacing(10);
    auto* all = new SwitchButton(T("send_to_all_clients"), body);
    all->setObjectName(QStringLiteral("smsCampaignSendToAll"));
    // Set before the toggled handler is connected, so restoring the choice does not count as a
    // change by the user. The rebuild at the end draws it.
    all->setChecked(selection->sendToAll());
    bl->addWidget(all);
    QString autoText = T("auto_select_all_clients");
    autoText.replace(QStringLiteral("{count}"), QString::number(state_->clientCount()));
    auto* autoLabel = new QLabel(autoText, body);
    autoLabel->setWordWrap(true);
    Theme::setText(autoLabel, Theme::tokens().type.small, 500, Theme::Tone::slate);
    bl->addWidget(autoLabel);

    // The search and both buttons share one holder, so a single call hides them when everyone is
    // chosen.
    auto* tools = new QWidget(body);
    auto* tol = new QVBoxLayout(tools);
    tol->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit(tools);
    search->setObjectName(QStringLiteral("smsCampaignSearch"));
    search->setPlaceholderText(T("search_client"));
    search->setClearButtonEnabled(true);
    // Like the switch, the term is filled in before its handler is connected, so it does not
    // filter again.
    search->setText(selection->term());
    FieldLook::decorate(search, T("search_client"), QStringLiteral("search"));
    tol->addWidget(search);
    auto* buttons = new QHBoxLayout;
    auto* selectAll = new QPushButton(T("select_all"), tools);
    selectAll->setObjectName(QStringLiteral("smsCampaignSelectAll"));
    Theme::setLook(selectAll, "sheetCancel");
    auto* deselectAll = new QPushButton(T("deselect_all"), tools);
    deselectAll->setObjectName(QStringLiteral("smsCampaignDeselectAll"));
    Theme::setLook(deselectAll, "sheetCancel");
    buttons->addWidget(selectAll, 1);
    buttons->addWidget(deselectAll, 1);
    tol->addLayout(buttons);
    bl->addWidget(tools);

    auto* stackHolder = new QWidget(body);
    // The order of insertion matters, as rebuild picks pages by index: 0 is the spinner, 1 the
    // everyone notice, 2 the list and 3 the empty notice. A new page belongs at the end, or the
    // indices must change with it.
    auto* stack = new QStackedLayout(stackHolder);
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(new Spinner(32, 3, Theme::brand, loading), 0, Qt::AlignCenter);
    stack->addWidget(loading);
    auto* everyone = new QWidget;
    auto* el = new QVBoxLayout(everyone);
    el->addStretch();
    el->addWidget(Icons::label(QStringLiteral("person"), Theme::brand, 48, everyone), 0, Qt::AlignHCenter);
    auto* everyoneText = new QLabel(everyone);
    everyoneText->setObjectName(QStringLiteral("smsCampaignEveryone"));
    everyoneText->setAlignment(Qt::AlignCenter);
    everyoneText->setWordWrap(true);
    Theme::setText(everyoneText, Theme::tokens().type.body, 700, Theme::Tone::ink);
    el->addWidget(everyoneText);
    el->addStretch();
    stack->addWidget(everyone);
    // A view does not own its model or its delegate, so the sheet is the parent of the one and the
    // list of the other.
    auto* model = new SmsCampaignClientModel(sheet);
    QListView* list = ListPageViews::plainList(QStringLiteral("smsCampaignClients"), false);
    list->setItemDelegate(new CardDelegate(list));
    list->setModel(model);
    stack->addWidget(list);
    auto* none = new QWidget;
    auto* nl = new QVBoxLayout(none);
    nl->addStretch();
    nl->addWidget(Icons::label(QStringLiteral("search_off"), Theme::slate, 48, none), 0, Qt::AlignHCenter);
    auto* noneText = new QLabel(none);
    noneText->setObjectName(QStringLiteral("smsCampaignNone"));
    noneText->setAlignment(Qt::AlignCenter);
    noneText->setWordWrap(true);
    // This text quotes the search term, which must appear as typed and not as markup.
    noneText->setTextFormat(Qt::PlainText);
    Theme::setText(noneText, Theme::tokens().type.body, 600, Theme::Tone::slate);
    nl->addWidget(noneText);
    nl->addStretch();
    stack->addWidget(none);
    bl->addWidget(stackHolder, 1);
    pl->addWidget(body, 1);

    // The footer's callbacks hold the sheet weakly and do nothing to it once it is gone.
    QPointer<BottomSheet> guard(sheet);
    QWidget* footer = CheckoutUiTheme::sheetActions(
        T("cancel"), [guard] { if (guard) guard->close(); },
        [this, guard, selection] {
            // The choice is handed over before the sheet closes.
            state_->confirmSelection(*selection);
            if (guard) guard->close();
        },
        T("confirm"));
    pl->addWidget(footer);

    // The one place that draws the sheet from the selection: the handlers below change the
    // selection and then call this. It holds plain pointers to widgets of the sheet, so it must
    // not be called once the sheet is gone.
    auto rebuild = [this, selection, all, tools, selectAll, deselectAll, stack, model, everyoneText, noneText, footer, list] {
        const bool everyoneOn = selection->sendToAll();
        tools->setVisible(!everyoneOn);
        selectAll->setEnabled(selection->canSelectAll());
        deselectAll->setEnabled(selection->canDeselectAll());
        everyoneText->setText(trParams(trKey("send_to_all_clients_count"), {{"count", QString::number(state_->clientCount())}}));
        // The rows are replaced only when they differ, as after a search; ticking a customer just
        // changes the selected ids below.
        if (model->clients() != selection->list()) model->setClients(selection->list());
        // Ticks are passed by customer id rather than row, so they stay with the customer when a
        // search moves the rows.
        QSet<QString> ids;
        for (const Customer& c : selection->selected()) ids.insert(c.id);
        model->setSelected(ids);
        // The order sets the priority: loading hides everything else, even with everyone chosen,
        // and the list shows only if it has rows.
        if (state_->isLoading()) stack->setCurrentIndex(0);
        else if (everyoneOn) stack->setCurrentIndex(1);
        else if (!selection->list().empty()) stack->setCurrentIndex(2);
        else {
            // An empty list has two causes: without a term there is no customer to offer, with one
            // the search found nobody, and the text quotes it.
            noneText->setText(selection->term().isEmpty() ? T("no_client_with_phone")
                                                          : trParams(trKey("no_client_found_for_search"), {{"term", selection->term()}}));
            stack->setCurrentIndex(3);
        }
        // sheetActions returns the footer alone, so the confirm button is found as the one not
        // labelled cancel. Its own label cannot serve, as it changes here. The text is built
        // afresh each time, so with three recipients it ends in (3) and counts do not pile up.
        for (QPushButton* b : footer->findChildren<QPushButton*>())
            if (b->text() != T("cancel"))
                b->setText(T("confirm") + QStringLiteral(" (%1)").arg(selection->confirmCount()));
        list->viewport()->update();
    };
    // The sheet is the context of this and the next connections, so they end with it and rebuild
    // cannot touch deleted widgets.
    connect(all, &SwitchButton::toggled, sheet, [selection, rebuild](bool on) {
        selection->setSendToAll(on);
        rebuild();
    });
    connect(search, &QLineEdit::textChanged, sheet, [selection, rebuild](const QString& t) {
        selection->filter(t);
        rebuild();
    });
    connect(selectAll, &QPushButton::clicked, sheet, [selection, rebuild] {
        selection->selectAllShown();
        rebuild();
    });
    connect(deselectAll, &QPushButton::clicked, sheet, [selection, rebuild] {
        selection->deselectAll();
        rebuild();
    });
    ListPageViews::onRowTap(list, [selection, rebuild](int row, const QPoint&) {
        // The row must be checked before it is used as an index: with three customers only 0 to 2
        // pass, and a tap outside the rows changes nothing.
        if (row < 0 || row >= int(selection->list().size())) return;
        selection->toggle(selection->list()[size_t(row)]);
        rebuild();
    });
    // The state can change while the sheet is open: when the customers finish loading, this
    // replaces the spinner without any action by the user.
    connect(state_, &SmsCampaignPageState::changed, sheet, rebuild);
    // The first drawing picks the visible page, the button states and the confirm count before the
    // sheet appears.
    rebuild();
    sheet->open();
    return sheet;
}
