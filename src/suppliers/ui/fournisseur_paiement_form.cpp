/*
 * Shows the form that records a payment to a supplier, with the balance on top and the method,
 * amount, reference and note below. The widgets are built once; from then on the payment state is
 * the only source, and refresh copies it into them after each change. A tapped method goes to the
 * state first and comes back through refresh as the green frame. Once nothing is owed, a banner
 * and a close bar take the place of the entry fields and the save bar. save waits for the state's
 * answer and hands it to the frame, together with the callbacks for saved and closed.
 */
#include "suppliers/ui/fournisseur_paiement_form.h"

#include "checkout/ui/payment_method_pictures.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "suppliers/fournisseur_paiement_state.h"
#include "suppliers/ui/paiement_form_frame.h"
#include "suppliers/ui/paiement_saisie_fields.h"
#include "ui/checkout_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString fpfTr(const QString& key) { return AppTranslations::tr(key); }

// A payment method's picture tile, framed green while chosen.
class FpfMethodTile : public QWidget {
public:
    FpfMethodTile(const FournisseurPaiementState::MethodeTile& tile, std::function<void()> onTap)
        : methode_(tile.methode), picture_(PaymentMethodPictures::picture(tile.picture, 44)), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("methodTile"));
        setFixedSize(72, 72);
        setToolTip(tile.methode);
        setAccessibleName(tile.methode);
        setCursor(Qt::PointingHandCursor);
    }
    const QString& methode() const { return methode_; }
    // refresh calls this on every tile after each change; only a tile whose state really differs
    // is repainted.
    void setSelected(bool on) {
        if (selected_ == on) return;
        selected_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = selected_ ? 2 : 1;
        // A pen is drawn centred on its path, so the frame moves in by half its width, 1 for the
        // chosen tile and 0.5 for the others; otherwise the widget's edge would cut it.
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        QColor fill = Theme::surface;
        if (selected_) {
            fill = Theme::brand;
            fill.setAlphaF(0.10);
        }
        p.setPen(QPen(selected_ ? Theme::brand : Theme::greyLight, w));
        p.setBrush(fill);
        const int radius = Theme::tokens().radii.large;
        p.drawRoundedRect(r, radius, radius);
        // Without a picture only the frame is drawn; the tooltip and the accessible name still
        // tell the method.
        if (!picture_.isNull()) {
            // The size in logical pixels, not the pixmap's own: at a ratio of 2 a picture 88
            // pixels wide counts as 44 and starts at (72 - 44) / 2 = 14.
            const QSizeF s = picture_.deviceIndependentSize();
            p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), picture_);
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // The tile does not mark itself as chosen; it waits for refresh, so two tiles cannot both
        // stay framed.
        if (onTap_) onTap_();
    }

private:
    QString methode_;
    QPixmap picture_;
    std::function<void()> onTap_;
    bool selected_ = false;
};

}  // namespace

// onClose is called without a test by the cancel and close buttons, so it has to hold a function.
// mobile is only read here: the form does not change its layout when resized later.
FournisseurPaiementForm::FournisseurPaiementForm(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts,
                                                 FournisseurPaiementScreen::Args args, bool mobile, std::function<void()> onSaved,
                                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      state_(new FournisseurPaiementState(sources, probe, std::move(args), this)),
      toasts_(toasts),
      onSaved_(std::move(onSaved)),
      onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("fournisseurPaiementForm"));
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    PaiementFormFrame frame(this, mobile);

    auto* header = new QWidget;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(sp.x4, sp.xxl, sp.x4, sp.m);
    hv->setSpacing(sp.xs);
    hv->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("payments"), fpfTr(trKey("supplier_payment")), {.compact = mobile}));
    auto* subtitle = new QLabel(state_->subtitle());
    subtitle->setObjectName(QStringLiteral("paymentSubtitle"));
    Theme::setText(subtitle, type.small, 500, Theme::Tone::slate);
    hv->addWidget(subtitle);
    frame.column->addWidget(header);

    QVBoxLayout* body = frame.scrollBody();

    Card* summary = CheckoutUiTheme::card();
    summary->setObjectName(QStringLiteral("paymentSummary"));
    auto* sv = new QVBoxLayout(summary);
    sv->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    sv->setSpacing(sp.m);
    // Adds a line to the summary, sets the caller's pointer to the value label for refresh to
    // fill, and returns the line so that it can be moved.
    auto row = [&](const QString& label, QLabel*& value) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(label);
        Theme::setText(l, type.body, 500, Theme::Tone::slate);
        value = new QLabel;
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(l, 1);
        h->addWidget(value);
        sv->addWidget(w);
        return w;
    };
    row(fpfTr(trKey("supplier_amount_owed")), owed_);
    owed_->setObjectName(QStringLiteral("amountOwed"));
    // The divider and the total paid share one widget, so that refresh hides both together and no
    // lone rule is left.
    paidRow_ = new QWidget;
    auto* pv = new QVBoxLayout(paidRow_);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    Theme::setLook(divider, "divider");
    pv->addWidget(divider);
    sv->addWidget(paidRow_);
    QWidget* paid = row(fpfTr(trKey("total_paid_supplier")), paid_);
    // row() has already put the line into the summary's own layout; it is taken out there before
    // it joins the divider in paidRow_.
    sv->removeWidget(paid);
    pv->addWidget(paid);
    paid_->setObjectName(QStringLiteral("totalPaid"));
    Theme::setText(paid_, type.body, 700, Theme::Tone::ink);
    body->addWidget(summary);

    banner_ = PaiementFormFrame::fullyPaidBanner(fpfTr(trKey("supplier_fully_paid")), QString());
    body->addWidget(banner_);

    auto* tiles = new QWidget;
    auto* th = new QHBoxLayout(tiles);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(sp.m);
    for (const FournisseurPaiementState::MethodeTile& t : FournisseurPaiementState::methodes()) {
        // The method is copied into the callback, since t only refers to the loop's current
        // element.
        auto* tile = new FpfMethodTile(t, [this, m = t.methode] { state_->choisirMethode(m); });
        tiles_.push_back(tile);
        th->addWidget(tile);
    }
    th->addStretch(1);
    auto* tileScroll = new QScrollArea;
    tileScroll->setObjectName(QStringLiteral("methodTiles"));
    tileScroll->setFrameShape(QFrame::NoFrame);
    tileScroll->setWidgetResizable(true);
    tileScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the tiles plus a horizontal scroll bar, which would otherwise cover their lower
    // edge on a narrow screen.
    tileScroll->setFixedHeight(72 + Theme::tokens().controls.scrollBar + sp.xs);
    Theme::setLook(tileScroll, "clear");
    tileScroll->setWidget(tiles);

    fields_ = new PaiementSaisieFields(state_->form(),
                                       {fpfTr(trKey("amount")), fpfTr(trKey("amount")), fpfTr(trKey("pay_full_balance")),
                                        fpfTr(trKey("payment_method")), fpfTr(trKey("reference_optional")), fpfTr(trKey("note_optional"))},
                                       mobile, tileScroll);
    entry_ = fields_;
    body->addWidget(entry_);
    body->addStretch(1);

    entryActions_ = CheckoutUiTheme::sheetActions(fpfTr(trKey("cancel")), [this] { onClose_(); }, [this] { save(); },
                                                  fpfTr(trKey("save_payment")), {.compact = mobile});
    // Both bars are built now; refresh shows one of them at a time.
    closeBar_ = PaiementFormFrame::closeBar(fpfTr(trKey("close")), [this] { onClose_(); }, mobile);
    frame.column->addWidget(entryActions_);
    frame.column->addWidget(closeBar_);

    // Connected before open(), so that a signal sent while it runs is not missed.
    connect(state_, &FournisseurPaiementState::changed, this, &FournisseurPaiementForm::refresh);
    connect(state_, &FournisseurPaiementState::waiting, this, [](bool shown) { MakeForm::waitWidget(shown); });
    state_->open();
    // Fills the labels straight away, even if open() has announced nothing yet.
    refresh();
}

