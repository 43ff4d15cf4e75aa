/*
 * Shows one lease in a sheet: its terms, its finances, its documents and the actions the user may
 * take. An ImmoContratSheetState supplies the texts, the rights and the operations, and the page
 * only draws them and reports their outcome. The terms and the buttons are laid out once in the
 * constructor, while the finances are cleared and redrawn at each financesChanged. The actions run
 * as background coroutines: ask if needed, show the wait, call the state, take the wait down, then
 * show the result. The page can be closed during any of these waits, so they hold it by a QPointer
 * and carry the toasts separately.
 */
#include "real_estate/ui/immo_contrat_sheet_page.h"

#include "foundation/app_translations.h"

#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_contrat_sheet_state.h"
#include "real_estate/immobilier_recu_service.h"
#include "real_estate/ui/immo_documents_section.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/firestore_index_dialog.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/reason_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

using IcspTone = ImmoContratSheetState::Tone;

// The switch has no default, so a compiler can point out a tone added later without a colour.
// Neutral leaves the switch and takes the dark text colour.
QColor icspColour(IcspTone tone) {
    const Theme::FigureColours& f = Theme::figureColours();
    switch (tone) {
        case IcspTone::paid: return f.goodRate;
        case IcspTone::late: return f.urgent;
        case IcspTone::pending: return f.lowRate;
        case IcspTone::cancelled: return Theme::grey;
        case IcspTone::neutral: break;
    }
    return Theme::darkText;
}

// The header band on the module's gradient: the reference, the property, the close button.
class IcspHeader : public QWidget {
public:
    IcspHeader(const QString& reference, const QString& bien, std::function<void()> onClose, QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("immoContratSheetHeader"));
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(20, 14, 10, 14);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = HeadingKit::label(reference, ImmobilierTheme::title(18), this);
        title->setObjectName(QStringLiteral("immoContratSheetReference"));
        Theme::setTextColor(title, Theme::onBrand);
        texts->addWidget(title);
        QLabel* sub = HeadingKit::label(bien, ImmobilierTheme::subtitle(13, Theme::onBrand), this);
        sub->setObjectName(QStringLiteral("immoContratSheetBien"));
        Theme::setTextColor(sub, Theme::onBrand);
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("immoContratSheetClose"));
        close->setAutoRaise(true);
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::onBrand, 22));
        close->setCursor(Qt::PointingHandCursor);
        // The callback is tied to the header as context, so it is dropped with it. It only asks
        // for the closing; the page's closeSheet decides whether to act.
        QObject::connect(close, &QToolButton::clicked, this, std::move(onClose));
        h->addWidget(close, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The band is inset by 12 on each side, but the gradient is laid over the full width: in a
        // header 400 wide the fill runs from 12 to 388 and shows the middle part of the gradient.
        path.addRoundedRect(QRectF(rect()).adjusted(12, 0, -12, 0), 14, 14);
        p.fillPath(path, ImmobilierTheme::appBarGradient(QRectF(rect())));
    }
};

// The paid share of the lease: 8 high, red while something is late.
class IcspBar : public QWidget {
public:
    // The share and the colour are fixed for the widget's life; new figures come with a new bar
    // when buildFinances redraws the section.
    IcspBar(double ratio, const QColor& colour, QWidget* parent = nullptr) : QWidget(parent), ratio_(ratio), colour_(colour) {
        setObjectName(QStringLiteral("immoContratProgress"));
        setFixedHeight(8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::border);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // The grey track is already drawn, so a lease with nothing paid shows it empty. Otherwise
        // the fill takes its share of the width: 0.25 on a bar 400 wide covers 100.
        if (ratio_ <= 0) return;
        p.setBrush(colour_);
        p.drawRoundedRect(QRectF(0, 0, width() * ratio_, height()), 4, 4);
    }

private:
    double ratio_;
    QColor colour_;
};

// A 36 × 36 badge: the text in the colour on a 12 % tint of it.
class IcspBadge : public QWidget {
public:
    IcspBadge(const QString& text, const QColor& colour, QWidget* parent = nullptr) : QWidget(parent), text_(text), colour_(colour) {
        setFixedSize(36, 36);
        // The text is painted and not held by a label, so it is given as the accessible name for
        // screen readers to find.
        setAccessibleName(text);
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(colour_, 0.12));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(colour_);
        p.setFont(Theme::font(13, 700));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QColor colour_;
};

QLabel* icspText(const QString& text, int size, int weight, QWidget* parent, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    // A QLabel guesses the format by default and would render text that looks like HTML. Names,
    // references and messages come from data, so they are shown exactly as written.
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, size, weight, Theme::Tone::ink);
    return l;
}

