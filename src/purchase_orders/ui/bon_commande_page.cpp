/*
 * Builds the purchase order page and turns taps into work on the orders. The state object holds
 * the filters, counts and list model; its signals lead to syncTexts, relayout or rebuildCounts,
 * which bring the widgets in line with it. relayout decides between phone and wide, cards and
 * table, and rebuilds just the parts that depend on that choice. A tap in the list goes through
 * tapRow to an action or to the detail sheet, and from there to a confirmation, a print job or
 * another screen. Screens that report a change make the state renew its list.
 */
#include "purchase_orders/ui/bon_commande_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "purchase_orders/bon_commande_documents.h"
#include "purchase_orders/bon_commande_form_screen.h"
#include "purchase_orders/bon_commande_paiement_screen.h"
#include "purchase_orders/bon_commande_presentation.h"
#include "purchase_orders/bon_commande_reception_screen.h"
#include "purchase_orders/ui/bon_commande_detail_view.h"
#include "purchase_orders/ui/bon_commande_guide.h"
#include "purchase_orders/ui/bon_commande_item_delegate.h"
#include "purchase_orders/ui/bon_commande_share_sheet.h"
#include "purchase_orders/ui/screen_print_feedback.h"
#include "shell/ui/filter_fields.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace BCPP = BonCommandePresentation;
using BcAction = BonCommandePresentation::Action;

QString bcPageText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// One of the four counts: its icon, its title and its number in the status colour; on a
// phone the number beside the title, one line high, so that the list keeps the screen.
QWidget* countCard(const QString& icon, const QString& title, const BonCommandePageState::Count& c, const QColor& color, const char* name,
                   bool compact) {
    // Loading is tested before failure, so a count that is reloading after an error shows the
    // spinner. The shadow margins are added to the padding because the card's layout also covers
    // the area its shadow is drawn in.
    auto* card = new Card;
    card->setObjectName(QString::fromLatin1(name));
    card->setBorderColor(Theme::alpha(color, 0.35));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::shadowMargins() + (compact ? QMargins(10, 4, 10, 4) : QMargins(10, 8, 10, 8)));
    auto* glyph = new QLabel(card);
    glyph->setPixmap(Icons::icon(icon, color, 24).pixmap(24, 24));
    row->addWidget(glyph);
    // The two layouts have no common type for the conditional expression, so one branch is cast to
    // their shared base. A compact card puts title and number side by side, otherwise the number
    // goes below.
    QBoxLayout* texts = compact ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    texts->setSpacing(compact ? 8 : 0);
    auto* t = new QLabel(title, card);
    t->setFont(Theme::font(12, 600));
    Theme::setTone(t, Theme::toneOf(color));
    texts->addWidget(t);
    QWidget* value;
    if (c.loading) {
        value = new Spinner(16, 2, color);
    } else {
        auto* l = new QLabel(c.failed ? bcPageText("error") : QString::number(c.value), card);
        l->setObjectName(QStringLiteral("countValue"));
        l->setFont(Theme::font(compact ? 16 : 20, 800));
        Theme::setTone(l, c.failed ? Theme::Tone::error : Theme::toneOf(color));
        value = l;
    }
    texts->addWidget(value);
    row->addLayout(texts, 1);
    return card;
}

// Object names by which the cards can be found. The switch has no default, so a compiler that
// warns about unhandled enum values points here when a status is added; the empty string covers a
// value outside the enum.
const char* countName(StatutBonCommande s) {
    switch (s) {
    case StatutBonCommande::enAttente: return "countPending";
    case StatutBonCommande::valide: return "countValidated";
    case StatutBonCommande::recu: return "countReceived";
    case StatutBonCommande::annule: return "countCanceled";
    }
    return "";
}

// These keys are looked up through CountText with a number, so each has to exist as a counted text
// rather than as a plain translation.
const char* countKey(StatutBonCommande s) {
    switch (s) {
    case StatutBonCommande::enAttente: return "purchase_order_count_pending";
    case StatutBonCommande::valide: return "purchase_order_count_validated";
    case StatutBonCommande::recu: return "purchase_order_count_received";
    case StatutBonCommande::annule: return "purchase_order_count_cancelled";
    }
    return "";
}

