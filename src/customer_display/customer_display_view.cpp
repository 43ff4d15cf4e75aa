/*
 * Turns a snapshot and the available size into the finished texts a display window draws. of()
 * first picks one of three kinds, fills the brand, logo and credit common to them, then only the
 * fields of that kind; the others keep their defaults. Texts are looked up in the snapshot's
 * language and amounts are formatted in its currency. With prices hidden, amounts are left out
 * here, so the drawing side gets none to hide.
 */
#include "customer_display/customer_display_view.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"

namespace {

using V = CustomerDisplayView;

QString money(const CustomerDisplaySnapshot& s, qint64 amount) {
    return Money::moneyFormat(docdb::Value(amount), s.devise);
}

// Adds up quantities, not lines: one line of 2 and one of 3 make 5.
qint64 countItems(const CustomerDisplaySnapshot& s) {
    qint64 n = 0;
    for (const CustomerDisplayLine& l : s.items) n += l.quantite;
    return n;
}

// Base64 after the last comma of a data address; fewer than 2 bytes is no picture.
std::optional<QByteArray> logoBytes(const QString& text) {
    // Without a comma lastIndexOf gives -1, so mid(0) keeps the whole text and bare Base64 works
    // as well. "data:image/png;base64,AAAA" leaves "AAAA".
    const QString data = text.mid(text.lastIndexOf(QLatin1Char(',')) + 1).trimmed();
    // Decoding stops at the first wrong character instead of skipping it, so a text that is no
    // Base64 gives no picture rather than random bytes.
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 2) return std::nullopt;
    return decoded.decoded;
}

void setLogo(V& v, const std::optional<QString>& logo) {
    const QString text = logo ? logo->trimmed() : QString();
    // The logo keeps its default here, as it does when the text cannot be decoded; the brand's
    // initial is filled in either way.
    if (text.isEmpty()) return;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        v.logo = V::Logo::address;
        v.logoAddress = text;
        return;
    }
    if (const auto bytes = logoBytes(text)) {
        v.logo = V::Logo::picture;
        v.logoBytes = *bytes;
    }
}

}  // namespace

bool CustomerDisplayView::isCompact(QSizeF available) {
    // One short side is enough: a wide but low window is compact too.
    return available.width() < kCompactWidth || available.height() < kCompactHeight;
}

QString CustomerDisplayView::tr(const CustomerDisplaySnapshot& snapshot, const QString& key,
                                const QList<QPair<QString, QString>>& values) {
    // Any locale that begins with "en" is English; all others, an empty one included, take the
    // fallback.
    const QString locale =
        snapshot.locale.startsWith(QLatin1String("en")) ? AppTranslations::englishLocale : AppTranslations::fallbackLocale;
    // Tries the chosen language, then the fallback language, and last shows the key itself, so a
    // missing translation never leaves a blank.
    QString text = AppTranslations::text(locale, key)
                       .value_or(AppTranslations::text(AppTranslations::fallbackLocale, key).value_or(key));
    TrParams params;
    for (const auto& [name, value] : values) params.insert(name, value);
    return params.isEmpty() ? text : AppTranslations::fillParams(std::move(text), params);
}

CustomerDisplayView CustomerDisplayView::of(const CustomerDisplaySnapshot& s, QSizeF available) {
    const auto T = [&s](const char* key, const QList<QPair<QString, QString>>& values = {}) {
        return CustomerDisplayView::tr(s, QString::fromLatin1(key), values);
    };
    V v;
    v.compact = isCompact(available);
    // The thank-you is tested first, and whatever is neither that nor a cart with lines becomes
    // idle, unknown modes included.
    v.kind = s.isThankYou() ? Kind::thankYou : (s.isCart() && !s.items.isEmpty()) ? Kind::cart : Kind::idle;
    v.brandName = s.boutiqueNom.trimmed();
    if (v.brandName.isEmpty()) v.brandName = QStringLiteral("Dorvik");
    // Taken after the default name is set, so there is always a letter to take.
    v.initial = v.brandName.left(1).toUpper();
    setLogo(v, s.boutiqueLogo);
    v.credit = T("customer_display_powered_by");

    switch (v.kind) {
    case Kind::idle:
        v.welcome = s.welcomeMessage.trimmed();
        if (v.welcome.isEmpty()) v.welcome = T("customer_display_welcome_default");
        v.emptyCart = T("customer_display_empty_cart");
        break;
    case Kind::cart: {
        const qint64 count = countItems(s);
        // A count of 1 or less takes the singular text, which is given no number.
        v.itemCount = count > 1 ? T("customer_display_items_many", {{QStringLiteral("count"), QString::number(count)}})
                                : T("customer_display_item_one");
        v.heading = T("customer_display_your_order");
        for (const CustomerDisplayLine& l : s.items) {
            Line line{QString::number(l.quantite), l.nom, {}, std::nullopt};
            const QString note = l.note.value_or(QString()).trimmed();
            // A note takes the place of the unit price. Without one, the unit price appears only
            // for several pieces, since for a single one it would repeat the line's total: 3 at
            // 500 shows 500 as detail.
            if (!note.isEmpty()) line.detail = note;
            else if (s.showPrices && l.quantite > 1) line.detail = money(s, l.prixUnitaire);
            if (s.showPrices) line.total = money(s, l.totalLigne);
            v.lines << line;
        }
        // The discount is stored as a positive amount, and the minus sign (U+2212) is put in front
        // for display: 200 becomes "− " and the formatted 200. It is not taken off the total
        // below, which is shown as stored.
        if (s.showPrices && s.remise > 0) {
            v.discountLabel = T("customer_display_discount_label");
            v.discount = QString(QChar(0x2212)) + QLatin1Char(' ') + money(s, s.remise);
        }
        v.totalLabel = T("customer_display_total_label");
        if (s.showPrices) v.total = money(s, s.total);
        break;
    }
    case Kind::thankYou: {
        v.thankYou = s.message.value_or(QString()).trimmed();
        if (v.thankYou.isEmpty()) v.thankYou = T("customer_display_thank_you");
        v.seeYou = T("customer_display_see_you");
        const QString numero = s.numeroCommande.value_or(QString()).trimmed();
        // With prices hidden the card is still shown for an order number alone; with neither there
        // is nothing to put on it.
        v.paidCard = s.showPrices || !numero.isEmpty();
        if (s.showPrices) {
            v.paidLabel = T("customer_display_paid_label");
            // The total stands in when the snapshot has no paid amount.
            v.paid = money(s, s.montantTotal.value_or(s.total));
        }
        if (!numero.isEmpty()) v.orderRef = T("customer_display_order_ref", {{QStringLiteral("number"), numero}});
        break;
    }
    }
    return v;
}