// The lease's terms: the label in a 100-wide column, the value semi-bold.
QWidget* icspTermRow(const ImmoContratSheetState::Row& row, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 3, 0, 3);
    h->setSpacing(8);
    QLabel* label = icspText(row.label, 13, 500, w);
    Theme::setTone(label, Theme::Tone::slate);
    // The fixed width lines the values up from one row to the next. Both texts wrap, and the label
    // stays at the top when its value takes several lines.
    label->setFixedWidth(100);
    label->setWordWrap(true);
    h->addWidget(label, 0, Qt::AlignTop);
    QLabel* value = icspText(row.value, 14, 600, w);
    value->setWordWrap(true);
    h->addWidget(value, 1);
    return w;
}

// A figure: the label on the left, the bold value on the right in its colour.
QWidget* icspFinRow(const ImmoContratSheetState::Row& row, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    QLabel* label = icspText(row.label, 13, 500, w);
    Theme::setTone(label, Theme::Tone::slate);
    h->addWidget(label, 1);
    QLabel* value = icspText(row.value, 14, 700, w);
    // icspText has already given the value the ink tone, so only a figure with a meaning of its
    // own, such as late or paid, gets another colour.
    if (row.tone != IcspTone::neutral) Theme::setTextColor(value, icspColour(row.tone));
    h->addWidget(value, 0, Qt::AlignRight);
    return w;
}

QLabel* icspSectionTitle(const QString& text, QWidget* parent) {
    QLabel* l = HeadingKit::label(text, ImmobilierTheme::title(15), parent);
    l->setContentsMargins(4, 8, 0, 0);
    return l;
}

// The button has no parent until it is added to a layout. Callers without an icon pass an empty
// name, and the colour given with it is then not used.
QPushButton* icspButton(const QString& text, const QString& name, const char* look, const QString& icon, const QColor& iconColour) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.tallButton);
    Theme::setLook(b, look);
    if (!icon.isEmpty()) b->setIcon(Icons::icon(icon, iconColour, 20));
    return b;
}

// The period's invoice sheet over the lease's sheet; its service lives as long as the sheet.
QCoro::Task<void> icspShowRecu(ImmoUiSources sources, QPointer<QWidget> host, Boutique shop, ContratLocation contrat, QString label,
                               ImmobilierPaiementService::Facture facture) {
    // Both objects live in the coroutine's frame, so they last until the wait below is over. The
    // service is declared first and is therefore destroyed after the view built on it. The
    // parameters are taken by value for the same reason: the caller's own objects may be gone by
    // then.
    const ImmobilierRecuService service(sources.immo, sources.store);
    ImmoRecuOptionsView view(service, sources.toasts, host);
    auto showing = view.showOptions(shop, contrat, facture.transaction.montant, label, facture.transaction, facture.commande);
    co_await showing;
}

}  // namespace

