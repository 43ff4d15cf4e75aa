/*
 * Builds the supplier directory once in the constructor and afterwards only refreshes it from the
 * page state's signals. relayout decides between phone and desktop and between cards and table,
 * replaces the table header and sets the delegate; rebuildStats replaces the strip of totals, and
 * syncBar the currency code and the layout icon. Nothing is laid out until the page has a real
 * size, which laidOut_ records. Taps on the painted rows come back through tapRow, which leads to
 * the detail page, the form or the deletion. Work that waits runs in coroutines holding a
 * QPointer, because the page may close meanwhile.
 */
#include "suppliers/ui/fournisseur_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shell/ui/module_page_frame.h"
#include "suppliers/fournisseur_page_state.h"
#include "suppliers/ui/fournisseur_devise_sheet.h"
#include "suppliers/ui/fournisseur_form_sheet.h"
#include "suppliers/ui/fournisseur_item_delegate.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FpAction = FournisseurItemDelegate::Action;

QString fpText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// One figure of the header: its icon and title, the value below in its colour.
QWidget* fpStatCard(const QString& icon, const QString& title, const QString& value, const QColor& color, const char* name) {
    auto* card = new Card;
    card->setObjectName(QString::fromLatin1(name));
    card->setBorderColor(Theme::alpha(color, 0.35));
    auto* v = new QVBoxLayout(card);
    // The card draws its shadow inside its own rectangle, so the padding comes on top of the
    // shadow's margins.
    v->setContentsMargins(Card::shadowMargins() + QMargins(12, 8, 12, 8));
    v->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(Icons::label(icon, color, 18, card));
    auto* t = new QLabel(title, card);
    t->setFont(Theme::font(12, 600));
    t->setWordWrap(true);
    Theme::setTone(t, Theme::Tone::slate);
    head->addWidget(t, 1);
    v->addLayout(head);
    auto* l = new QLabel(value, card);
    l->setObjectName(QStringLiteral("statValue"));
    l->setFont(Theme::font(17, 800));
    Theme::setTone(l, Theme::toneOf(color));
    v->addWidget(l);
    return card;
}
}  // namespace