// Three icons are taken from the delegate's action buttons, so a count and the action that leads
// to its status look alike. Pending has no action of its own and names its icon here.
QString countIcon(StatutBonCommande s) {
    switch (s) {
    case StatutBonCommande::enAttente: return QStringLiteral("schedule");
    case StatutBonCommande::valide: return BonCommandeItemDelegate::iconOf(BcAction::valider);
    case StatutBonCommande::recu: return BonCommandeItemDelegate::iconOf(BcAction::recevoir);
    case StatutBonCommande::annule: return BonCommandeItemDelegate::iconOf(BcAction::annuler);
    }
    return {};
}
}  // namespace

// The shop is moved into the state, so everything after that reads it from state_->shop(). state_
// is declared before documents_ in the class and is therefore built first; swapping the two
// declarations would read the currency through an uninitialised pointer. One receptionChoices_
// object is made here and handed to every reception the page opens.
BonCommandePage::BonCommandePage(PurchaseOrderSources sources, PrintSources print, Boutique shop, bool withDrawer, Navigator& nav,
                                 ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new BonCommandePageState(sources, std::move(shop), this)), print_(print),
      documents_(std::make_shared<BonCommandeDocuments>(print, state_->shop().devise, std::make_shared<ScreenPrintFeedback>(toasts))),
      receptionChoices_(std::make_shared<ReceptionExpenseChoices>()), nav_(nav), toasts_(toasts) {
    setObjectName(QStringLiteral("BonCommandePage"));
    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    body_ = body;

    titleCard_ = new Card(content_);
    auto* tl = new QHBoxLayout(titleCard_);
    tl->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
    title_ = new QLabel(titleCard_);
    title_->setObjectName(QStringLiteral("bonCommandeTitle"));
    title_->setWordWrap(true);
    title_->setFont(Theme::font(16, 800));
    Theme::setTone(title_, Theme::Tone::ink);
    // A phone's bar has no room for the days' arrows beside the title: they sit by the range they move.
    const auto dayArrow = [this](const char* icon, const char* name, const char* tip, int step) {
        auto* b = new QToolButton(titleCard_);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(Icons::icon(QString::fromLatin1(icon), Theme::brand, 22));
        b->setIconSize(QSize(22, 22));
        b->setFixedSize(24, 24);  // no taller than the range's line: every pixel above the list is an order less
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(bcPageText(tip));
        connect(b, &QToolButton::clicked, this, [this, step] { state_->updateDateRange(step); });
        return b;
    };
    cardPrevious_ = dayArrow("chevron_left", "previousDayCard", "previous_day", -1);
    cardNext_ = dayArrow("chevron_right", "nextDayCard", "next_day", 1);
    tl->addWidget(cardPrevious_, 0, Qt::AlignVCenter);
    tl->addWidget(title_, 1);
    tl->addWidget(cardNext_, 0, Qt::AlignVCenter);
    body->addWidget(titleCard_);
    // Three empty layouts fix the order of filters, counts and table header between the title and
    // the list. relayout and rebuildCounts later swap the widget inside each one, so a rebuilt
    // part comes back in its own place.
    for (QVBoxLayout** host : {&filtersHost_, &countsHost_, &headerHost_}) {
        *host = new QVBoxLayout;
        (*host)->setContentsMargins(0, 0, 0, 0);
        body->addLayout(*host);
    }

    list_ = ModulePageUi::paintedList(QStringLiteral("bonCommandeList"), 80);  // room for the floating button
    // The delegate asks the state for the order of a row each time it needs one, instead of
    // keeping copies. It gets the same row numbers as tapRow, since both go through orderAt.
    delegate_ = new BonCommandeItemDelegate([s = state_](int row) { return s->orderAt(row); }, sources.session, state_->shop().devise, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->list());
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) { tapRow(row, at); });
    // Stays null for a user who may not create orders, and the empty list then gets no button. The
    // floating button further down depends on the same right, so the two entry points appear or
    // stay away together.
    QWidget* createButton = nullptr;
    if (state_->canCreate()) {
        auto* b = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), bcPageText("create_purchase_order"));
        b->setObjectName(QStringLiteral("emptyCreate"));
        connect(b, &QPushButton::clicked, this, [this] { openForm(); });
        Theme::setLook(b, "primary");
        createButton = b;
    }
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("description");
    texts.emptyTitle = bcPageText("no_results_found");
    texts.emptySubtitle = bcPageText("create_purchase_order_guide_content");
    auto* listCard = new Card(content_);
    auto* lv = new QVBoxLayout(listCard);
    lv->setContentsMargins(Card::shadowMargins());
    // The status view wraps the list and shares its model, so it can put the empty state in the
    // list's place without the page switching them.
    lv->addWidget(new ModelStatusView(state_->list(), list_, texts,
                                      ModulePageUi::emptyState(texts.emptyIcon, texts.emptyTitle, createButton, texts.emptySubtitle)));
    body->addWidget(listCard, 1);

    ModulePageSetup setup;
    setup.title = bcPageText("purchase_orders");
    setup.shop = state_->shop();
    setup.withDrawer = withDrawer;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    guide_ = frame_->addBarAction(QStringLiteral("help_outline"), QStringLiteral("bonCommandeGuide"), bcPageText("usage_guide"),
                                  [this] { BonCommandeGuide::show(window()); });
    // Forced, because relayout returns early when neither the width class nor table_ has changed,
    // while this button's icon follows tableView(), which is a separate question from whether the
    // table is shown.
    layoutToggle_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("bonCommandeLayout"), QString(), [this] {
        state_->toggleLayout();
        relayout(true);
    });
    // Has the same effect as the refresh entry of the overflow menu below. relayout shows either
    // the separate buttons or the menu.
    reset_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("bonCommandeReset"), QString(), [this] { state_->reset(); });
    // A phone's bar keeps room for the title: the guide and the reset fold into one menu, the
    // days' arrows stay at hand.
    overflow_ = PosMobileListUi::appBarOverflowMenu(
        {PosMobileListUi::MenuEntry{QStringLiteral("help_outline"), bcPageText("usage_guide"), [this] { BonCommandeGuide::show(window()); }},
         PosMobileListUi::MenuEntry{QStringLiteral("refresh"), bcPageText("refresh"), [this] { state_->reset(); }}});
    overflow_->setObjectName(QStringLiteral("bonCommandeOverflow"));
    frame_->addBarWidget(overflow_);
    barPrevious_ = frame_->addBarAction(QStringLiteral("chevron_left"), QStringLiteral("previousDay"), QString(), [this] { state_->updateDateRange(-1); });
    barNext_ = frame_->addBarAction(QStringLiteral("chevron_right"), QStringLiteral("nextDay"), QString(), [this] { state_->updateDateRange(1); });

    if (state_->canCreate()) {
        QPushButton* fab = ModulePageUi::fab(bcPageText("create_purchase_order"), [this] { openForm(); });
        fab->setObjectName(QStringLiteral("bonCommandeAdd"));
        fab->setParent(content_);
        fab_ = fab;
        // The button floats over content_ outside its layout, so nothing moves it when content_
        // changes size. The filter watches for that; it is needed just when there is a button.
        content_->installEventFilter(this);
    }

    // syncTexts comes first because relayout(false) usually returns early and would leave the
    // texts stale. When relayout does go through, it calls syncTexts again for the widgets it has
    // just built.
    connect(state_, &BonCommandePageState::changed, this, [this] {
        syncTexts();
        relayout(false);
    });
    // Counts have a signal of their own, so new numbers replace the strip without touching the
    // filters or the list.
    connect(state_, &BonCommandePageState::countsChanged, this, [this] { rebuildCounts(); });
    connect(state_, &BonCommandePageState::toast, this, [this](bool ok, const QString& message) {
        if (ok) MakeForm::successMessage(toasts_, message, QString());
        else MakeForm::errorMessage(toasts_, message, bcPageText("error"));
    });
    // Started once the signals are connected, so a change it reports right away already reaches
    // the page.
    QCoro::Task<void> loading = state_->loadChoices();
    runInBackground(std::move(loading));
    // The first full layout: it creates the filters, the counts and, for a table, the header.
    relayout(true);
}

