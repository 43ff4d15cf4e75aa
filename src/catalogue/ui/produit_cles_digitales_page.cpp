/*
 * Shows how many resale keys a product has available and lets the user paste more and import them.
 * The widgets hold no data of their own: typing goes straight into the page state, the button
 * starts the state's import, and each change signal leads to render, which copies the state back
 * onto the widgets. The first load waits for the first show event. At the end the page is
 * registered as a route, built anew from the route's arguments on each opening.
 */
#include "catalogue/ui/produit_cles_digitales_page.h"

#include "catalogue/digital_routes.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Builds the bar without a parent; the layout it is added to gives it one. The callback moves into
// a connection bound to the back button, so it lives as long as that button.
QWidget* titleBar(const QString& title, std::function<void()> onBack) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("digitalKeysBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(bar, "headerBar");
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto* back = PageBack::button(Theme::darkText);
    QObject::connect(back, &QToolButton::clicked, back, [cb = std::move(onBack)] { cb(); });
    row->addWidget(back);
    auto* label = new QLabel(title);
    Theme::setLook(label, "title");
    row->addWidget(label, 1);
    row->addWidget(new OfflineWifiAppBarButton(bar));
    return bar;
}
}  // namespace

// The state is a child of the page and is deleted with it. The connections to the state are made
// after the widgets exist, because render touches most of them, and the closing render call shows
// the initial state without waiting for a signal.
ProduitClesDigitalesPage::ProduitClesDigitalesPage(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, QString produitId,
                                                   QString produitNom, Navigator& nav, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), nav_(nav),
      state_(new ProduitClesDigitalesPageState(session, std::move(db), guard, std::move(produitId), std::move(produitNom), this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(titleBar(::tr(QStringLiteral("digital_manage_keys")), [this] { nav_.back(); }));

    // The order of the pages matters: render picks them by index, the spinner being 0 and the
    // content 1.
    stack_ = new QStackedWidget;
    auto* loading = new QWidget;
    auto* lc = new QVBoxLayout(loading);
    lc->addWidget(new Spinner(36, 3, Theme::brand), 0, Qt::AlignCenter);
    stack_->addWidget(loading);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* card = new Card;
    card->setMaximumWidth(720);
    auto* body = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    // The card's shadow is drawn within its own margins, so the 18 pixels of padding are counted
    // from the inner edge of the shadow.
    body->setContentsMargins(m.left() + 18, m.top() + 18, m.right() + 18, m.bottom() + 18);
    body->setSpacing(12);
    auto* name = new QLabel(state_->produitNom());
    name->setWordWrap(true);
    Theme::setLook(name, "title");
    body->addWidget(name);
    available_ = new QLabel;
    available_->setObjectName(QStringLiteral("digital_keys_available"));
    Theme::setText(available_, Theme::tokens().type.control, 700, Theme::Tone::brand);
    body->addWidget(available_);
    keys_ = new QPlainTextEdit;
    keys_->setObjectName(QStringLiteral("digital_keys_text"));
    keys_->setPlaceholderText(::tr(QStringLiteral("digital_keys_import_hint")));
    Theme::setLook(keys_, "pale");
    // Room for eight lines plus 28 pixels for the frame and padding: with a line spacing of 15 the
    // field is 148 high.
    keys_->setFixedHeight(keys_->fontMetrics().lineSpacing() * 8 + 28);
    connect(keys_, &QPlainTextEdit::textChanged, this, [this] { state_->setText(keys_->toPlainText()); });
    body->addWidget(keys_);
    import_ = new QPushButton(::tr(QStringLiteral("digital_keys_import")));
    import_->setObjectName(QStringLiteral("digital_keys_import"));
    Theme::setLook(import_, "primary");
    import_->setCursor(Qt::PointingHandCursor);
    importSpinner_ = new Spinner(18, 2, Qt::white, import_);
    auto* inButton = new QHBoxLayout(import_);
    inButton->setContentsMargins(14, 0, 0, 0);
    inButton->addWidget(importSpinner_, 0, Qt::AlignVCenter | Qt::AlignLeft);
    inButton->addStretch();
    connect(import_, &QPushButton::clicked, this, [this] { runInBackground(state_->importKeys()); });
    body->addWidget(import_);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The side stretches have factor 0 against the card's 1, so the card takes the whole width up
    // to its maximum of 720 and only the rest is shared between the sides.
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(card, 1);
    centred->addStretch(0);
    outer->addLayout(centred);
    outer->addStretch();
    stack_->addWidget(content);
    col->addWidget(stack_, 1);

    connect(state_, &ProduitClesDigitalesPageState::changed, this, &ProduitClesDigitalesPage::render);
    // Clearing the field fires textChanged, which also sets the state's text to empty, so the two
    // stay in step.
    connect(state_, &ProduitClesDigitalesPageState::textCleared, keys_, &QPlainTextEdit::clear);
    connect(state_, &ProduitClesDigitalesPageState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    render();
}

// A widget gets a show event each time it reappears, so the flag keeps the refresh to the first
// one.
void ProduitClesDigitalesPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    runInBackground(state_->refresh());
}

void ProduitClesDigitalesPage::render() {
    // The full page spinner is for loading alone. During an import the content stays in view even
    // if the state is loading too, and the button shows the progress instead.
    stack_->setCurrentIndex(state_->loading() && !state_->importing() ? 0 : 1);
    available_->setText(CountText::tr(QStringLiteral("digital_keys_available"), state_->count()));
    const bool busy = state_->importing();
    import_->setEnabled(!busy);
    importSpinner_->setVisible(busy);
    import_->setIcon(busy ? QIcon() : Icons::icon(QStringLiteral("file_upload"), Qt::white, 20));
}

void registerDigitalProductRoutes(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, ToastCenter& toasts) {
    // The database handle is copied into the factory, while session, guard and toasts are held by
    // reference and must outlive the registered route.
    RouteTable::add(DigitalRoutes::produitCles, [&session, db, &guard, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        return new ProduitClesDigitalesPage(session, db, guard, args.value(DigitalRoutes::argProduitId).toString(),
                                            args.value(DigitalRoutes::argProduitNom).toString(), nav, toasts);
    });
}