FournisseurPage::FournisseurPage(SupplierSources sources, Boutique shop, bool withDrawer, Navigator& nav, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new FournisseurPageState(sources, std::move(shop), this)), nav_(nav), toasts_(toasts) {
    setObjectName(QStringLiteral("FournisseurPage"));
    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("fournisseurSearch"));
    search_->setPlaceholderText(fpText("search_supplier"));
    search_->setClearButtonEnabled(true);  // present only while the field holds text
    // An emptied field, by hand or by its clear button, ends the search instead of searching for
    // an empty text.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) state_->clearSearch();
        else state_->setSearchText(t);
    });
    body->addWidget(ModulePageUi::fieldDecoration(search_, QString(), QStringLiteral("search")));
    // Two lasting places between the search and the list: the strip and the table header are
    // deleted and built again, and each returns to its own spot.
    for (QVBoxLayout** host : {&statsHost_, &headerHost_}) {
        *host = new QVBoxLayout;
        (*host)->setContentsMargins(0, 0, 0, 0);
        body->addLayout(*host);
    }

    list_ = ModulePageUi::paintedList(QStringLiteral("fournisseurList"), 80);  // room for the floating button
    // A card's height follows its width (a name on two lines): laid out again as the width changes.
    list_->setResizeMode(QListView::Adjust);
    // setItemDelegate does not take ownership, so the list is made the parent and frees the
    // delegate.
    delegate_ = new FournisseurItemDelegate(*state_, list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(state_->list());
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) { tapRow(row, at); });
    QueryListModel* model = state_->list();
    // Texts are recorded by row number; once rows are replaced, reordered or removed, a number may
    // stand for another supplier.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { delegate_->forgetDrawn(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { delegate_->forgetDrawn(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { delegate_->forgetDrawn(); });

    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("local_shipping");
    texts.emptyTitle = fpText("no_supplier_found");
    texts.emptySubtitle = fpText("start_by_adding_first_supplier");
    // Read once: the add buttons follow the right held when the page was built, whereas the
    // delegate asks for the edit and delete rights each time it places the buttons.
    const bool mayCreate = state_->canCreate();
    status_ = new ModelStatusView(
        model, list_,
        [this, texts, mayCreate]() -> QWidget* {
            // Stays null without the right to create, and the empty state is then built with no
            // button.
            QPushButton* add = nullptr;
            if (mayCreate) {
                add = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::onBrand, 20), fpText("add_supplier"));
                add->setObjectName(QStringLiteral("emptyAddSupplier"));
                Theme::setLook(add, "primary");
                connect(add, &QPushButton::clicked, this, [this] { openForm(); });
            }
            return ModulePageUi::emptyState(texts.emptyIcon, texts.emptyTitle, add, texts.emptySubtitle);
        },
        texts);
    status_->setObjectName(QStringLiteral("fournisseurListStatus"));
    auto* listCard = new Card(content_);
    auto* lv = new QVBoxLayout(listCard);
    lv->setContentsMargins(Card::shadowMargins());
    lv->addWidget(status_);
    body->addWidget(listCard, 1);

    ModulePageSetup setup;
    setup.title = fpText("suppliers");
    setup.shop = state_->shop();
    setup.withDrawer = withDrawer;
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    deviseButton_ = frame_->addBarAction(QStringLiteral("currency_exchange"), QStringLiteral("fournisseurDevise"), fpText("display_currency"),
                                         [this] { chooseCurrency(); });
    // The chosen code beside its icon: the bar's square buttons hold an icon only.
    deviseButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    deviseButton_->setIconSize(QSize(20, 20));
    deviseButton_->setFont(Theme::font(14, 700));
    Theme::setTone(deviseButton_, Theme::Tone::onBrand);
    layoutToggle_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("fournisseurLayout"), QString(), [this] {
        state_->toggleLayout();
        // Forced, so that the header, the delegate and the rows are set again even if relayout's
        // own comparison finds nothing new.
        relayout(true);
    });

    if (mayCreate) {
        QPushButton* fab = ModulePageUi::fab(fpText("add_supplier"), [this] { openForm(); });
        fab->setObjectName(QStringLiteral("fournisseurAdd"));
        // The button floats over the content and sits in no layout, so it has to be placed by hand
        // whenever content_ is resized; the event filter does that.
        fab->setParent(content_);
        fab_ = fab;
        content_->installEventFilter(this);
    }

    // relayout(false) returns early when the layout is unchanged, so the repaint is asked for
    // separately to show new data in the same rows.
    connect(state_, &FournisseurPageState::changed, this, [this] {
        syncBar();
        relayout(false);
        list_->viewport()->update();
    });
    // Before the first layout phone_ is not known yet; that layout builds the strip itself.
    connect(state_, &FournisseurPageState::statistiquesChanged, this, [this] {
        if (laidOut_) rebuildStats();
    });
    // A repaint is enough: sizeHint reserves the banner's height whether or not the balance is
    // known.
    connect(state_, &FournisseurPageState::soldeChanged, this, [this] { list_->viewport()->update(); });
    // waiting_ remembers that the dialog is up, so that the destructor can take it down if the
    // page goes first.
    connect(state_, &FournisseurPageState::busyChanged, this, [this](bool busy) {
        waiting_ = busy;
        MakeForm::waitWidget(busy);
    });
    connect(state_, &FournisseurPageState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    syncBar();
    // Even when forced, relayout does nothing while the page has neither been shown nor sized; the
    // first resize or show event then does the work.
    relayout(true);
}

FournisseurPage::~FournisseurPage() {
    // A change still counted or written when the page goes leaves no wait dialog behind.
    if (waiting_) MakeForm::waitWidget(false);
}

bool FournisseurPage::phone() const {
    const QWidget* w = window();
    // The visible window counts rather than the page, which may be narrower than it; before the
    // window is shown only the page's own size is at hand.
    const QSize size = w && w->isVisible() ? w->size() : this->size();
    return isMobile(ScreenMetrics{QSizeF(size), 1.0});
}

void FournisseurPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

void FournisseurPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches a page that was sized before it was shown, since phone() may judge differently once
    // the window is visible.
    relayout(false);
}

// Reads list_ for whatever object is watched, so the filter may only be installed after the list
// exists. The events are observed and passed on, not swallowed.
bool FournisseurPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize && fab_) ModulePageUi::placeFabAboveBar(fab_, nullptr, false);
    if (watched == list_->viewport() && event->type() == QEvent::Resize && !table_) {
        // The rows' heights were measured at the former width: placed again once it settles.
        QTimer::singleShot(0, list_, [list = list_] { list->doItemsLayout(); });
    }
    return QWidget::eventFilter(watched, event);
}

void FournisseurPage::syncBar() {
    deviseButton_->setText(state_->devise().devise());
    // Icon 20, gap 6, text, and 20 of padding: a code 30 pixels wide gives 20 + 6 + 30 + 20 = 76.
    // The size is fixed, so it has to be worked out again when the currency changes.
    const int width = 20 + 6 + QFontMetrics(deviseButton_->font()).horizontalAdvance(deviseButton_->text()) + 20;
    deviseButton_->setFixedSize(qMax(44, width), 44);
    // The icon shows the layout a tap leads to, not the present one.
    layoutToggle_->setIcon(Icons::icon(state_->tableView() ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
}

void FournisseurPage::relayout(bool force) {
    // Not yet given a size: the default one would read as a phone and drop the table choice.
    if (!isVisible() && !testAttribute(Qt::WA_Resized)) return;
    const bool nowPhone = phone();
    const bool table = state_->showTable(nowPhone);
    // Called on every resize and state change; without this test each of them would rebuild the
    // header and lay out all the rows.
    if (!force && laidOut_ && nowPhone == phone_ && table == table_) return;
    // Has to be worked out before phone_ is overwritten below. The first layout counts as a
    // change, which is what builds the strip.
    const bool phoneChanged = !laidOut_ || nowPhone != phone_;
    laidOut_ = true;
    phone_ = nowPhone;
    table_ = table;
    frame_->setTitleLook(phone_ ? "appBarTitleSmall" : "appBarTitleMedium");
    // A phone has no layout button; showTable is told about the phone and decides on its own.
    layoutToggle_->setVisible(!phone_);
    syncBar();
    dropWidget(header_);
    if (table_) {
        header_ = FournisseurItemDelegate::header();
        headerHost_->addWidget(header_);
    }
    // Before doItemsLayout: sizeHint reads this flag, and in the other order the rows would be
    // measured for the former layout.
    delegate_->setTable(table_);
    list_->doItemsLayout();
    list_->viewport()->update();
    // The strip depends on phone or desktop but not on cards or table, so a mere switch of layout
    // keeps it.
    if (phoneChanged || !stats_) rebuildStats();
    if (fab_) ModulePageUi::placeFabAboveBar(fab_, nullptr, false);
}

void FournisseurPage::rebuildStats() {
    dropWidget(stats_);
    // Three outcomes: a failed load shows nothing, a running one a spinner, a finished one the
    // four figures.
    const FournisseurPageState::Statistiques& s = state_->statistiques();
    if (s.failed) return;  // no header: the list stands alone
    if (s.loading) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("fournisseurStatsLoading"));
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 4, 0, 4);
        h->addStretch(1);
        h->addWidget(new Spinner(18, 2, Theme::brand));
        h->addStretch(1);
        stats_ = holder;
        statsHost_->addWidget(stats_);
        return;
    }
    const FournisseurDeviseAffichage& d = state_->devise();
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("fournisseurStats"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Nothing owed, or a balance in the shop's favour, is green: 0 and -20 are green, 150 is
    // orange.
    const QColor owed = s.solde.montantDu <= 0 ? Theme::successGreen : Theme::orange;
    const QList<QWidget*> cards{
        fpStatCard(QStringLiteral("local_shipping"), s.countTitle(), QString::number(s.count), Theme::info, "statSuppliers"),
        fpStatCard(QStringLiteral("shopping_cart"), fpText("total_purchases"), d.montant(s.solde.totalAchats), Theme::brand, "statPurchases"),
        fpStatCard(QStringLiteral("payments"), fpText("total_paid_supplier"), d.montant(s.solde.totalPaye), Theme::successGreen, "statPaid"),
        fpStatCard(QStringLiteral("account_balance_wallet"), fpText("supplier_amount_owed"), d.montant(s.solde.montantDu), owed, "statOwed"),
    };
    for (QWidget* card : cards) {
        // On a phone the cards keep their width, 4 * 180 + 3 * 10 = 750 in all, whatever the
        // screen; elsewhere they share the width equally.
        if (phone_) card->setFixedWidth(180);
        row->addWidget(card, phone_ ? 0 : 1);
    }
    stats_ = ModulePageUi::figureStrip(strip, phone_, QStringLiteral("fournisseurStatsStrip"));
    statsHost_->addWidget(stats_);
}