BonCommandePage::~BonCommandePage() = default;

// Measures the visible window and not the page, so a page that shares a wide window with other
// widgets is still laid out as wide. While the window is hidden its size may not be final, and the
// page's own size is used instead. The scale is passed as 1.0, so the size counts as it is.
bool BonCommandePage::phone() const {
    const QWidget* w = window();
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    return isMobile(ScreenMetrics{QSizeF(size), 1.0});
}

// Runs on every size change, but costs little: relayout(false) returns at once as long as the
// width class stays the same.
void BonCommandePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

bool BonCommandePage::eventFilter(QObject* watched, QEvent* event) {
    // Observes the resize and passes it on through the base class, so content_ still lays itself
    // out normally.
    if (watched == content_ && event->type() == QEvent::Resize && fab_) ModulePageUi::placeFabAboveBar(fab_, nullptr, false);  // the bottom start corner
    return QWidget::eventFilter(watched, event);
}

// Compares the wanted layout with the one last built and returns early when they agree. Force
// skips that test but does not by itself rebuild the filters, so switching between cards and table
// keeps a field's text and focus. Example: on a phone with folded filters built for 1 active
// filter, a second one makes foldChanged true and the fold is rebuilt; with the filters open, the
// same change rebuilds nothing.
void BonCommandePage::relayout(bool force) {
    const bool nowPhone = phone();
    const bool table = state_->showTable(nowPhone);
    // A phone's folded filters follow their count; open ones are kept while typing.
    const bool foldChanged = nowPhone && (state_->filtersExpanded() != filtersOpen_ ||
                                          (!state_->filtersExpanded() && state_->activeFilters() != filtersActive_));
    if (!force && laidOut_ && nowPhone == phone_ && table == table_ && !foldChanged) return;
    // Worked out before the three members below are overwritten, because it compares with their
    // old values. Set after them, a move from phone to wide would go unnoticed and the phone's
    // filters would stay.
    const bool filtersChanged = !laidOut_ || nowPhone != phone_ || foldChanged;
    laidOut_ = true;
    phone_ = nowPhone;
    table_ = table;
    frame_->setTitleLook(phone_ ? "appBarTitleSmall" : "appBarTitleMedium");
    // Tighter on a phone, where every line above the list is one less order shown.
    body_->setSpacing(phone_ ? 4 : 8);
    titleCard_->layout()->setContentsMargins(Card::shadowMargins() + (phone_ ? QMargins(12, 4, 12, 4) : QMargins(12, 10, 12, 10)));
    title_->setFont(Theme::font(phone_ ? 14 : 16, 800));
    layoutToggle_->setVisible(!phone_);
    guide_->setVisible(!phone_);
    reset_->setVisible(!phone_);
    overflow_->setVisible(phone_);
    for (QWidget* w : {barPrevious_, barNext_}) w->setVisible(!phone_);
    for (QWidget* w : {cardPrevious_, cardNext_}) w->setVisible(phone_);
    layoutToggle_->setIcon(Icons::icon(state_->tableView() ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
    // The filters are replaced just when their shape changes, as a rebuild throws away the field
    // being typed in.
    if (filtersChanged) {
        dropWidget(filters_);
        filters_ = buildFilters(phone_);
        filtersHost_->addWidget(filters_);
    }
    dropWidget(header_);
    // Cards carry their own labels, so column headings are added for the table alone. The old
    // header has been dropped above in both cases.
    if (table_) {
        header_ = BonCommandeItemDelegate::header();
        headerHost_->addWidget(header_);
    }
    // Has to come before the list is laid out again, because the view asks the delegate for the
    // row sizes and the mode decides them.
    delegate_->setTable(table_);
    // Cards flow in rows across the width; table rows stack.
    list_->setFlow(table_ ? QListView::TopToBottom : QListView::LeftToRight);
    list_->setWrapping(!table_);
    list_->setResizeMode(QListView::Adjust);
    // The model has not changed, so the view has no reason of its own to ask for sizes again.
    // Without this call, rows would keep the geometry of the previous mode.
    list_->doItemsLayout();
    list_->viewport()->update();
    // Count cards are built compact or full from phone_, so they have to be made again after it is
    // set. syncTexts follows for the same reason and also fills the fields just built.
    rebuildCounts();
    syncTexts();
    if (fab_) ModulePageUi::placeFabAboveBar(fab_, nullptr, false);  // the bottom start corner
}

QWidget* BonCommandePage::buildFilters(bool phone) {
    // Both values are noted at the moment of building, and relayout compares the state with them
    // to decide on a rebuild. The wide branch leaves them alone: there foldChanged is false
    // whatever they hold, and a return to the phone rebuilds through the change of phone_.
    if (phone) {
        // Folded on a phone: five fields over the list leave it a strip.
        filtersOpen_ = state_->filtersExpanded();
        filtersActive_ = state_->activeFilters();
        // A folded bar gets no fields at all, just the number of active filters. Its two callbacks
        // change the state, and the page then follows through the changed signal.
        QWidget* folded = PosMobileListUi::collapsibleFilters(
            filtersActive_, filtersOpen_ ? buildFilterFields(true) : nullptr, true, filtersOpen_, [this] { state_->reset(); },
            [this] { state_->toggleFilters(); });
        folded->setObjectName(QStringLiteral("bonCommandeFilters"));
        return folded;
    }
    auto* card = new Card;
    card->setObjectName(QStringLiteral("bonCommandeFilters"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(Card::shadowMargins() + QMargins(6, 6, 6, 6));
    l->addWidget(buildFilterFields(false));
    return card;
}

// Creates the five filter fields, wires each to the state and places them in a grid. Starting
// texts come from the state, so a rebuild in the middle of a search keeps what was typed.
QWidget* BonCommandePage::buildFilterFields(bool phone) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("bonCommandeFilterFields"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    numero_ = new QLineEdit;
    numero_->setObjectName(QStringLiteral("filterNumero"));
    numero_->setClearButtonEnabled(true);
    // Set before the connection below, so filling the field does not count as typing.
    numero_->setText(state_->numeroText());
    // The comparison ends the round trip with syncTexts: when that writes the state's text into
    // the field, the signal fires with an equal text and stops here.
    connect(numero_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != state_->numeroText()) state_->setNumeroText(t);
    });
    QWidget* numero = ModulePageUi::fieldDecoration(numero_, bcPageText("filter_by_number"), QStringLiteral("search"));

    // The helper hands back the field through dates_, so syncTexts can write the range into it.
    // Clearing passes an empty range, which syncTexts shows as the placeholder label.
    QWidget* datesBox = FilterFields::dateRange(bcPageText("filter_by_date"), QStringLiteral("filterDates"), [this] { pickDates(); },
                                                [this] { state_->setDateRange(std::nullopt); }, &dates_);
    // The callbacks give the field its suggestions, the full list of users, what to do on a
    // choice, whether one is chosen and how to clear it. The field keeps no filter itself; the
    // state does.
    QWidget* userField = FilterFields::users(
        bcPageText("filter_by_user"), QStringLiteral("filterUser"),
        {[this](const QString& text) { return state_->userSuggestions(text); }, [this]() -> const std::vector<Utilisateur>& { return state_->users(); },
         [this](const Utilisateur& u) { state_->chooseUser(u); }, [this] { return state_->userId().has_value(); }, [this] { state_->clearUser(); }},
        &user_);

    MakeForm::AutocompleteSpec suppliers;
    suppliers.label = bcPageText("filter_by_supplier");
    suppliers.listOnFocus = true;
    // Suggestions travel as ids, not as whole suppliers. The two callbacks below look the id up in
    // the state's current list, so a row shows the present name, and an id that has left the list
    // gives an empty text and selects nothing.
    suppliers.source = [this](const QString& text) {
        QList<QVariant> out;
        for (const Fournisseur& f : state_->fournisseurSuggestions(text)) out << QVariant(f.id);
        return out;
    };
    suppliers.rowText = [this](const QVariant& v) {
        for (const Fournisseur& f : state_->fournisseurs())
            if (f.id == v.toString()) return f.nom;
        return QString();
    };
    suppliers.onSelected = [this](const QVariant& v) {
        for (const Fournisseur& f : state_->fournisseurs())
            if (f.id == v.toString()) state_->chooseFournisseur(f);
    };
    QWidget* supplierField = MakeForm::autocomplete(suppliers, &fournisseur_);
    fournisseur_->setObjectName(QStringLiteral("filterFournisseur"));
    fournisseur_->setClearButtonEnabled(true);
    // Typing alone does not change the supplier filter; picking a row sets it and emptying the
    // field removes it. The test for a chosen supplier keeps the clear() in syncTexts from asking
    // the state to clear a second time.
    connect(fournisseur_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() && state_->fournisseurId()) state_->clearFournisseur();
    });

    statut_ = new QComboBox;
    statut_->setObjectName(QStringLiteral("filterStatut"));
    statut_->setPlaceholderText(bcPageText("filter_by_status"));
    // The enum value is stored as the item's data, so the choice is read back from there and does
    // not depend on the position or the translated text.
    for (StatutBonCommande s : BCPP::statuts()) statut_->addItem(BCPP::statut(s).texte, int(s));
    // Index -1 means that no status is chosen, and the box shows its placeholder.
    statut_->setCurrentIndex(-1);
    // activated fires on the user's choice and not on setCurrentIndex, so resetting the box in
    // syncTexts does not set a filter.
    connect(statut_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (i >= 0) state_->chooseStatut(StatutBonCommande(statut_->itemData(i).toInt()));
    });
    auto* statutBox = new QWidget;
    auto* sv = new QVBoxLayout(statutBox);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(2);
    auto* statutLabel = new QLabel(bcPageText("filter_by_status"), statutBox);
    Theme::setLook(statutLabel, "fieldLabel");
    sv->addWidget(statutLabel);
    sv->addWidget(statut_);

    // On a wide page this order is the order of the columns, from number to status, each with an
    // equal share of the width.
    const QList<QWidget*> fields{numero, datesBox, userField, supplierField, statutBox};
    if (phone) {
        grid->addWidget(numero, 0, 0);
        grid->addWidget(datesBox, 0, 1);
        // The user and supplier fields each take the width: their labels do not fit half a phone.
        grid->addWidget(userField, 1, 0, 1, 2);
        grid->addWidget(supplierField, 2, 0, 1, 2);
        grid->addWidget(statutBox, 3, 0, 1, 2);
    } else {
        for (int i = 0; i < fields.size(); ++i) {
            grid->addWidget(fields[i], 0, i);
            grid->setColumnStretch(i, 1);
        }
    }
    return box;
}

