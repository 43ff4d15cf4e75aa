/*
 * Builds a bottom sheet for handing a delivery to someone and turns the tap into a Choice for the
 * awaiting caller. The constructor looks at the order first: one that already has a delivery
 * person gets a card to read, the others get the offer to all and one entry per person. The
 * widgets close the sheet with an int, which show() translates back against its own copy of the
 * list. The order itself is not changed here; acting on the Choice is left to the caller.
 */
#include "order_management/ui/storefront_livreur_picker_sheet.h"

#include "foundation/app_translations.h"
#include "order_management/ui/commande_detail_cards.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {
namespace Cards = CommandeDetailCards;

// Choices travel as the index of the person, -1 for all.
constexpr int toAllIndex = -1;

// The offer-to-all entry: a card that answers a tap, its texts wrapping as the width needs.
class TapCard : public Card {
public:
    // May stay empty, in which case a tap does nothing.
    std::function<void()> onTap;

protected:
    // Acts on release and not on press, so sliding off the card before letting go gives the tap
    // up.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap();
    }
};

// Makes an empty named card and hands its layout out through body, which must not be null. The
// card owns that layout. The padding is added on top of Card::shadowMargins(), so the room kept
// for the shadow does not eat into it.
QWidget* card(const char* name, QVBoxLayout** body) {
    auto* c = new Card;
    c->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(c);
    const QMargins m = Card::shadowMargins();
    l->setContentsMargins(m.left() + 14, m.top() + 12, m.right() + 14, m.bottom() + 12);
    l->setSpacing(4);
    *body = l;
    return c;
}
}  // namespace

StorefrontLivreurPickerSheet::StorefrontLivreurPickerSheet(const Commande& order, std::vector<BoutiqueLivreur> livreurs, QWidget* host)
    : BottomSheet(host, 0.85, BottomSheet::Height::FitContent), livreurs_(std::move(livreurs)) {
    setObjectName(QStringLiteral("storefrontLivreurPickerSheet"));
    const auto& type = Theme::tokens().type;
    QVBoxLayout* l = panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("delivery_dining"), order.numeroCommande, T("storefront_livraison_manage"),
                                         [this] { close(); }));
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(16, 4, 16, 8);
    v->setSpacing(10);

    // Missing and blank values both become an empty string, so the tests below need only
    // isEmpty().
    const QString nom = order.livreurNom.value_or(QString()).trimmed();
    const QString phone = order.livreurTelephone.value_or(QString()).trimmed();
    // A name or an id is enough to count as assigned; a phone alone is not. An order with a blank
    // name and the id "7" takes this branch and shows the "deliverer" text in place of the name.
    if (!nom.isEmpty() || !order.livreurId.value_or(QString()).trimmed().isEmpty()) {
        // Already with someone: the sheet shows who, and starts no second assignment.
        QVBoxLayout* body = nullptr;
        QWidget* held = card("livreurAssignedCard", &body);
        QLabel* who = Cards::text(trParams(QStringLiteral("storefront_livraison_assigned_driver"),
                                           {{QStringLiteral("nom"), nom.isEmpty() ? T("deliverer") : nom}}),
                                  type.control, 700, Theme::Tone::info);
        who->setObjectName(QStringLiteral("livreurAssignedName"));
        body->addWidget(who);
        if (!phone.isEmpty()) {
            QLabel* tel = Cards::text(phone, type.body, 500, Theme::Tone::slate);
            tel->setObjectName(QStringLiteral("livreurAssignedPhone"));
            body->addWidget(tel);
        }
        v->addWidget(held);
    } else {
        QLabel* hint = Cards::text(T("storefront_livraison_picker_hint"), type.body, 500, Theme::Tone::slate);
        hint->setObjectName(QStringLiteral("livreurPickerHint"));
        v->addWidget(hint);
        // With nobody to choose from, the offer to all is left out as well, so the sheet can then
        // only close without a choice.
        if (livreurs_.empty()) {
            QLabel* empty = Cards::text(T("public_website_livreurs_empty"), type.control, 600, Theme::Tone::orange);
            empty->setObjectName(QStringLiteral("livreurPickerEmpty"));
            Theme::setLook(empty, "notice");
            Theme::setTone(empty, Theme::Tone::orange);
            v->addWidget(empty);
        } else {
            auto* all = new TapCard;
            all->setObjectName(QStringLiteral("livreurDispatchAll"));
            all->setCursor(Qt::PointingHandCursor);
            all->setBorderColor(Theme::alpha(Theme::orange, 0.35));
            auto* al = new QHBoxLayout(all);
            const QMargins m = Card::shadowMargins();
            al->setContentsMargins(m.left() + 12, m.top() + 10, m.right() + 12, m.bottom() + 10);
            al->setSpacing(10);
            al->addWidget(Icons::label(QStringLiteral("campaign"), Theme::orange, 22, all), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            QLabel* title = Cards::text(T("storefront_livraison_dispatch_all"), type.control, 700, Theme::Tone::ink);
            title->setObjectName(QStringLiteral("livreurDispatchAllTitle"));
            QLabel* sub = Cards::text(T("storefront_livraison_dispatch_all_hint"), type.small, 500, Theme::Tone::slate);
            sub->setObjectName(QStringLiteral("livreurDispatchAllHint"));
            texts->addWidget(title);
            texts->addWidget(sub);
            al->addLayout(texts, 1);
            al->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, all), 0, Qt::AlignVCenter);
            // -1 cannot clash with a person, since their indexes start at 0.
            all->onTap = [this] { close(toAllIndex); };
            v->addWidget(all);
            QLabel* caption = Cards::text(T("storefront_livraison_assign_one"), type.small, 700, Theme::Tone::slate);
            caption->setObjectName(QStringLiteral("livreurAssignOneCaption"));
            v->addWidget(caption);
            // The index given to an entry is its position in livreurs_, and show() looks it up in
            // its own vector. Both must keep the same order: sorting or filtering livreurs_ here
            // alone would hand the delivery to the wrong person.
            for (size_t i = 0; i < livreurs_.size(); ++i) v->addWidget(entry(livreurs_[i], int(i)));
        }
    }
    // The stretch of 1 gives the spare height to the scrolling part. The header and the close
    // button stay outside it, so a long list does not push them away.
    l->addWidget(Cards::scroller(content), 1);
    auto* closeButton = new QPushButton(T("close"));
    closeButton->setObjectName(QStringLiteral("livreurPickerClose"));
    closeButton->setCursor(Qt::PointingHandCursor);
    Theme::setLook(closeButton, "text");
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 0, 16, 14);
    foot->addStretch(1);
    foot->addWidget(closeButton);
    l->addLayout(foot);
}