void FournisseurPage::tapRow(int row, const QPoint& inRow) {
    // Looked up at the moment of the tap; a row that no longer has a supplier is ignored.
    const std::optional<Fournisseur> f = state_->fournisseurAt(row);
    if (!f) return;
    // visualRect gives viewport coordinates and the squares are built from it, so inRow has to be
    // in those coordinates too, not relative to the row's corner.
    const QRect rect = list_->visualRect(state_->list()->index(row));
    for (const auto& [action, square] : delegate_->actionRects(rect))
        if (square.contains(inRow)) {
            switch (action) {
            case FpAction::voir: openDetail(*f); return;
            case FpAction::modifier: openForm(*f); return;
            case FpAction::supprimer: askDelete(*f); return;
            }
        }
    // No button was hit, so the row itself was meant.
    openDetail(*f);
}

// Without a supplier the sheet opens for a new one; both add buttons call it that way.
void FournisseurPage::openForm(std::optional<Fournisseur> fournisseur) { FournisseurFormSheet::show(*state_, window(), std::move(fournisseur)); }

void FournisseurPage::chooseCurrency() { FournisseurDeviseSheet::show(state_->devise(), window()); }

void FournisseurPage::openDetail(const Fournisseur& fournisseur) {
    runInBackground(state_->ouvrirDetail(nav_, fournisseur), logBackgroundFailure(QStringLiteral("supplier page")));
}

void FournisseurPage::askDelete(const Fournisseur& fournisseur) {
    // The lambda captures nothing and gets the page and the supplier as parameters: a coroutine
    // copies its parameters into its own frame, while captures would die with the lambda at the
    // end of this statement.
    runInBackground(
        [](QPointer<FournisseurPage> self, Fournisseur f) -> QCoro::Task<void> {
            if (!self) co_return;
            auto asking = self->state_->demanderSuppression(f);
            const FournisseurPageState::Suppression answer = co_await asking;
            // The page may have closed during the wait, so self is tested before anything is read
            // through it. Any answer but confirmer ends here, without a question.
            if (!self || answer.issue != FournisseurPageState::Suppression::Issue::confirmer) co_return;
            MessageBox::confirm(
                answer.message,
                [self, f] {
                    // The question can stay open for any length of time, so the page is tested
                    // anew when the user agrees.
                    if (!self) return;
                    // The question is closed before the deletion starts, so that closeTop meets it
                    // and not a dialog opened by the deletion.
                    ModalOverlay::closeTop(QVariant(), self->window());
                    // Again handed over as parameters, so the deletion needs nothing from this
                    // callback once it has suspended.
                    runInBackground(
                        [](QPointer<FournisseurPage> page, Fournisseur gone) -> QCoro::Task<void> {
                            if (!page) co_return;
                            auto removing = page->state_->supprimer(gone);
                            co_await removing;
                        }(self, f),
                        logBackgroundFailure(QStringLiteral("supplier deletion")));
                },
                fpText("delete_supplier"), {}, self->window());
        }(QPointer<FournisseurPage>(this), fournisseur),
        logBackgroundFailure(QStringLiteral("supplier deletion")));
}