ImmoContratSheetPage::ImmoContratSheetPage(ImmoUiSources sources, const ImmoContratSheetScreen::Args& args, Navigator& nav, QWidget* parent)
    : ModuleSheetPage(nav, parent), sources_(sources) {
    // The state is a child of the page and is deleted with it, so code that resumes after a wait
    // must test the page before using it.
    state_ = new ImmoContratSheetState(sources_.immo, args.shop, args.contrat, this);
    buildSheet(Sheet{QStringLiteral("immoContratSheet"), QStringLiteral("description"), state_->titre(), QString(), QString(), QString(),
                     false, true});
    // The sheet's own header is the gradient band below.
    if (auto* standard = findChild<QWidget*>(QStringLiteral("immoContratSheetTitle"))) standard->hide();
    // The band goes into the sheet's body and not into the scrolled form, so the reference and the
    // close button stay in view while the content moves.
    body()->addWidget(new IcspHeader(state_->titre(), state_->sousTitre(), [this] { closeSheet(); }, panel()));

    const FormBody form = formBody(QStringLiteral("immoContratSheetBody"));
    QVBoxLayout* v = form.fields;

    Card* terms = ImmobilierTheme::card(std::nullopt, form.widget);
    terms->setObjectName(QStringLiteral("immoContratTerms"));
    auto* tv = new QVBoxLayout(terms);
    tv->setContentsMargins(16, 12, 16, 12);
    tv->setSpacing(0);
    // The terms are drawn this once: no signal is connected to redraw them.
    for (const ImmoContratSheetState::Row& row : state_->termes()) tv->addWidget(icspTermRow(row, terms));
    v->addWidget(terms);

    auto* finances = new QWidget(form.widget);
    finances->setObjectName(QStringLiteral("immoContratFinances"));
    // The finances have a container of their own, so buildFinances can empty it and fill it again
    // without moving the terms above or the documents below.
    finances_ = new QVBoxLayout(finances);
    finances_->setContentsMargins(0, 0, 0, 0);
    finances_->setSpacing(8);
    v->addWidget(finances);

    QPointer<ImmoContratSheetState> st(state_);
    // The values are given by position and must keep the order of the fields in Inputs. They are
    // the ones the lease form sets by name: the record's id, the addresses of the documents, the
    // change callback, contratDocuments, photo and the title.
    documents_ = new ImmoDocumentsSection(
        sources_, ImmoDocumentsSection::Inputs{args.contrat.id, state_->documentsUrls(), state_->documentsWriter(), true, false,
                                               AppTranslations::tr(QStringLiteral("immo_contrat_signe"))},
        form.widget);
    v->addWidget(documents_);
    auto* hint = new QLabel(AppTranslations::tr(QStringLiteral("immo_documents_hint")), form.widget);
    hint->setObjectName(QStringLiteral("immoContratDocumentsHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(4, 0, 4, 0);
    Theme::setText(hint, 12, 500, Theme::Tone::slate);
    hint_ = hint;
    v->addWidget(hint);
    // Sets the hint's first visibility; later changes come through documentsChanged.
    buildHint();

    v->addWidget(buildActions());
    v->addStretch(1);
    addScrolled(form.widget, QStringLiteral("immoContratSheetScroll"));

    // Connected before start(), so that nothing the state reports from then on is missed. The
    // direct call to buildFinances draws the current stage, since a signal only tells of later
    // ones.
    connect(state_, &ImmoContratSheetState::financesChanged, this, &ImmoContratSheetPage::buildFinances);
    connect(state_, &ImmoContratSheetState::documentsChanged, this, &ImmoContratSheetPage::buildHint);
    buildFinances();
    state_->start();
}

ImmoContratSheetPage::~ImmoContratSheetPage() = default;

// The height follows the page's own, rounded to the nearest pixel and not cut down.
int ImmoContratSheetPage::sheetHeight() const { return int(std::lround(height() * kHeightFactor)); }

void ImmoContratSheetPage::mousePressEvent(QMouseEvent* event) {
    // The veil above the sheet dismisses it.
    if (panel() && !panel()->geometry().contains(event->position().toPoint())) {
        // The press ends here: handing it on to the base class after the closing would have it
        // handled twice.
        closeSheet();
        return;
    }
    ModuleSheetPage::mousePressEvent(event);
}

void ImmoContratSheetPage::closeSheet() {
    // Several ways lead here: the veil, the close button and the actions that leave the sheet.
    // Without the flag, a second press before the page is gone would ask the navigator to go back
    // once more.
    if (closing_) return;
    closing_ = true;
    nav().back();
}

void ImmoContratSheetPage::buildHint() { hint_->setVisible(state_->montreIndiceDocuments()); }

void ImmoContratSheetPage::buildFinances() {
    // The whole section is thrown away and drawn again, so no widget has to be kept in step with
    // the state. Nothing outside this method may hold on to a widget made here.
    clearLayout(finances_);
    QWidget* host = finances_->parentWidget();
    const ImmoContratSheetState& st = *state_;
    Card* card = ImmobilierTheme::card(std::nullopt, host);
    card->setObjectName(QStringLiteral("immoContratEtatFinancier"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(6);
    // The card is placed before the stages are told apart, because the waiting and failed stages
    // return early and still need it on screen.
    finances_->addWidget(card);
    // While the figures are being read the card holds the spinner alone, without a title or any
    // amount.
    if (st.etat() == ImmoContratSheetState::Etat::attente) {
        auto* spin = new Spinner(24, 3, Theme::brand, card);
        spin->setObjectName(QStringLiteral("immoContratFinancesLoading"));
        v->addWidget(spin, 0, Qt::AlignHCenter);
        return;
    }
    v->addWidget(HeadingKit::label(AppTranslations::tr(QStringLiteral("immo_etat_financier")), ImmobilierTheme::title(15), card));
    if (st.etat() == ImmoContratSheetState::Etat::echec) {
        // Zeros would read as "nothing paid, nothing due": the failure is said instead.
        QLabel* error = icspText(st.erreur(), 13, 600, card, QStringLiteral("immoContratFinancesError"));
        error->setWordWrap(true);
        Theme::setTone(error, Theme::Tone::error);
        v->addWidget(error);
        if (st.erreurIndex()) {
            QPushButton* index = icspButton(AppTranslations::tr(QStringLiteral("immo_voir_index")), QStringLiteral("immoContratFinancesIndex"), "outlined",
                                            QString(), QColor());
            // The button keeps its own hold on the exception, so the dialog can still show it if
            // the state has moved on to another error or to none.
            const std::exception_ptr raw = st.erreurBrute();
            QPointer<ImmoContratSheetPage> self(this);
            connect(index, &QPushButton::clicked, this, [self, raw] {
                if (self) runInBackground(showIndexErrorsDialog(self, {raw}));
            });
            v->addWidget(index);
        }
        return;
    }
    // The bar is urgent as soon as something is late, whatever share has been paid.
    v->addWidget(new IcspBar(st.progression(), st.enRetard() ? Theme::figureColours().urgent : Theme::figureColours().goodRate, card));
    QLabel* count = icspText(st.compteEcheances(), 12, 600, card, QStringLiteral("immoContratEcheancesCount"));
    Theme::setTone(count, Theme::Tone::slate);
    v->addWidget(count);
    for (const ImmoContratSheetState::Row& row : st.lignesFinancieres()) v->addWidget(icspFinRow(row, card));
    // The next due date is optional. The divider is made inside the test, so no line is left
    // hanging under the figures when there is none.
    if (const auto next = st.prochaineEcheance()) {
        auto* line = new QWidget(card);
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground, true);
        Theme::setLook(line, "divider");
        v->addWidget(line);
        v->addWidget(icspFinRow(*next, card));
    }

    if (!st.paiements().isEmpty()) {
        QLabel* title = icspSectionTitle(AppTranslations::tr(QStringLiteral("immo_paiements_enregistres")), host);
        title->setObjectName(QStringLiteral("immoContratPaiementsTitle"));
        finances_->addWidget(title);
        // The counter is both the number in the tile's name and the payment's position in
        // paiements(). The refund and delete buttons pass that position on, so the tiles have to
        // be redrawn whenever the list changes or they would point to another payment.
        int i = 0;
        for (const ImmoContratSheetState::PaiementTile& p : st.paiements()) {
            Card* tile = ImmobilierTheme::card(std::nullopt, host);
            tile->setObjectName(QStringLiteral("immoContratPaiement%1").arg(i));
            auto* h = new QHBoxLayout(tile);
            h->setContentsMargins(12, 10, 8, 10);
            h->setSpacing(10);
            // A cancelled payment stays in the list, told apart by the grey badge and by its
            // amount, struck out and grey.
            h->addWidget(new IcspBadge(p.badge, p.annule ? Theme::grey : Theme::figureColours().goodRate, tile), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(icspText(p.reference, 13, 700, tile));
            QLabel* detail = icspText(p.detail, 12, 500, tile);
            detail->setWordWrap(true);
            Theme::setTone(detail, Theme::Tone::slate);
            texts->addWidget(detail);
            if (!p.periode.isEmpty()) {
                QLabel* period = icspText(p.periode, 12, 500, tile);
                Theme::setTone(period, Theme::Tone::slate);
                texts->addWidget(period);
            }
            h->addLayout(texts, 1);
            QLabel* amount = icspText(p.montant, 13, 700, tile, QStringLiteral("immoContratPaiementMontant"));
            if (p.annule) {
                // font() returns a copy, so the changed font has to be set back on the label.
                // Starting from the label's own font keeps its size and weight.
                QFont f = amount->font();
                f.setStrikeOut(true);
                amount->setFont(f);
                Theme::setTextColor(amount, Theme::grey);
            }
            h->addWidget(amount, 0, Qt::AlignVCenter);
            // A payment gets one button at most: deletion is considered only when a refund isn't
            // possible, and neither is shown when the state allows neither.
            if (st.peutRembourser(p.transaction)) {
                auto* refund = new QToolButton(tile);
                refund->setObjectName(QStringLiteral("immoContratPaiementRembourser"));
                refund->setAutoRaise(true);
                refund->setIcon(Icons::icon(QStringLiteral("undo"), Theme::slateDark, 20));
                refund->setToolTip(AppTranslations::tr(QStringLiteral("immo_rembourser")));
                refund->setCursor(Qt::PointingHandCursor);
                // The position is captured by value, so the increment at the end of the loop
                // doesn't change what this button passes on.
                connect(refund, &QToolButton::clicked, this, [this, i] { rembourser(i); });
                h->addWidget(refund, 0, Qt::AlignVCenter);
            } else if (st.peutSupprimerPaiement(p.transaction)) {
                auto* remove = new QToolButton(tile);
                remove->setObjectName(QStringLiteral("immoContratPaiementDelete"));
                remove->setAutoRaise(true);
                remove->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20));
                remove->setToolTip(AppTranslations::tr(QStringLiteral("immo_supprimer_definitivement")));
                remove->setCursor(Qt::PointingHandCursor);
                connect(remove, &QToolButton::clicked, this, [this, i] { confirmerSuppression(i); });
                h->addWidget(remove, 0, Qt::AlignVCenter);
            }
            finances_->addWidget(tile);
            ++i;
        }
    }

    if (!st.echeances().isEmpty()) {
        QLabel* title = icspSectionTitle(AppTranslations::tr(QStringLiteral("immo_echeances")), host);
        title->setObjectName(QStringLiteral("immoContratEcheancesTitle"));
        finances_->addWidget(title);
        int i = 0;
        for (const ImmoContratSheetState::EcheanceTile& e : st.echeances()) {
            Card* tile = ImmobilierTheme::card(std::nullopt, host);
            // Here the number only serves the tile's name; no button depends on it.
            tile->setObjectName(QStringLiteral("immoContratEcheance%1").arg(i++));
            auto* h = new QHBoxLayout(tile);
            h->setContentsMargins(12, 10, 12, 10);
            h->setSpacing(10);
            // The badge and the status share this colour, so the two can't disagree about whether
            // the instalment is paid, late or pending.
            const QColor colour = icspColour(e.tone);
            h->addWidget(new IcspBadge(e.badge, colour, tile), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(icspText(e.date, 13, 700, tile));
            if (!e.periode.isEmpty()) {
                QLabel* period = icspText(e.periode, 12, 500, tile);
                Theme::setTone(period, Theme::Tone::slate);
                texts->addWidget(period);
            }
            h->addLayout(texts, 1);
            auto* right = new QVBoxLayout;
            right->setSpacing(1);
            right->addWidget(icspText(e.montant, 13, 700, tile), 0, Qt::AlignRight);
            QLabel* status = icspText(e.statut, 12, 600, tile);
            Theme::setTextColor(status, colour);
            right->addWidget(status, 0, Qt::AlignRight);
            h->addLayout(right);
            finances_->addWidget(tile);
        }
        // This line speaks of instalments beyond the tiles, so it sits inside the block that draws
        // them and never appears alone.
        if (!st.autresEcheances().isEmpty()) {
            QLabel* more = icspText(st.autresEcheances(), 12, 600, host, QStringLiteral("immoContratAutresEcheances"));
            Theme::setTone(more, Theme::Tone::slate);
            more->setContentsMargins(4, 0, 0, 0);
            finances_->addWidget(more);
        }
    }
}

// The rights are read once, when the buttons are made, and decide which of them exist. The
// handlers of the conditional buttons ask the state again, because the answer may have changed
// while the sheet was open. Printing and the list of payments carry no condition.
QWidget* ImmoContratSheetPage::buildActions() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("immoContratActions"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 8);
    v->setSpacing(8);
    const ImmoContratSheetState& st = *state_;
    QPushButton* print = icspButton(AppTranslations::tr(QStringLiteral("immo_imprimer_contrat")), QStringLiteral("immoContratImprimer"), "outlined",
                                    QStringLiteral("print"), Theme::brand);
    connect(print, &QPushButton::clicked, this, &ImmoContratSheetPage::imprimer);
    v->addWidget(print);
    if (st.peutEmettreFacture()) {
        QPushButton* invoice = icspButton(AppTranslations::tr(QStringLiteral("immo_emettre_facture")), QStringLiteral("immoContratFacture"),
                                          "outlined", QStringLiteral("receipt_long"), Theme::brand);
        connect(invoice, &QPushButton::clicked, this, &ImmoContratSheetPage::emettreFacture);
        v->addWidget(invoice);
    }
    if (st.peutEnregistrerPaiement()) {
        QPushButton* pay = icspButton(AppTranslations::tr(QStringLiteral("immo_enregistrer_paiement")), QStringLiteral("immoContratPaiementAction"), "primary",
                                      QStringLiteral("payments"), Theme::onBrand);
        connect(pay, &QPushButton::clicked, this, &ImmoContratSheetPage::enregistrerPaiement);
        v->addWidget(pay);
    }
    // Both buttons have the same stretch and share the row in halves. Without the right to edit,
    // the payments button takes the whole width.
    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    QPushButton* payments = icspButton(AppTranslations::tr(QStringLiteral("immo_nav_paiements")), QStringLiteral("immoContratPaiements"), "outlined",
                                       QStringLiteral("list"), Theme::brand);
    connect(payments, &QPushButton::clicked, this, &ImmoContratSheetPage::ouvrirPaiements);
    pair->addWidget(payments, 1);
    if (st.peutModifier()) {
        QPushButton* edit = icspButton(AppTranslations::tr(QStringLiteral("immo_modifier")), QStringLiteral("immoContratModifier"), "outlined", QStringLiteral("edit"),
                                       Theme::brand);
        connect(edit, &QPushButton::clicked, this, &ImmoContratSheetPage::modifier);
        pair->addWidget(edit, 1);
    }
    v->addLayout(pair);
    if (st.peutResilier()) {
        QPushButton* end = icspButton(AppTranslations::tr(QStringLiteral("immo_resilier_contrat")), QStringLiteral("immoContratResilier"), "danger",
                                      QStringLiteral("cancel"), Theme::onBrand);
        connect(end, &QPushButton::clicked, this, &ImmoContratSheetPage::resilier);
        v->addWidget(end);
    }
    return box;
}

void ImmoContratSheetPage::imprimer() {
    QPointer<ImmoContratSheetPage> self(this);
    // The toasts travel as their own pointer, so that a failure can be reported even when the page
    // was closed in the meantime.
    runInBackground([](QPointer<ImmoContratSheetPage> page, ToastCenter* toasts) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        auto building = page->state_->genererPdf();
        const ImmoContratSheetState::Outcome built = co_await building;
        // The wait is taken down ahead of every return below, and before the sharing starts, so it
        // doesn't cover the share step.
        MakeForm::waitWidget(false);
        if (built.kind == ImmoContratSheetState::Outcome::Kind::failed) {
            MakeForm::errorMessage(*toasts, built.message, built.title);
            co_return;
        }
        // Sharing goes through the page's state, so a sheet closed while the PDF was being made
        // ends the action quietly, after any failure has been told.
        if (!page) co_return;
        auto sharing = page->state_->partagerPdf(built.pdf);
        const ImmoContratSheetState::Outcome shared = co_await sharing;
        // Only a failure of the sharing is reported; any other outcome ends without a message.
        if (shared.kind == ImmoContratSheetState::Outcome::Kind::failed) MakeForm::errorMessage(*toasts, shared.message, shared.title);
    }(self, &sources_.toasts));
}

void ImmoContratSheetPage::emettreFacture() {
    // Asked again at the tap, since the button was made from the rights as they stood when the
    // sheet opened.
    if (!state_->peutEmettreFacture()) return;
    QPointer<ImmoContratSheetPage> self(this);
    runInBackground([](QPointer<ImmoContratSheetPage> page, Navigator* nav, ImmoUiSources sources) -> QCoro::Task<void> {
        // The shop and the lease are copied before the first wait, so the picker and the invoice
        // sheet work on the same lease whatever happens to the state meanwhile.
        const Boutique shop = page->state_->shop();
        const ContratLocation contrat = page->state_->contrat();
        auto picking = nav->open<ImmoPeriodePickerScreen>(ImmoPeriodePickerScreen::Args{
            shop, contrat, AppTranslations::tr(QStringLiteral("immo_choisir_periode")), AppTranslations::tr(QStringLiteral("immo_facture_a_deposer"))});
        const std::optional<ProchainePeriodePaiement> periode = co_await picking;
        // An empty answer means that no period was picked. Nothing has been issued and the wait
        // isn't up yet, so there is nothing to undo.
        if (!periode || !page) co_return;
        MakeForm::waitWidget(true);
        auto issuing = page->state_->emettreFacture(*periode);
        const ImmoContratSheetState::Outcome issued = co_await issuing;
        // The ways out that show no invoice meet here: a failure, another outcome than done, a
        // result without an invoice, or a page that has gone. They must take the wait down
        // themselves, because the invoice sheet that would do so won't open. Only a failure gets a
        // message.
        if (issued.kind != ImmoContratSheetState::Outcome::Kind::done || !issued.facture || !page) {
            MakeForm::waitWidget(false);
            if (issued.kind == ImmoContratSheetState::Outcome::Kind::failed) MakeForm::errorMessage(sources.toasts, issued.message, issued.title);
            co_return;
        }
        // The invoice sheet closes the wait once its options are read.
        auto showing = icspShowRecu(sources, QPointer<QWidget>(page.data()), shop, contrat, ImmoContratSheetState::periodeLabel(*periode),
                                    *issued.facture);
        co_await showing;
    }(self, &nav(), sources_));
}

void ImmoContratSheetPage::enregistrerPaiement() {
    if (!state_->peutEnregistrerPaiement()) return;
    // Over the sheet, which stays: its live figures show the payment.
    runInBackground([](Navigator* nav, ImmoPaiementFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav->open<ImmoPaiementFormScreen>(std::move(args));
        co_await opening;
    }(&nav(), ImmoPaiementFormScreen::Args{state_->shop(), state_->contrat()}));
}

void ImmoContratSheetPage::ouvrirPaiements() {
    // The navigator and the shop are taken before the closing, since the page and its state may
    // not last beyond it. The sheet closes first, so the payments page isn't pushed on top of it.
    Navigator& n = nav();
    const Boutique shop = state_->shop();
    closeSheet();
    n.pushPage(ImmoTransactionsPageArgs{shop});
}

void ImmoContratSheetPage::modifier() {
    if (!state_->peutModifier()) return;
    // The arguments are copied and the navigator is kept as a pointer before the sheet closes; the
    // coroutine then uses nothing of the page. The empty last value means that no property is
    // preselected, as the lease already names its own.
    Navigator* n = &nav();
    ImmoContratFormScreen::Args args{state_->shop(), state_->contrat(), std::nullopt};
    closeSheet();
    runInBackground([](Navigator* nav, ImmoContratFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav->open<ImmoContratFormScreen>(std::move(args));
        co_await opening;
    }(n, std::move(args)));
}

void ImmoContratSheetPage::resilier() {
    // Checked before the dialog is built, so nobody is asked for a reason the state would no
    // longer take.
    if (!state_->peutResilier()) return;
    auto* dialog = new FormDialog(this, 440, 0.8);
    dialog->setObjectName(QStringLiteral("immoContratResilierDialog"));
    // The dialog isn't dismissible, which leaves its two buttons to give the answer: false from
    // cancel, the typed text from confirm.
    dialog->setDismissible(false);
    QVBoxLayout* l = dialog->cardLayout();
    const int pad = Theme::tokens().spacing.x4;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.l);
    QWidget* card = dialog->card();
    l->addWidget(HeadingKit::label(AppTranslations::tr(QStringLiteral("immo_resilier_contrat")), HeadingKit::heading(Theme::tokens().type.title), card));
    auto* motif = new QPlainTextEdit(card);
    motif->setObjectName(QStringLiteral("immoContratMotif"));
    // Room for two lines of text plus 24 for the frame and margins: with a line spacing of 17 the
    // field is 58 high.
    motif->setFixedHeight(motif->fontMetrics().lineSpacing() * 2 + 24);
    // Tab moves on to the buttons; by default the editor would insert a tab character into the
    // reason.
    motif->setTabChangesFocus(true);
    l->addWidget(new FieldBox(AppTranslations::tr(QStringLiteral("immo_motif_optionnel")), motif, FieldBox::Look::Module, card));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPointer<FormDialog> d(dialog);
    QPushButton* cancel = icspButton(AppTranslations::tr(QStringLiteral("immo_annuler")), QStringLiteral("immoContratResilierAnnuler"), "sheetCancel", QString(), QColor());
    connect(cancel, &QPushButton::clicked, dialog, [d] {
        if (d) d->close(false);
    });
    actions->addWidget(cancel, 1);
    QPushButton* confirm = icspButton(AppTranslations::tr(QStringLiteral("immo_resilier")), QStringLiteral("immoContratResilierConfirmer"), "danger", QString(), QColor());
    // The text is sent even when it is empty, because the reason is optional: an empty string
    // still confirms.
    connect(confirm, &QPushButton::clicked, dialog, [d, motif] {
        if (d) d->close(motif->toPlainText());
    });
    actions->addWidget(confirm, 1);
    l->addLayout(actions);
    dialog->open();

    QPointer<ImmoContratSheetPage> self(this);
    runInBackground([](QPointer<ImmoContratSheetPage> page, QPointer<FormDialog> dialog, ToastCenter* toasts) -> QCoro::Task<void> {
        if (!dialog) co_return;
        auto answering = dialog->result();
        const QVariant answer = co_await answering;
        // The type of the answer tells the buttons apart, not its content. Cancel gives a bool and
        // stops here, while an empty reason is still a QString and goes on. Testing for an empty
        // text instead would turn a confirmation without a reason into a cancel.
        if (answer.typeId() != QMetaType::QString || !page) co_return;
        MakeForm::waitWidget(true);
        auto ending = page->state_->resilier(answer.toString());
        const ImmoContratSheetState::Outcome ended = co_await ending;
        MakeForm::waitWidget(false);
        // The failure is told even without the page. If the sheet is still open it stays, so the
        // user can try again.
        if (ended.kind == ImmoContratSheetState::Outcome::Kind::failed) {
            MakeForm::errorMessage(*toasts, ended.message, ended.title);
            co_return;
        }
        if (ended.kind != ImmoContratSheetState::Outcome::Kind::done || !page) co_return;
        // The buttons were made for a running lease and aren't rebuilt, so the sheet closes once
        // the lease has ended. The toasts don't depend on the page and can still show the message.
        page->closeSheet();
        MakeForm::successMessage(*toasts, ended.message, ended.title);
    }(self, d, &sources_.toasts));
}

