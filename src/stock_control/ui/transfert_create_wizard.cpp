/*
 * Leads the user through creating a transfer in three steps: the destination shop, the products
 * with their quantities, then a summary with a note. The choices live in
 * TransfertCreateWizardState; the widgets send user input to it and redraw from it in refresh()
 * when it signals a change. open() places the wizard in a bottom sheet and closes that sheet on
 * the wizard's signals. The constructor builds the pages once, and later refreshes replace just
 * the parts whose content depends on the state.
 */
#include "stock_control/ui/transfert_create_wizard.h"

#include "catalogue/produit_keys.h"
#include "foundation/query_list_model.h"
#include "stock/ui/entrepot_wizard_frame.h"
#include "stock_control/transfert_create_wizard_state.h"
#include "stock_control/ui/transfert_produit_delegate.h"
#include "stock_control/ui/transfert_quantite_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/entrance_animation.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
using TransfertWizardStep = TransfertCreateWizardState::Step;
const QString kTransfertWizardErreur = QStringLiteral("Erreur");
constexpr int kTransfertWizardWide = 768;

// Plain text format keeps shop and product names literal: a name containing "<b>" shows those
// characters instead of being read as markup.
QLabel* transfertWizardLabel(const QString& text, int size, int weight, const QColor& color, QWidget* parent = nullptr, bool wrap = true) {
    auto* l = HeadingKit::label(text, {Theme::font(size, weight), color, 0}, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

// A step's title and subtitle, the title's row open for what stands beside it.
QHBoxLayout* transfertWizardHeading(QVBoxLayout* page, const QString& title, QLabel** subtitleOut, const QString& subtitle) {
    const Theme::TypeScale& type = Theme::tokens().type;
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::tokens().spacing.base);
    // The stretch of 1 lets the title take the free width, which pushes a widget the caller adds
    // to the returned row against the right edge.
    row->addWidget(transfertWizardLabel(title, type.title, 800, Theme::darkText), 1);
    page->addLayout(row);
    QLabel* sub = transfertWizardLabel(subtitle, type.body, 500, Theme::slate);
    page->addWidget(sub);
    // A caller whose subtitle changes later asks for the label; the other steps pass null.
    if (subtitleOut) *subtitleOut = sub;
    return row;
}

}  // namespace