// Writes the state into the widgets, and can be called at any moment because it compares before it
// sets. Setting an equal text again would move the cursor of someone typing.
void BonCommandePage::syncTexts() {
    title_->setText(state_->title(!phone_));
    if (dates_) {
        // Ends on the same date show as one day. A range from 3 March 00:00:00 to 3 March 23:59:59
        // has 3 March at both ends and gives a single date, while 3 to 5 March gives both with a
        // dash between.
        if (const auto& r = state_->dateRange())
            dates_->setText(r->first.date() == r->second.date()
                                ? DateBounds::dayMonthYear(r->first.date())
                                : DateBounds::dayMonthYear(r->first.date()) + QStringLiteral(" - ") + DateBounds::dayMonthYear(r->second.date()));
        else dates_->setText(bcPageText("filter_by_date"), true);
    }
    if (numero_ && numero_->text() != state_->numeroText()) numero_->setText(state_->numeroText());
    // With no id, the field is emptied just when the state holds no text either. A text the state
    // still has may be a search under way, and that is left in place.
    if (user_ && !state_->userId() && !user_->text().isEmpty() && state_->userText().isEmpty()) user_->clear();
    if (fournisseur_ && !state_->fournisseurId() && !fournisseur_->text().isEmpty() && state_->fournisseurText().isEmpty()) fournisseur_->clear();
    // Once an id is chosen the state's text wins, so a half-typed search is replaced by the chosen
    // name. The supplier field below follows the same rule.
    if (user_ && state_->userId() && user_->text() != state_->userText()) user_->setText(state_->userText());
    if (fournisseur_ && state_->fournisseurId() && fournisseur_->text() != state_->fournisseurText()) fournisseur_->setText(state_->fournisseurText());
    if (statut_ && !state_->statut()) statut_->setCurrentIndex(-1);
}

