/*
 * Keeps the state behind an open order sheet and passes its questions on to the view functions
 * with the page's shop, user and mode filled in. The order is asked of the page at each call, so a
 * redraw only has to signal that something changed. The page holds one redraw callback and one
 * owner pointer, which the constructor takes and close gives back. The paid-quantity control is a
 * coroutine that can outlive both sheet and page, so it checks both after each wait.
 */
#include "order_management/commande_detail_sheet_state.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "order_management/commande_ligne_paiement.h"
#include "order_management/commande_page_state.h"
#include "roles/user_action.h"

namespace K = CommandeKeys;

CommandeDetailSheetState::CommandeDetailSheetState(CommandePageState& page, Commande given, QObject* parent)
    : QObject(parent), page_(page), pageAlive_(&page), given_(std::move(given)) {
    pagerKey_ = CommandeDetailView::pagerKey(order());
    // The callback holds a guarded pointer, so a call made after the sheet is destroyed does
    // nothing.
    QPointer<CommandeDetailSheetState> self(this);
    page_.onSelectedCommandeChanged = [self] {
        if (self) self->redraw();
    };
    page_.onSelectedCommandeOwner = this;
}

CommandeDetailSheetState::~CommandeDetailSheetState() { close(); }

// May be called more than once, and the destructor calls it as well. The callback is cleared only
// while this sheet still owns it: if a second sheet has registered since, closing the first leaves
// the second one's redraws alone. The page's life is tested first because page_ is a plain
// reference.
void CommandeDetailSheetState::close() {
    if (closed_) return;
    closed_ = true;
    if (!pageAlive_ || page_.onSelectedCommandeOwner != this) return;
    page_.onSelectedCommandeChanged = nullptr;
    page_.onSelectedCommandeOwner = nullptr;
}

const QStringList& CommandeDetailSheetState::stepKeys() {
    static const QStringList k = {QStringLiteral("actions"), QStringLiteral("articles"), QStringLiteral("payment"),
                                  QStringLiteral("details")};
    return k;
}

void CommandeDetailSheetState::goToStep(int index) {
    if (index < 0 || index >= stepCount() || index == step_) return;
    step_ = index;
    emit stepChanged(step_);
}

// An unchanged key keeps the user on the current step. When it changes, the step goes back to 0
// and pagerReset is emitted rather than stepChanged, ahead of the general changed signal.
void CommandeDetailSheetState::redraw() {
    const QString key = CommandeDetailView::pagerKey(order());
    if (key != pagerKey_) {
        pagerKey_ = key;
        step_ = 0;
        emit pagerReset();
    }
    emit changed();
}

Commande CommandeDetailSheetState::order() const { return page_.commandeForModal(given_); }

QString CommandeDetailSheetState::devise() const {
    return CommandeDetailView::devise(order(), page_.shop(), page_.isArchiveMode());
}

bool CommandeDetailSheetState::followsDelivery() const { return page_.kind().suivreLivraison || page_.kind().isLivraison; }

bool CommandeDetailSheetState::canSeeProfit() const { return page_.canSeeProfit(); }

CommandeDetailView::Footer CommandeDetailSheetState::footer() const {
    const Commande o = order();
    const auto u = page_.user();
    CommandeDetailView::FooterFacts f;
    f.archiveMode = page_.isArchiveMode();
    f.hospitality = page_.kind().isHospitality;
    f.mayPay = u && u->can(UserAction::effectuerDesPaiements, page_.device().permissions());
    f.mayReturn = u && u->can(UserAction::creerRetourDefectueux, page_.device().permissions());
    // The same rule as the rows' and cards' icons, asked again when the button is pressed.
    f.mayEditOrDelete = page_.allows(OrderActions::Action::edit, o) || page_.allows(OrderActions::Action::moveToTrash, o);
    return CommandeDetailView::footer(o, f);
}

bool CommandeDetailSheetState::showsPaidControl() const {
    const auto u = page_.user();
    return CommandeLignesView::showsPaidControl(order(), page_.shop(), u && u->can(UserAction::effectuerDesPaiements, page_.device().permissions()),
                                                page_.isArchiveMode());
}

std::vector<CommandeLignesView::Entry> CommandeDetailSheetState::entries() const {
    return CommandeLignesView::entries(order(), page_.shop(), devise(), canSeeProfit(), showsPaidControl());
}

std::vector<CommandeLignesView::TotalRow> CommandeDetailSheetState::totals() const {
    return CommandeLignesView::totals(order(), page_.shop(), devise(), page_.kind().isCargo, canSeeProfit());
}

QCoro::Task<void> CommandeDetailSheetState::tapPaidControl(int index, Questions& questions) {
    if (closed_ || writing_ || !showsPaidControl()) co_return;
    // This copy serves the whole tap: the index, the questions and the write all refer to the same
    // lines, even if the page receives another order while a question is open.
    const Commande shown = order();
    if (index < 0 || size_t(index) >= shown.lignes.size() || !shown.lignes[index].isMap()) co_return;
    const docdb::Map line = shown.lignes[index].toMap();
    const CommandeLignesView::PaidState paid = CommandeLignesView::paidState(line);
    if (paid.locked) co_return;
    const CommandeLignesView::Entry e = CommandeLignesView::entry(shown, line, page_.shop(), devise(), false, false);
    QPointer<CommandeDetailSheetState> self(this);
    auto confirming = questions.confirmLinePaid(e.name, e.amount);
    // The sheet is tested before the page because pageAlive_ is itself a member of the sheet.
    if (!co_await confirming || !self || !pageAlive_) co_return;
    // A line of one unit skips the second question and is written with its own quantity; a line of
    // 3 asks how many are paid.
    qint64 chosen = paid.quantity;
    if (paid.quantity > 1) {
        auto asking = questions.askQuantity(paid.markedPaid() ? paid.paid : std::nullopt, paid.quantity, e.name);
        const std::optional<qint64> answer = co_await asking;
        if (!answer || !self || !pageAlive_) co_return;
        chosen = *answer;
    }
    writing_ = true;
    CommandeLignePaiement::Outcome out;
    try {
        auto writing = CommandeLignePaiement::markPaid(page_.device(), shown, index, chosen);
        out = co_await writing;
    } catch (const std::exception& e) {
        // An exception becomes an outcome without an order, so it is announced the same way as a
        // refusal.
        out.errorKey = QString::fromUtf8(e.what());
    }
    if (!self || !pageAlive_) co_return;
    writing_ = false;
    if (!out.order) {
        emit failed(AppTranslations::tr(out.errorKey));
        co_return;
    }
    page_.updateSelectedCommande(*out.order);
    page_.refreshStats();
}