// The order matters: the frame must exist before its pages are filled, buildProducts() must create
// list_ before linesChanged is connected to its viewport, and the first refresh() needs the
// widgets of all three steps.
TransfertCreateWizard::TransfertCreateWizard(StockControlSources sources, ToastCenter& toasts, Boutique source, QWidget* parent)
    : QWidget(parent), state_(new TransfertCreateWizardState(sources, std::move(source), this)), toasts_(toasts) {
    setObjectName(QStringLiteral("transfertCreateWizard"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    // Three empty names give the frame its three steps.
    frame_ = new EntrepotWizardFrame({QString(), QString(), QString()}, this);
    // The step's name stands in the header: the frame's labels under the bar would repeat it.
    for (QLabel* label : frame_->stepLabels()) label->hide();
    frame_->backButton()->setText(QStringLiteral("Précédent"));
    outer_->addWidget(frame_, 1);
    connect(frame_, &EntrepotWizardFrame::primaryPressed, this, &TransfertCreateWizard::primary);
    connect(frame_, &EntrepotWizardFrame::backPressed, this, &TransfertCreateWizard::back);

    // Step 1
    QVBoxLayout* p1 = frame_->page(TransfertWizardStep::boutiqueStep);
    transfertWizardHeading(p1, QStringLiteral("Sélectionnez la boutique de destination"), nullptr,
                           QStringLiteral("Choisissez vers quelle boutique vous souhaitez transférer les produits"));
    shopsBox_ = new QWidget;
    shopsBox_->setObjectName(QStringLiteral("transfertShops"));
    auto* sl = new QVBoxLayout(shopsBox_);
    sl->setContentsMargins(0, 0, 0, 0);
    // The cards' shadow margins already part them.
    sl->setSpacing(0);
    p1->addWidget(shopsBox_);
    p1->addStretch(1);

    buildProducts();
    buildFinalization();

    connect(state_, &TransfertCreateWizardState::changed, this, &TransfertCreateWizard::refresh);
    // A change in the chosen lines just repaints the visible rows, since the delegate asks the
    // state for each quantity as it paints. The model is not reset, so the scroll position holds.
    connect(state_, &TransfertCreateWizardState::linesChanged, list_->viewport(), [this] { list_->viewport()->update(); });
    // Success arrives by this signal and not from the return of create(), which primary() checks
    // for errors alone. The toast is shown before created() is passed on, because open() closes
    // the sheet on that signal.
    connect(state_, &TransfertCreateWizardState::created, this, [this] {
        MakeForm::successMessage(toasts_, QStringLiteral("Transfert créé avec succès"), QStringLiteral("Succès"));
        emit created();
    });
    refresh();
    // The panel fades in as it opens.
    EntranceAnimation::play(sources.clock, this, outer_, {300, 300, 0.0});
}

BottomSheet* TransfertCreateWizard::open(StockControlSources sources, ToastCenter& toasts, Boutique source, QWidget* context) {
    // The sheet is attached to the whole window of the context widget, not to the widget itself. A
    // null context gives it no parent.
    auto* sheet = new BottomSheet(context ? context->window() : nullptr, 0.9, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("transfertCreateSheet"));
    // A tap beside the panel would lose the choices: only its close button leaves.
    sheet->setDismissible(false);
    auto* wizard = new TransfertCreateWizard(std::move(sources), toasts, std::move(source), sheet->panel());
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
    sheet->panelLayout()->addWidget(wizard, 1);
    // The guarded pointer turns a late signal into a no-op if the sheet has already been
    // destroyed.
    QPointer<BottomSheet> s(sheet);
    connect(wizard, &TransfertCreateWizard::closeRequested, sheet, [s] {
        if (s) s->close();
    });
    // Closing with true sets a created transfer apart from the plain close of the header's button.
    connect(wizard, &TransfertCreateWizard::created, sheet, [s] {
        if (s) s->close(true);
    });
    sheet->open();
    return sheet;
}

// Replaces the header when the step has changed and returns true in that case. refresh() uses the
// answer to know that a step has just been entered.
bool TransfertCreateWizard::rebuildHeader() {
    // The test on header_ forces the first build, even if headerStep_ already equals the starting
    // step.
    if (headerStep_ == state_->step() && header_) return false;
    headerStep_ = state_->step();
    dropWidget(header_);
    QPointer<TransfertCreateWizard> self(this);
    header_ = HeadingKit::sheetHeader(QStringLiteral("swap_horiz"), TransfertCreateWizardState::stepName(headerStep_),
                                      QStringLiteral("Nouveau Transfert"), [self] {
                                          if (self) emit self->closeRequested();
                                      });
    header_->setObjectName(QStringLiteral("transfertHeader"));
    // Index 0 keeps the header above the frame, which was added to the layout first.
    outer_->insertWidget(0, header_);
    return true;
}

// Runs on each change of the state, so it must stay cheap and repeatable: the header, frame step,
// shops and categories are each compared with what is already shown before being touched.
void TransfertCreateWizard::refresh() {
    const int step = state_->step();
    const bool enteredStep = rebuildHeader();
    if (frame_->step() != step) frame_->setStep(step);
    buildShops();
    refreshProducts();
    // The lines cannot change on the last step: its summary is built as it is entered.
    if (step == TransfertWizardStep::finalisationStep && enteredStep) buildFinalization();
    // buildFinalization() creates the spinner, hence the null test.
    if (busySpinner_) busySpinner_->setVisible(state_->busy());
    const bool busy = state_->busy();
    const QString text = step == TransfertWizardStep::finalisationStep ? (busy ? QStringLiteral("Création...") : QStringLiteral("Créer le transfert"))
                                                              : QStringLiteral("Suivant");
    // canProceed() is the same test primary() makes when pressed, so the button and its action
    // follow one rule.
    frame_->setFooter(step > TransfertWizardStep::boutiqueStep, !busy, text, state_->canProceed(), false);
}

void TransfertCreateWizard::buildShops() {
    // Rebuilt only when what it shows changes: the load's end or the destination.
    const QString key = QStringLiteral("%1|%2|%3").arg(state_->shopsLoaded()).arg(state_->shopsMessage(),
                                                                                  state_->destination() ? state_->destination()->id : QString());
    // The key joins the loaded flag, the message and the destination's id. It is "0||" while
    // loading with no message and "1||b7" once shop b7 is chosen. Moving between steps leaves it
    // unchanged, so the cards are kept; picking another shop changes it and moves the highlight.
    if (key == shopsBuilt_) return;
    shopsBuilt_ = key;
    // The cast relies on the constructor having given shopsBox_ a QVBoxLayout.
    auto* l = static_cast<QVBoxLayout*>(shopsBox_->layout());
    clearLayout(l);
    const Theme::TypeScale& type = Theme::tokens().type;
    if (!state_->shopsLoaded()) {
        auto* spinner = new Spinner(32, 3, Theme::brand);
        spinner->setObjectName(QStringLiteral("transfertShopsLoading"));
        l->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    // A message takes the place of the cards, so no shop can be tapped while there is one.
    if (const QString message = state_->shopsMessage(); !message.isEmpty()) {
        auto* none = transfertWizardLabel(message, type.control, 600, Theme::slate);
        none->setObjectName(QStringLiteral("transfertNoShop"));
        none->setAlignment(Qt::AlignCenter);
        l->addSpacing(Theme::tokens().spacing.x6);
        l->addWidget(none);
        return;
    }
    // The tap handlers hold a guarded pointer and do nothing once the state is gone.
    QPointer<TransfertCreateWizardState> st(state_);
    for (const Boutique& b : state_->shops()) {
        const bool chosen = state_->destination() && state_->destination()->id == b.id;
        // A card, not a button: its layout gives it the height its wrapped texts need.
        auto* row = new Card;
        row->setObjectName(QStringLiteral("transfertShop_") + b.id);
        row->setCursor(Qt::PointingHandCursor);
        row->setTappable(true);
        row->setBorderColor(chosen ? Theme::brand : Theme::border);
        if (chosen) row->setFill(Theme::alpha(Theme::brand, 0.06));
        auto* rl = new QHBoxLayout(row);
        const QMargins m = Card::shadowMargins();
        // The shadow is part of the card's own rectangle, so its margins are added to the padding.
        // Without them the content would sit too close to the visible edge.
        rl->setContentsMargins(m.left() + 14, m.top() + 10, m.right() + 14, m.bottom() + 10);
        rl->setSpacing(12);
        rl->addWidget(Icons::label(QStringLiteral("store"), chosen ? Theme::brand : Theme::slate, 24, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(transfertWizardLabel(b.nom, type.control, chosen ? 800 : 600, chosen ? Theme::brand : Theme::darkText, row));
        // An absent address and an empty one are treated alike.
        texts->addWidget(transfertWizardLabel(b.adresse && !b.adresse->isEmpty() ? *b.adresse : QStringLiteral("Aucune adresse"), type.small,
                                              500, Theme::slate, row));
        rl->addLayout(texts, 1);
        if (chosen) rl->addWidget(Icons::label(QStringLiteral("check_circle"), Theme::brand, 24, row));
        // The id is copied for the handler, which runs after this loop and must not refer to its
        // shop variable.
        const QString id = b.id;
        connect(row, &Card::tapped, this, [st, id] {
            if (st) st->chooseDestination(id);
        });
        l->addWidget(row);
    }
}

// Runs once, from the constructor. What depends on the state is left empty here and filled by
// refreshProducts(): the subtitle naming the destination, the count pill and the category menu.
void TransfertCreateWizard::buildProducts() {
    QVBoxLayout* p = frame_->page(TransfertWizardStep::produitsStep);
    QHBoxLayout* titleRow = transfertWizardHeading(p, QStringLiteral("Sélectionnez les produits"), &productsSubtitle_, QString());
    countPill_ = new QLabel;
    countPill_->setObjectName(QStringLiteral("transfertCount"));
    Theme::setLook(countPill_, "pill");
    titleRow->addWidget(countPill_, 0, Qt::AlignVCenter);

    // A plain QBoxLayout, because resizeEvent() switches its direction, which a QHBoxLayout is not
    // meant for.
    auto* filters = new QBoxLayout(QBoxLayout::LeftToRight);
    filters_ = filters;
    filters->setSpacing(Theme::tokens().spacing.base);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("transfertSearch"));
    FieldLook::decorate(search_, QStringLiteral("Rechercher un produit..."), QStringLiteral("search"), QString(), FieldBox::Look::Module);
    search_->setClearButtonEnabled(true);
    QPointer<TransfertCreateWizardState> st(state_);
    connect(search_, &QLineEdit::textChanged, this, [st](const QString& t) {
        if (st) st->setSearch(t);
    });
    filters->addWidget(search_, 3);
    categories_ = new QComboBox;
    categories_->setObjectName(QStringLiteral("transfertCategorie"));
    categories_->setPlaceholderText(QStringLiteral("Catégorie"));
    categories_->setMinimumHeight(Theme::tokens().controls.tallButton);
    categories_->setProperty("look", QStringLiteral("module"));
    categories_->setCursor(Qt::PointingHandCursor);
    // activated fires on a user's choice and not when the index is set by code, so
    // buildCategories() can refill the menu without writing a filter back to the state. An entry
    // with invalid data clears the filter.
    connect(categories_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = categories_->itemData(i);
        state_->setCategoryFilter(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    filters->addWidget(categories_, 2);
    p->addLayout(filters);

    list_ = ModulePageUi::paintedList(QStringLiteral("transfertProduits"));
    // Lets the view measure one row and reuse its height for the others, so the delegate must give
    // all rows the same height.
    list_->setUniformItemSizes(true);
    list_->setMinimumHeight(TransfertProduitDelegate::rowHeight * 3);
    list_->setItemDelegate(new TransfertProduitDelegate([st](int row) { return st ? st->produitAt(row) : std::nullopt; },
                                                        [st](const QString& id) { return st ? st->quantityOf(id) : std::nullopt; }, list_));
    list_->setModel(state_->produits());
    // Mouse events reach the viewport and not the list itself, so the filter that tells a tap on
    // the quantity pill from a tap on the row is installed there.
    list_->viewport()->installEventFilter(this);
    ListStateTexts texts;
    texts.emptyTitle = QStringLiteral("Aucun produit disponible");
    texts.emptyIcon = QStringLiteral("inventory_2");
    auto* status = new ModelStatusView(state_->produits(), list_, texts);
    status->setObjectName(QStringLiteral("transfertProduitsStatus"));
    p->addWidget(status, 1);
}

void TransfertCreateWizard::buildCategories() {
    const int generation = int(state_->categories().size());
    if (generation == categoriesBuilt_) return;
    categoriesBuilt_ = generation;
    categories_->clear();
    // The invalid QVariant is what the activated handler reads as no filter.
    categories_->addItem(QStringLiteral("Toutes"), QVariant());
    for (const Categorie& c : state_->categories()) categories_->addItem(c.nom, c.id);
    const std::optional<QString>& chosen = state_->categoryFilter();
    // Index -1 selects nothing, so the "Catégorie" placeholder shows while there is no filter.
    // findData() also gives -1 if the chosen id is not among the entries.
    categories_->setCurrentIndex(chosen ? categories_->findData(*chosen) : -1);
}

void TransfertCreateWizard::refreshProducts() {
    buildCategories();
    const std::optional<Boutique>& dest = state_->destination();
    productsSubtitle_->setText(QStringLiteral("Choisissez les produits à transférer vers ") + (dest ? dest->nom : QString()));
    countPill_->setText(state_->countText());
    // With no line chosen the pill is hidden instead of showing a zero count.
    countPill_->setVisible(state_->lineCount() > 0);
}

// Works in two parts. The first call, from the constructor, creates the card, the note field and
// the spinner. Each call then refills the summary alone, so a note already typed survives going
// back and returning to this step.
void TransfertCreateWizard::buildFinalization() {
    QVBoxLayout* p = frame_->page(TransfertWizardStep::finalisationStep);
    const Theme::TypeScale& type = Theme::tokens().type;
    if (!summary_) {
        transfertWizardHeading(p, QStringLiteral("Finaliser le transfert"), nullptr, QStringLiteral("Vérifiez les détails avant de créer le transfert"));
        summary_ = new Card;
        summary_->setObjectName(QStringLiteral("transfertSummary"));
        static_cast<Card*>(summary_)->setFill(Theme::paleField);
        auto* sl = new QVBoxLayout(summary_);
        const QMargins m = Card::shadowMargins();
        sl->setContentsMargins(m.left() + 14, m.top() + 12, m.right() + 14, m.bottom() + 12);
        sl->setSpacing(Theme::tokens().spacing.s);
        p->addWidget(summary_);
        note_ = new QPlainTextEdit;
        note_->setObjectName(QStringLiteral("transfertNote"));
        note_->setPlaceholderText(QStringLiteral("Ajoutez une note pour ce transfert..."));
        // Room for three lines of text plus the padding above and below and 4 pixels over. With
        // 16-pixel lines and a spacing of 12, that is 48 + 24 + 4 = 76.
        note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 3 + 2 * Theme::tokens().spacing.l + 4);
        Theme::setLook(note_, "paleText");
        QPointer<TransfertCreateWizardState> st(state_);
        // The note is copied to the state at each edit, so primary() can call create() without
        // reading the field.
        connect(note_, &QPlainTextEdit::textChanged, this, [this, st] {
            if (st) st->setNote(note_->toPlainText());
        });
        p->addWidget(new FieldBox(QStringLiteral("Note (optionnel)"), note_, FieldBox::Look::Module));
        busySpinner_ = new Spinner(28, 3, Theme::brand);
        busySpinner_->setObjectName(QStringLiteral("transfertBusy"));
        busySpinner_->hide();
        p->addWidget(busySpinner_, 0, Qt::AlignHCenter);
        p->addStretch(1);
    }
    auto* sl = static_cast<QVBoxLayout*>(summary_->layout());
    // Emptied before refilling, otherwise a second visit to this step would list the products
    // twice.
    clearLayout(sl);
    const std::optional<Boutique>& dest = state_->destination();
    sl->addWidget(transfertWizardLabel(QStringLiteral("Vers: ") + (dest ? dest->nom : QString()), type.control, 700, Theme::darkText, summary_));
    sl->addWidget(transfertWizardLabel(QStringLiteral("Produits sélectionnés (") + QString::number(state_->lineCount()) + QStringLiteral("):"),
                                 type.body, 600, Theme::slateDark, summary_));
    // The lines come as document maps and not as typed records: the name sits in the nested
    // "produit" map, the quantity beside it.
    for (const docdb::Value& v : state_->lignes()) {
        const docdb::Map ligne = v.toMap();
        const QString nom = ligne.value(QStringLiteral("produit")).toMap().value(ProduitKeys::nom).toString();
        sl->addWidget(transfertWizardLabel(QStringLiteral("• ") + nom + QStringLiteral(" - Quantité: ") + QString::number(ligne.value(QStringLiteral("quantite")).toInt()),
                                     type.body, 500, Theme::darkText, summary_));
    }
}

void TransfertCreateWizard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The transfer screens' wide layout starts at 768 pixels of window: narrower, the search
    // takes the whole row and the category menu goes under it.
    const int width = window() ? window()->width() : e->size().width();
    // The window's width decides, not the wizard's own: at 768 the two fields stand side by side,
    // at 767 they are stacked. The event's width serves if there is no window.
    filters_->setDirection(width >= kTransfertWizardWide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Turns a mouse release on a product row into one of two actions: on the quantity pill it edits
// the line, elsewhere on the row it toggles the product. A release below the last row is left to
// the default handling.
bool TransfertCreateWizard::eventFilter(QObject* watched, QEvent* event) {
    if (list_ && watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(e->position().toPoint());
        if (index.isValid()) {
            const std::optional<Produit> produit = state_->produitAt(index.row());
            const std::optional<qint64> q = produit ? state_->quantityOf(produit->id) : std::nullopt;
            // A product that is not chosen has no quantity and therefore no pill to hit. The
            // rectangle comes from the delegate's own pillRect(), so the tap area is not worked
            // out a second time here.
            if (q && TransfertProduitDelegate::pillRect(list_->visualRect(index), *q).contains(e->position().toPoint())) tapQuantity(index.row());
            else tapProduct(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The state decides what a tap means. A chosen product may be removed at once, a full selection
// gives an error toast, and otherwise the quantity is asked for first, with the line added when
// the dialog is confirmed.
void TransfertCreateWizard::tapProduct(int row) {
    const std::optional<Produit> produit = state_->produitAt(row);
    if (!produit) return;
    switch (state_->toggle(*produit)) {
    case TransfertCreateWizardState::Toggle::removed: return;
    case TransfertCreateWizardState::Toggle::full:
        MakeForm::errorMessage(toasts_, TransfertCreateWizardState::tooManyProducts, kTransfertWizardErreur);
        return;
    case TransfertCreateWizardState::Toggle::askQuantity: askQuantity(row, false); return;
    }
}

void TransfertCreateWizard::tapQuantity(int row) {
    const std::optional<Produit> produit = state_->produitAt(row);
    // Editing needs an existing line, so a product without a quantity opens no dialog.
    if (produit && state_->quantityOf(produit->id)) askQuantity(row, true);
}

void TransfertCreateWizard::askQuantity(int row, bool editing) {
    const std::optional<Produit> found = state_->produitAt(row);
    if (!found) return;
    // Copied because the dialog stays open after this method returns, while a search or a load may
    // put another product on that row.
    const Produit produit = *found;
    QPointer<TransfertCreateWizardState> st(state_);
    // A local reference lets the callback capture the toast centre without capturing this. The
    // dialog belongs to the window, so its callbacks must not depend on the wizard still existing.
    ToastCenter& toasts = toasts_;
    TransfertQuantiteDialog::Options options;
    options.title = editing ? QStringLiteral("Modifier la quantité") : QStringLiteral("Quantité à transférer");
    options.nom = produit.nom;
    options.stock = produit.stock;
    options.confirmText = editing ? QStringLiteral("Modifier") : QStringLiteral("Ajouter");
    if (editing) options.initialText = QString::number(state_->quantityOf(produit.id).value_or(1));
    // Returns whether the state accepted the typed text, and shows the state's error if it did
    // not. If the state is gone there is nothing left to refuse, so the answer is true.
    options.onConfirm = [st, produit, editing, &toasts](const QString& text) {
        if (!st) return true;
        const TransfertCreateWizardState::Outcome o = editing ? st->editLine(produit, text) : st->addLine(produit, text);
        if (!o.ok()) MakeForm::errorMessage(toasts, o.error, kTransfertWizardErreur);
        return o.ok();
    };
    // Removal is offered for an existing line only; when adding there is nothing to remove yet.
    if (editing)
        options.onRemove = [st, id = produit.id] {
            if (st) st->removeLine(id);
        };
    dialog_ = TransfertQuantiteDialog::open(window(), std::move(options));
}

FormDialog* TransfertCreateWizard::quantityDialog() const {
    auto* d = qobject_cast<FormDialog*>(dialog_.data());
    // A dialog that still exists but has been closed counts as none.
    return d && d->isOpen() ? d : nullptr;
}

void TransfertCreateWizard::primary() {
    // Tested again here, so that a press arriving when the state cannot proceed has no effect.
    if (!state_->canProceed()) return;
    if (state_->step() != TransfertWizardStep::finalisationStep) {
        state_->nextStep();
        return;
    }
    // An error in the returned outcome is shown at once and the wizard stays on this step with its
    // choices. Success is handled by the created connection in the constructor.
    const TransfertCreateWizardState::Outcome o = state_->create();
    if (!o.ok()) MakeForm::errorMessage(toasts_, o.error, kTransfertWizardErreur);
}

// Changes the state alone; the frame and header follow when refresh() runs.
void TransfertCreateWizard::back() { state_->previousStep(); }