// Replaces the whole strip instead of updating the labels, since a count can change between
// spinner, error and number, which are different widgets.
void BonCommandePage::rebuildCounts() {
    dropWidget(counts_);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("bonCommandeCounts"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Paired with BCPP::statuts() by position: the first status takes orange, the second green,
    // and so on. A status added there needs a family here at the same place, or the index runs
    // past the end.
    const std::vector<BCPP::Famille> families{BCPP::Famille::orange, BCPP::Famille::vert, BCPP::Famille::bleu, BCPP::Famille::rouge};
    int i = 0;
    for (StatutBonCommande s : BCPP::statuts()) {
        // The title above a count is in its number: "1 Validé", "2 Validés".
        const BonCommandePageState::Count count = state_->count(s);
        // Without a usable number the title takes the plural form, by passing 2. Otherwise the
        // real value picks the form, so 1 gives the singular.
        QWidget* card = countCard(countIcon(s), CountText::tr(QString::fromLatin1(countKey(s)), count.loading || count.failed ? 2 : count.value), count,
                                  BonCommandeItemDelegate::colorOf(families[size_t(i++)]), countName(s), phone_);
        // On a phone the cards keep their natural width inside the strip; on a wide page they
        // share the row equally.
        row->addWidget(card, phone_ ? 0 : 1);
    }
    counts_ = ModulePageUi::figureStrip(strip, phone_, QStringLiteral("bonCommandeCountsStrip"));
    countsHost_->addWidget(counts_);
}

// Opens the calendar on the first day of the current range, or on today when there is none, and
// marks that range. Nothing changes unless a pair of dates comes back.
void BonCommandePage::pickDates() {
    const QDate today = QDate::currentDate();
    auto* dialog = new CalendarDialog(state_->dateRange() ? state_->dateRange()->first.date() : today, true, QDate(2023, 1, 1), QDate(2100, 1, 1),
                                      window());
    if (const auto& r = state_->dateRange()) dialog->setRange(r->first.date(), r->second.date());
    dialog->onPicked([this](const QVariant& v) {
        // The days become full timestamps so that the last one counts whole. Picking 5 and 7 March
        // gives 5 March 00:00:00 to 7 March 23:59:59; with midnight at both ends, the orders of 7
        // March would fall outside.
        const QVariantList pair = v.toList();
        if (pair.size() == 2)
            state_->setDateRange(BonCommandePageState::DateRange{QDateTime(pair[0].toDate(), QTime(0, 0)), QDateTime(pair[1].toDate(), QTime(23, 59, 59))});
    });
    dialog->open();
}

// The point is in the coordinates of the list's viewport, like visualRect and the squares compared
// with it. The squares come from the delegate that paints the buttons, so they must be asked for
// the same row rectangle and order. A row that has gone from the list gives no order, and the tap
// does nothing.
void BonCommandePage::tapRow(int row, const QPoint& inRow) {
    const std::optional<BonCommande> order = state_->orderAt(row);
    if (!order) return;
    const QRect rect = list_->visualRect(state_->list()->index(row));
    for (const auto& [action, square] : delegate_->actionRects(rect, *order))
        if (square.contains(inRow)) {
            // The button's lower left corner becomes a screen position, so that a menu opens right
            // under it.
            runAction(action, *order, list_->viewport()->mapToGlobal(square.bottomLeft()));
            return;
        }
    openDetail(*order);
}

// Sends an action to its method. The position matters for printing alone, which first asks for the
// format in a menu; the other actions open a dialog, a sheet or a screen.
void BonCommandePage::runAction(BcAction action, const BonCommande& order, const QPoint& at) {
    switch (action) {
    case BcAction::imprimer: {
        // popup returns at once, so the menu lives on the heap and deletes itself on closing. Its
        // entries copy the order because they run after this call has returned and the caller's
        // reference may be gone.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(Icons::icon(QStringLiteral("picture_as_pdf"), Theme::info, 18), table_ ? bcPageText("print_pdf") : QStringLiteral("Imprimer PDF"),
                        this, [this, order] { printPdf(order); });
        menu->addAction(Icons::icon(QStringLiteral("receipt"), Theme::successGreen, 18),
                        table_ ? bcPageText("thermal_receipt") : bcPageText("purchase_order_thermal_receipt"), this, [this, order] { printThermal(order); });
        menu->popup(at);
        return;
    }
    case BcAction::valider: confirmValider(order); return;
    case BcAction::annuler: confirmAnnuler(order); return;
    case BcAction::partager: BonCommandeShareSheet::show(window(), documents_, order); return;
    case BcAction::paiements: openPayments(order); return;
    case BcAction::recevoir: openReception(order); return;
    }
}