void ImmoContratSheetPage::rembourser(int paiement) {
    // The position comes from a tile drawn earlier, so it is checked against the list as it is now
    // before it is used.
    if (paiement < 0 || paiement >= state_->paiements().size()) return;
    // A copy, because the list in the state may be replaced while the reason is being typed; the
    // refund then still concerns the payment that was tapped.
    const TransactionImmobiliere transaction = state_->paiements().at(paiement).transaction;
    if (!state_->peutRembourser(transaction)) return;
    QPointer<ImmoContratSheetPage> self(this);
    runInBackground([](QPointer<ImmoContratSheetPage> page, TransactionImmobiliere t, ToastCenter* toasts) -> QCoro::Task<void> {
        auto asking = ReasonDialog::ask(page, trParams(QStringLiteral("immo_rembourser_titre"), {{QStringLiteral("reference"), t.reference}}),
                                        AppTranslations::tr(QStringLiteral("reason")), AppTranslations::tr(QStringLiteral("immo_rembourser")));
        const std::optional<QString> motif = co_await asking;
        // Without a reason the refund is dropped, and no wait has been shown yet.
        if (!motif || !page) co_return;
        MakeForm::waitWidget(true);
        // The transaction is moved only here, after its reference has served in the dialog's
        // title; it must not be read below this line.
        auto reversing = page->state_->rembourserPaiement(std::move(t), *motif);
        const ImmoContratSheetState::Outcome out = co_await reversing;
        MakeForm::waitWidget(false);
        // An outcome that is neither failed nor done ends without a message.
        if (out.kind == ImmoContratSheetState::Outcome::Kind::failed) MakeForm::errorMessage(*toasts, out.message, out.title);
        else if (out.kind == ImmoContratSheetState::Outcome::Kind::done) MakeForm::successMessage(*toasts, out.message, out.title);
    }(self, transaction, &sources_.toasts));
}

