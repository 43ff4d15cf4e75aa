/*
 * Supplies the pieces tickets are put together from: text and amounts fit for the printer's
 * character table, the logo and barcode as pictures, the total and footer rows, and the shop's
 * data. The two shop readers take a copy of the shop, look up its stored document by id and fall
 * back on the copy when that does not exist. One builds the full record; the other builds the few
 * fields a receipt needs and also settles the delivery-status switch, trying to fetch both
 * documents in one read.
 */
#include "printing/tickets/ticket_kit.h"

#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "pdf/pdf_fonts.h"
#include "session/boutique_keys.h"
#include "session/entreprise.h"

#include <QBuffer>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace TicketKit {

namespace {
// Most texts are ASCII or already composed: those pass as they are.
bool composed(QStringView text) {
    // Combining marks start at U+0300 and composition leaves everything below it unchanged. "é" as
    // U+00E9 passes, "e" followed by U+0301 does not and gets normalised; "€" (U+20AC) also takes
    // the longer way and comes out the same.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

// The printer's table prints c itself, not a fold of it.
bool holds(EscPos::CodePage page, QChar c) {
    if (c.unicode() < 0x80) return true;
    // The round trip exposes a fold: a letter encoded as its bare form decodes to that form and no
    // longer equals c. ASCII was accepted above, so a genuine question mark is not taken for the
    // replacement.
    const char b = EscPos::CodePages::encode(page, c);
    return b != '?' && EscPos::CodePages::decode(page, quint8(b)) == c;
}
}  // namespace

QString clean(const QString& text) { return composed(text) ? text : text.normalized(QString::NormalizationForm_C); }

void appendClean(QString& out, QStringView text) {
    if (composed(text)) out += text;
    else out += text.toString().normalized(QString::NormalizationForm_C);
}

MoneyText::MoneyText(const QString& currency, EscPos::CodePage page) : cents_(Money::currencyHasDecimals(currency)) {
    const QString symbol = Money::currencySymbol(currency);
    // The symbol is all or nothing: one character the page lacks and the currency code replaces it
    // whole. The leading space belongs to after_, so an amount without symbol has no trailing
    // space either.
    const bool printable = std::all_of(symbol.begin(), symbol.end(), [page](QChar c) { return holds(page, c); });
    after_ = QLatin1Char(' ') + (printable ? symbol : currency);
}

QString MoneyText::operator()(qint64 amount, bool withSymbol) const {
    QString out;
    appendTo(out, amount, withSymbol);
    return out;
}

void MoneyText::appendTo(QString& out, qint64 amount, bool withSymbol) const {
    Money::appendStoredAmount(out, amount, cents_, withSymbol ? QStringView(after_) : QStringView());
}

QString money(qint64 amount, const QString& currency, bool withSymbol, EscPos::CodePage page) {
    return MoneyText(currency, page)(amount, withSymbol);
}

QString dateTime(const QDateTime& at) { return at.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

std::optional<QImage> decodeLogoForPrint(const docdb::Value& logo) {
    if (!logo.isString()) return std::nullopt;
    const QString text = logo.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    // A web address or a "data:" prefix fails on its colon here, before any decoding is tried.
    static const QRegularExpression plainBase64(QStringLiteral("^[A-Za-z0-9+/\\s]+={0,2}$"));
    if (!plainBase64.match(text).hasMatch()) return std::nullopt;
    // Strict decoding: a damaged text gives no logo, not a picture from the bytes before the
    // error.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QImage img;
    if (!img.loadFromData(*decoded) || img.isNull()) return std::nullopt;
    // The proportions are not kept: a 300 x 100 logo is stretched to the same 150 x 150 square as
    // any other.
    return img.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray appendEscPosImage(EscPos::Generator& g, const std::optional<QImage>& image) {
    if (!image) return {};
    return g.image(*image);
}

QByteArray createTotalText(EscPos::Generator& g, const QString& label, const QString& value) {
    return g.row({{label, 6, EscPos::Style::boldLeft()}, {value, 6, EscPos::Style::boldRight()}});
}

QImage orderBarcode(const QString& numero) { return barcodeImage(numero, 300, 120); }

namespace {
QString idOf(const docdb::Map& map) { return records::textForm(map.value(QStringLiteral("id"))).value_or(QString()); }

// Built in place: a shop is a large record to make empty and then replace.
ShopSource shopFrom(const QString& id, const docdb::Map& copy, const docdb::DocumentSnapshot& snap) {
    if (snap.exists()) return ShopSource{Boutique::fromJson(id, snap.data()), snap.data().value(QStringLiteral("logo"))};
    // The logo is taken from the stored document alone; when the copy stands in, the ticket has
    // none even if the copy carries one.
    return ShopSource{Boutique::fromJson(id, copy), docdb::Value()};
}

// A receipt prints few of the shop's fields: those are read, held to the record's readings,
// and the rest of a large record is neither copied nor checked.
Boutique receiptShop(const QString& id, const docdb::Map& map) {
    namespace K = BoutiqueKeys;
    // Fields not read below keep their defaults, so a receipt that starts to use another shop
    // field needs it added here first.
    Boutique b;
    b.id = id;
    b.nom = records::requiredText(map, K::nom);
    std::optional<docdb::Map> entreprise = records::optionalMap(map, K::entreprise);
    if (!entreprise) throw records::RecordError(records::ErrorKeys::missingField, K::entreprise);
    b.entreprise = std::move(*entreprise);
    b.typeActivite = records::optionalText(map, K::typeActivite);
    b.devise = records::textOr(map, K::devise, BoutiqueDefaults::devise);
    b.codeMarchand = records::optionalText(map, K::codeMarchand);
    return b;
}

ShopSource receiptShopFrom(const QString& id, const docdb::Map& copy, const docdb::DocumentSnapshot& snap) {
    if (snap.exists()) return ShopSource{receiptShop(id, snap.data()), snap.data().value(QStringLiteral("logo"))};
    return ShopSource{receiptShop(id, copy), docdb::Value()};
}
}  // namespace

QCoro::Task<ShopSource> readShop(docdb::Database db, WriteGuardService& guard, docdb::Map copy) {
    const QString id = idOf(copy);
    auto reading = getDocOfflineSafe(guard, Boutique::find(db, id));
    const docdb::DocumentSnapshot snap = co_await reading;
    co_return shopFrom(id, copy, snap);
}

// Bets that the enterprise named in the copy is still the stored shop's and fetches both documents
// together. Without both ids, or when that joint read fails, the shop is read alone and then the
// switch by the enterprise id the shop turns out to have.
QCoro::Task<ShopAndDeliveryStatus> readShopAndDeliveryStatus(docdb::Database db, WriteGuardService& guard, docdb::Map copy) {
    const QString id = idOf(copy);
    const docdb::Value copied = copy.value(BoutiqueKeys::entreprise);
    const QString named = copied.isMap() ? idOf(copied.toMap()) : QString();
    std::optional<std::vector<docdb::DocumentSnapshot>> both;
    if (!id.isEmpty() && !named.isEmpty()) {
        try {
            // The order matters: [0] is read below as the shop and [1] as the enterprise.
            std::vector<docdb::DocumentReference> refs{Boutique::find(db, id), Entreprise::find(db, named)};
            auto reading = getDocsOfflineSafe(guard, std::move(refs));
            both = co_await reading;
        } catch (const std::exception&) {
            // Each read again on its own below, with its own outcome: a missing switch never
            // stops the ticket, a shop that cannot be read does.
        }
    }
    std::optional<ShopAndDeliveryStatus> read;
    if (both) {
        // Built outside the try block, so an error in the shop's record stops the ticket and does
        // not set off a second read.
        read.emplace(ShopAndDeliveryStatus{receiptShopFrom(id, copy, (*both)[0])});
    } else {
        auto reading = getDocOfflineSafe(guard, Boutique::find(db, id));
        const docdb::DocumentSnapshot snap = co_await reading;
        read.emplace(ShopAndDeliveryStatus{receiptShopFrom(id, copy, snap)});
    }
    ShopAndDeliveryStatus& out = *read;
    const QString entrepriseId = idOf(out.source.shop.entreprise);
    // The joint read's second document counts only if the bet held. With "A" named in the copy and
    // "B" in the stored shop, A's document is dropped and B's switch is read by itself.
    if (both && entrepriseId == named) {
        out.showDeliveryStatus = Entreprise::showsDeliveryStatusOnDocuments((*both)[1]);
    } else {
        auto setting = Entreprise::showsDeliveryStatusOnDocuments(db, guard, entrepriseId);
        out.showDeliveryStatus = co_await setting;
    }
    // out is a reference into the optional, so without the move the whole shop would be copied.
    co_return std::move(out);
}

QImage barcodeImage(const QString& numero, int width, int height) {
    constexpr int textHeight = 28;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    try {
        // Asking for width 0 and height 1 gives the smallest matrix, one column per module, so row
        // 0 tells the whole code. With no margin asked for, the white at the sides comes from the
        // centring below.
        const ZXing::BitMatrix m =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(numero.toStdString(), 0, 1);
        const int modules = m.width();
        if (modules > 0) {
            // At the order number's size, 120 pixels high, the bars take 92 and the text line the
            // remaining 28.
            const int barsHeight = height - textHeight;
            // Whole dots per module, centred: a printed bar never straddles two widths.
            const int module = std::max(1, width / modules);
            // With 101 modules in 300 pixels each module is 2 wide, the code 202, and x0 is 49.
            // The picture must be at least as many pixels wide as there are modules: below that a
            // module stays at 1 and x0 turns negative, putting the ends outside.
            const int x0 = (width - module * modules) / 2;
            // One rectangle per run of black modules.
            for (int x = 0; x < modules;) {
                if (!m.get(x, 0)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < modules && m.get(end, 0)) ++end;
                p.fillRect(x0 + x * module, 0, module * (end - x), barsHeight, Qt::black);
                x = end;
            }
        }
    } catch (const std::exception&) {
        // A number the symbology cannot carry still prints its text.
    }
    QFont font(pdf::fontFamilies().sans);
    font.setPixelSize(24);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, height - textHeight, width, textHeight), Qt::AlignCenter, numero);
    p.end();
    return img;
}

QString footerText(const QString& productWebAddress) {
    const QString address = productWebAddress.trimmed();
    return QStringLiteral("Powered by ") + (address.isEmpty() ? QStringLiteral("Dorvik") : address);
}

QByteArray footer(EscPos::Generator& g, const QString& productWebAddress) {
    return g.text(footerText(productWebAddress), EscPos::Style::centred());
}

}  // namespace TicketKit
