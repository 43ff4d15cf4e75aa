/*
 * Shows what is owed to one supplier on a card and redraws it on demand. The constructor lays the
 * same children out in a column for desktop or in a row otherwise, then fills them through
 * setSolde. There the balance becomes one FournisseurSoldeVue, which decides the colour, the icon,
 * the texts and what is visible. The amount arrives as finished text, so the caller has to keep it
 * in step with the balance.
 */
#include "suppliers/ui/fournisseur_solde_card.h"

#include "foundation/app_translations.h"
#include "suppliers/ui/fournisseur_solde_indicator.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

FournisseurSoldeCard::FournisseurSoldeCard(bool desktop, std::function<void()> onPay, QWidget* parent) : QWidget(parent), desktop_(desktop) {
    setObjectName(desktop ? QStringLiteral("fournisseurSoldeCardDesktop") : QStringLiteral("fournisseurSoldeCardCompact"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(this);
    frame_ = card;
    outer->addWidget(card);
    icon_ = new QLabel(card);
    icon_->setAlignment(Qt::AlignCenter);
    status_ = new QLabel(card);
    status_->setObjectName(QStringLiteral("soldeStatus"));
    status_->setWordWrap(true);
    amount_ = new QLabel(card);
    amount_->setObjectName(QStringLiteral("soldeMontant"));
    documents_ = new QLabel(card);
    documents_->setObjectName(QStringLiteral("soldeDocuments"));
    Theme::setTone(documents_, Theme::Tone::slate);
    documents_->setFont(Theme::font(12, 500));
    pay_ = new QPushButton(Icons::icon(QStringLiteral("payments"), Theme::onBrand, 18), AppTranslations::tr(trKey("pay")), card);
    pay_->setObjectName(QStringLiteral("soldePay"));
    Theme::setLook(pay_, "primary");
    // Without an onPay the button stays unconnected, because calling an empty std::function would
    // throw.
    if (onPay) connect(pay_, &QPushButton::clicked, this, [onPay] { onPay(); });
    if (desktop) {
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(Card::shadowMargins() + QMargins(16, 14, 16, 14));
        v->setSpacing(6);
        v->addWidget(icon_, 0, Qt::AlignHCenter);
        status_->setAlignment(Qt::AlignCenter);
        status_->setFont(Theme::font(13, 700));
        v->addWidget(status_);
        amount_->setAlignment(Qt::AlignCenter);
        amount_->setFont(Theme::font(24, 800));
        v->addWidget(amount_);
        documents_->setAlignment(Qt::AlignCenter);
        v->addWidget(documents_);
        v->addWidget(pay_);
    } else {
        auto* h = new QHBoxLayout(card);
        h->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
        h->setSpacing(12);
        // This size matches the 44 by 44 circle that setSolde paints for the compact form, so the
        // two change together.
        icon_->setFixedSize(44, 44);
        h->addWidget(icon_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        status_->setFont(Theme::font(12, 600));
        Theme::setTone(status_, Theme::Tone::slate);
        texts->addWidget(status_);
        amount_->setFont(Theme::font(18, 800));
        texts->addWidget(amount_);
        texts->addWidget(documents_);
        h->addLayout(texts, 1);
        h->addWidget(pay_, 0, Qt::AlignVCenter);
    }
    // Fills the card before a balance is known. This has to come last, since setSolde writes to
    // the labels and the button without null checks.
    setSolde(std::nullopt, QString());
}

void FournisseurSoldeCard::setSolde(const std::optional<FournisseurSolde>& solde, const QString& montantDu) {
    const FournisseurSoldeVue vue = FournisseurSoldeVue::of(solde);
    const QColor c = FournisseurSoldePaint::couleur(vue);
    // The cast holds because the constructor stores a Card in frame_, which is declared as a plain
    // QWidget.
    static_cast<Card*>(frame_)->setBorderColor(Theme::alpha(c, 0.45));
    if (desktop_) {
        icon_->setPixmap(Icons::icon(FournisseurSoldePaint::icone(vue), c, 36).pixmap(36, 36));
    } else {
        // The icon on a circle of its tint.
        QPixmap circle(44, 44);
        // A new QPixmap has undefined contents, so without this the corners around the circle
        // could show garbage.
        circle.fill(Qt::transparent);
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(c, 0.14));
        p.drawEllipse(QRect(0, 0, 44, 44));
        // Centres the icon: (44 - 24) / 2 leaves 10 pixels on each side.
        p.drawPixmap(10, 10, Icons::icon(FournisseurSoldePaint::icone(vue), c, 24).pixmap(24, 24));
        // Painting ends before the label takes its copy, as a pixmap should not be copied while a
        // painter is active on it.
        p.end();
        icon_->setPixmap(circle);
    }
    amount_->setText(montantDu);
    Theme::setTone(amount_, desktop_ ? Theme::toneOf(c) : Theme::Tone::ink);
    if (desktop_) {
        status_->setText(AppTranslations::tr(vue.statutKey()));
        Theme::setTone(status_, Theme::toneOf(c));
        documents_->setText(vue.documentsText());
        documents_->setVisible(vue.charge && !vue.entierementPaye);
    } else {
        status_->setText(AppTranslations::tr(trKey("supplier_amount_owed")));
        documents_->setText(vue.documentsText());
        documents_->setVisible(vue.charge);
    }
    pay_->setVisible(!vue.entierementPaye);
}