// Shows one order in a sheet, with callbacks for its two prints and its payments. The order is
// copied into each callback, as the sheet stays open long after the caller's reference has ended.
void BonCommandePage::openDetail(const BonCommande& order) {
    BonCommandeDetailView::Actions actions;
    // Each closes the sheet first, then starts its work.
    const auto closing = [this](std::function<void()> then) {
        return [this, then = std::move(then)] {
            ModalOverlay::closeTop(QVariant(), this);
            then();
        };
    };
    actions.printPdf = closing([this, order] { printPdf(order); });
    actions.printThermal = closing([this, order] { printThermal(order); });
    actions.payments = closing([this, order] { openPayments(order); });
    auto* view = new BonCommandeDetailView(order, state_->shop().devise, actions);
    ModulePageUi::showSheet(view, window(), QStringLiteral("description"), QString(), order.numero, 0.8);
}

// Asks first and changes the order just on confirmation. The number is put in by replacing
// {numero} in the translated sentence, so each language can place it where it likes; a translation
// without that mark shows no number.
void BonCommandePage::confirmValider(const BonCommande& order) {
    MessageBox::ConfirmOptions o;
    o.onConfirmText = bcPageText("validate_button");
    o.onConfirmColor = Theme::successGreen;
    MessageBox::confirm(
        bcPageText("validate_confirm").replace(QStringLiteral("{numero}"), order.numero),
        [this, order] {
            ModalOverlay::closeTop(QVariant(), window());
            // The dialog is closed before the change starts, so it cannot be confirmed twice. The
            // small coroutine turns the task's bool into the void task that runInBackground takes.
            // The result is not read here; the state reports to the user through its toast signal.
            QCoro::Task<bool> changing = state_->valider(order);
            runInBackground([](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(std::move(changing)));
        },
        bcPageText("validate_purchase_order"), o, window());
}

// Works like confirmValider, with both buttons labelled: a button reading "cancel" would be
// ambiguous in a question about cancelling an order.
void BonCommandePage::confirmAnnuler(const BonCommande& order) {
    MessageBox::ConfirmOptions o;
    o.onConfirmText = bcPageText("yes");
    o.onCancelText = bcPageText("no");
    MessageBox::confirm(
        bcPageText("cancel_confirm").replace(QStringLiteral("{numero}"), order.numero),
        [this, order] {
            ModalOverlay::closeTop(QVariant(), window());
            QCoro::Task<bool> changing = state_->annuler(order);
            runInBackground([](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(std::move(changing)));
        },
        bcPageText("cancel_purchase_order"), o, window());
}

// Returns at once while the document is made in the background. A failure goes to the log under
// the given name, and so does one of the ticket below.
void BonCommandePage::printPdf(const BonCommande& order) {
    runInBackground(documents_->printPdf(order), logBackgroundFailure(QStringLiteral("purchase order PDF")));
}

void BonCommandePage::printThermal(const BonCommande& order) {
    runInBackground(documents_->printThermal(order), logBackgroundFailure(QStringLiteral("purchase order ticket")));
}

// The coroutine is a lambda without captures, and this matters: its parameters are copied into the
// coroutine's frame, while captures would die with the temporary lambda at the first suspension.
// The QPointer turns null if the page is destroyed while the form is open, and the answer is then
// ignored.
void BonCommandePage::openForm() {
    // A created order restarts the list; a closed form changes nothing.
    runInBackground([](QPointer<BonCommandePage> self, QCoro::Task<std::optional<QString>> asking) -> QCoro::Task<void> {
        const std::optional<QString> created = co_await asking;
        if (self && created) self->state_->renewListKey();
    }(QPointer<BonCommandePage>(this), nav_.open<BonCommandeFormScreen>(BonCommandeFormScreen::Args{state_->shop()})));
}

void BonCommandePage::openPayments(const BonCommande& order) {
    // Each recorded payment restarts the list, which reads the order again.
    runInBackground([](QPointer<BonCommandePage> self, QCoro::Task<std::optional<bool>> asking) -> QCoro::Task<void> {
        const std::optional<bool> saved = co_await asking;
        // There are three outcomes: no answer when the form was closed, false, and true. Just the
        // last one renews the list, and openReception follows the same rule.
        if (self && saved && *saved) self->state_->renewListKey();
    }(QPointer<BonCommandePage>(this), nav_.open<BonCommandePaiementScreen>(BonCommandePaiementScreen::Args{order, state_->shop()})));
}

// receptionChoices_ is shared, not copied, so what one reception writes into it is there for the
// next. The shared pointer also keeps it alive for a reception that outlasts the page.
void BonCommandePage::openReception(const BonCommande& order) {
    // The expense choices stay from one reception to the next while the screen lives.
    runInBackground([](QPointer<BonCommandePage> self, QCoro::Task<std::optional<bool>> asking) -> QCoro::Task<void> {
        const std::optional<bool> received = co_await asking;
        if (self && received && *received) self->state_->renewListKey();
    }(QPointer<BonCommandePage>(this),
      nav_.open<BonCommandeReceptionScreen>(BonCommandeReceptionScreen::Args{order, state_->shop(), receptionChoices_})));
}
