#pragma once

#include "docdb/value.h"
#include "printing/escpos_generator.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

class WriteGuardService;

// What every ticket shares: texts made printable, money, the logo, the two-column total, the
// order barcode and the footer line.
namespace TicketKit {

// One character a letter, accents composed ("é", not "e" and its mark): the generator encodes
// each in the printer's table, and a letter the table lacks prints as its bare letter.
QString clean(const QString& text);
// The shop currency's money text; a symbol the printer's table does not hold gives way to the
// code ("1 234,56 EUR" on PC437, "1 234,56 €" on PC858).
QString money(qint64 amount, const QString& currency, bool withSymbol = true,
              EscPos::CodePage page = EscPos::CodePages::standard);
// money() of one currency, its table look-ups done once for a ticket's many amounts.
class MoneyText {
public:
    explicit MoneyText(const QString& currency, EscPos::CodePage page = EscPos::CodePages::standard);
    QString operator()(qint64 amount, bool withSymbol = true) const;
    void appendTo(QString& out, qint64 amount, bool withSymbol = true) const;

private:
    bool cents_ = false;
    QString after_;  // " " and the symbol, or the code when the table lacks the symbol
};
// clean(text) appended to out.
void appendClean(QString& out, QStringView text);
// "dd/MM/yyyy HH:mm"
QString dateTime(const QDateTime& at);

// A base64 "logo" as a 150 x 150 picture; none for anything else (a web address included).
std::optional<QImage> decodeLogoForPrint(const docdb::Value& logo);
QByteArray appendEscPosImage(EscPos::Generator& g, const std::optional<QImage>& image);
// Label in bold left, value in bold right, six twelfths each.
QByteArray createTotalText(EscPos::Generator& g, const QString& label, const QString& value);
// A Code 128 of the value on a white picture of that size, the value under the bars in
// Liberation Sans 24 px (needs a GUI application for the face).
QImage barcodeImage(const QString& value, int width, int height);
// The order number's, 300 x 120.
QImage orderBarcode(const QString& numero);

// The shop a ticket prints: built from its stored document by the copy's "id" when that exists,
// else from the copy, with the stored "logo". Read once, offline-safe.
struct ShopSource {
    Boutique shop;
    docdb::Value logo;
};
QCoro::Task<ShopSource> readShop(docdb::Database db, WriteGuardService& guard, docdb::Map copy);
// The shop's fields a receipt prints (name, enterprise, activity, currency, merchant code, logo)
// as readShop reads them, and the delivery-status switch of the shop's enterprise
// (Entreprise::showsDeliveryStatusOnDocuments). Both documents come in one read when the copy
// names the enterprise the stored shop has, as it does unless the shop changed enterprise.
struct ShopAndDeliveryStatus {
    ShopSource source;
    bool showDeliveryStatus = false;
};
QCoro::Task<ShopAndDeliveryStatus> readShopAndDeliveryStatus(docdb::Database db, WriteGuardService& guard, docdb::Map copy);
// "Powered by " and the product's web address (its name alone without one), centred.
QByteArray footer(EscPos::Generator& g, const QString& productWebAddress);
QString footerText(const QString& productWebAddress);

}  // namespace TicketKit