// Builds one person's card. index must be the position of p in livreurs_, as it is all that leaves
// the sheet when the assign button is clicked.
QWidget* StorefrontLivreurPickerSheet::entry(const BoutiqueLivreur& p, int index) {
    const auto& type = Theme::tokens().type;
    QVBoxLayout* body = nullptr;
    QWidget* c = card("livreurEntry", &body);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const QString nom = p.nom.trimmed();
    // A blank name has no first letter, so the tile shows "?". The name is trimmed beforehand, so
    // " moto" gives "M" and not a space.
    QLabel* initial = Cards::text(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), type.control, 800, Theme::Tone::info);
    initial->setObjectName(QStringLiteral("livreurInitial"));
    initial->setWordWrap(false);
    initial->setFixedSize(36, 36);
    initial->setAlignment(Qt::AlignCenter);
    Theme::setLook(initial, "iconTile");
    Theme::setTone(initial, Theme::Tone::info);
    row->addWidget(initial);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = Cards::text(nom, type.control, 700, Theme::Tone::ink);
    name->setObjectName(QStringLiteral("livreurName"));
    texts->addWidget(name);
    if (const QString tel = p.telephone.trimmed(); !tel.isEmpty()) {
        QLabel* phone = Cards::text(tel, type.small, 500, Theme::Tone::slate);
        phone->setObjectName(QStringLiteral("livreurPhone"));
        texts->addWidget(phone);
    }
    row->addLayout(texts, 1);
    auto* assign = new QPushButton(T("storefront_livraison_assign"));
    assign->setObjectName(QStringLiteral("livreurAssign"));
    assign->setCursor(Qt::PointingHandCursor);
    assign->setMinimumHeight(40);
    Theme::setLook(assign, "solid");
    Theme::setTone(assign, Theme::Tone::brand);
    // index is captured by value, because entry() has returned long before the click comes.
    connect(assign, &QPushButton::clicked, this, [this, index] { close(index); });
    row->addWidget(assign);
    body->addLayout(row);
    return c;
}

// The parameters are taken by value because the coroutine stays suspended while the sheet is open,
// and a reference could dangle by then.
QCoro::Task<std::optional<StorefrontLivreurPickerSheet::Choice>> StorefrontLivreurPickerSheet::show(Commande order,
                                                                                                     std::vector<BoutiqueLivreur> livreurs,
                                                                                                     QWidget* host) {
    // livreurs is copied into the sheet, not moved, as it is needed again below to turn the index
    // into a person.
    auto* sheet = new StorefrontLivreurPickerSheet(order, livreurs, host);
    sheet->open();
    const QVariant answer = co_await sheet->result();
    // This has to come before toInt(): an invalid QVariant converts to 0, which would pick the
    // first person.
    if (!answer.isValid()) co_return std::nullopt;
    const int index = answer.toInt();
    if (index == toAllIndex) co_return Choice{true, {}};
    // An index outside the list, such as 3 with three people, counts as no choice. The sign is
    // tested first because a negative int cast to size_t becomes a huge number.
    if (index < 0 || size_t(index) >= livreurs.size()) co_return std::nullopt;
    co_return Choice{false, livreurs[size_t(index)]};
}