FournisseurPaiementForm::~FournisseurPaiementForm() {
    // The state is a child of the form and still alive in this body. Once the form is gone, its
    // waiting signal no longer reaches the connection above, so the dialog is taken down here.
    if (state_->saving()) MakeForm::waitWidget(false);
}

// Sets every changing part from the state and remembers nothing itself, so it may run at any time
// and any number of times.
void FournisseurPaiementForm::refresh() {
    const auto& type = Theme::tokens().type;
    const FournisseurPaiementFormState& form = state_->form();
    const bool paidUp = state_->fullyPaid();
    owed_->setText(form.formatDansDevisePaiement(state_->montantRestant()));
    Theme::setText(owed_, type.large, 700, paidUp ? Theme::Tone::success : Theme::Tone::orange);
    paidRow_->setVisible(state_->showsTotalPaye());
    // The balance may not be there yet; the label then keeps its former text.
    if (state_->solde()) paid_->setText(form.formatDansDevisePaiement(state_->solde()->totalPaye));
    // The banner and the close bar on one side, the entry and its actions on the other: paidUp
    // shows exactly one pair.
    banner_->setVisible(paidUp);
    closeBar_->setVisible(paidUp);
    entry_->setVisible(!paidUp);
    entryActions_->setVisible(!paidUp);
    fields_->setReferenceLabel(fpfTr(state_->referenceLabelKey()));
    for (QWidget* w : tiles_) {
        // The cast holds because the constructor alone fills tiles_, and only with this type;
        // anything else added there would break it.
        auto* tile = static_cast<FpfMethodTile*>(w);
        // With no method chosen the optional is empty and every tile loses its frame.
        tile->setSelected(form.methode() && *form.methode() == tile->methode());
    }
}

void FournisseurPaiementForm::save() {
    // Takes the form as a parameter, not as a capture: run is a local that is gone when save()
    // returns, while the coroutine may still be waiting.
    auto run = [](QPointer<FournisseurPaiementForm> self) -> QCoro::Task<void> {
        QCoro::Task<PaiementFormIssue> saving = self->state_->save();
        const PaiementFormIssue issue = co_await saving;
        // The form may have been closed during the wait; its callbacks and window are then out of
        // reach and the outcome is not shown.
        if (!self) co_return;
        PaiementFormFrame::show(issue, self->toasts_, self->window(), self->onSaved_, self->onClose_);
    };
    runInBackground(run(QPointer<FournisseurPaiementForm>(this)), logBackgroundFailure(QStringLiteral("fournisseur_paiement.save")));
}

void registerFournisseurPaiementScreen(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts) {
    ScreenPages<FournisseurPaiementScreen>::add(
        [sources, &probe, &toasts](const FournisseurPaiementScreen::Args& args, Navigator& nav,
                                   ScreenPages<FournisseurPaiementScreen>::Answer answer) -> QWidget* {
            // A saved payment answers the opener with true, while closing only goes back. The
            // probe, the toasts and the navigator are held by reference and have to outlive the
            // form.
            return new FournisseurPaiementForm(sources, probe, toasts, args, PaiementFormFrame::mobileLayout(),
                                               [answer] { answer(true); }, [&nav] { nav.back(); });
        });
}