void ImmoContratSheetPage::confirmerSuppression(int paiement) {
    // The range is tested before the right, and the order matters: the evaluation stops at the
    // first true part, so at() is never reached with a position outside the list.
    if (paiement < 0 || paiement >= state_->paiements().size() ||
        !state_->peutSupprimerPaiement(state_->paiements().at(paiement).transaction))
        return;
    const TransactionImmobiliere transaction = state_->paiements().at(paiement).transaction;
    QPointer<ImmoContratSheetPage> self(this);
    ToastCenter* toasts = &sources_.toasts;
    MessageBox::ConfirmOptions options;
    options.onConfirmColor = Theme::errorRed;
    // The callback has to close the dialog, but the dialog exists only once confirm() has
    // returned, after the callback was made. The shared holder bridges this: it is empty when
    // captured and filled by the assignment. Its inner QPointer turns null if the dialog is
    // deleted first.
    auto dialog = std::make_shared<QPointer<MessageBoxDialog>>();
    *dialog = MessageBox::confirm(
        state_->confirmationSuppression(transaction),
        [self, transaction, toasts, dialog] {
            // The dialog is closed before the page is tested, so it goes away even when the sheet
            // behind it no longer exists.
            if (*dialog) (*dialog)->close();
            if (!self) return;
            runInBackground([](QPointer<ImmoContratSheetPage> page, TransactionImmobiliere t, ToastCenter* toasts) -> QCoro::Task<void> {
                MakeForm::waitWidget(true);
                auto removing = page->state_->supprimerPaiement(std::move(t));
                const ImmoContratSheetState::Outcome removed = co_await removing;
                // Taken down before either message, and without touching the page, which may have
                // closed during the deletion.
                MakeForm::waitWidget(false);
                if (removed.kind == ImmoContratSheetState::Outcome::Kind::failed) MakeForm::errorMessage(*toasts, removed.message, removed.title);
                else if (removed.kind == ImmoContratSheetState::Outcome::Kind::done)
                    MakeForm::successMessage(*toasts, removed.message, removed.title);
            }(self, transaction, toasts));
        },
        AppTranslations::tr(QStringLiteral("immo_supprimer_definitivement")), options, this);
}

// The screen's Answer is left unnamed because the sheet has no result to give back. The factory
// keeps a copy of the sources for each sheet it opens later.
void registerImmoContratSheetScreen(ImmoUiSources sources) {
    ScreenPages<ImmoContratSheetScreen>::add([sources](const ImmoContratSheetScreen::Args& args, Navigator& nav,
                                                       ScreenPages<ImmoContratSheetScreen>::Answer) -> QWidget* {
        return new ImmoContratSheetPage(sources, args, nav);
    });
}
