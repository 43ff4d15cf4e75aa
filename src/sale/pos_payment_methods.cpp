/*
 * Builds the list of payment methods for a shop and answers questions about one of its entries.
 * The shop's mobile-money setting decides which rows exist and which carry the provider's flag and
 * code. The readers work on the map alone, so a plain row is told apart by the absence of those
 * two keys.
 */
#include "sale/pos_payment_methods.h"

#include "sale/payment_method_keys.h"

namespace PosPaymentMethods {
namespace {
// Names are decoded as UTF-8 because "Chèque" is not ASCII.
docdb::Map plain(const char* nom, const char* image) {
    return docdb::Map{{PaymentMethodKeys::nom, QString::fromUtf8(nom)}, {PaymentMethodKeys::image, QString::fromUtf8(image)}};
}
docdb::Map provider(const char* nom, const char* image, const char* code) {
    docdb::Map m = plain(nom, image);
    m.insert(PaymentMethodKeys::djomy, true);
    m.insert(PaymentMethodKeys::djomyMethod, QString::fromUtf8(code));
    return m;
}
}  // namespace

docdb::Array buildPosPaymentMethods(const Boutique& boutique) {
    docdb::Array methods{plain("Cash", "assets/images/cash.jpg")};
    if (boutique.djomyConfigured()) {
        methods.push_back(provider("Orange Money", "assets/images/payment/om.png", "OM"));
        methods.push_back(provider("MTN Mobile Money", "assets/images/payment/mtn.webp", "MOMO"));
    } else {
        // Same name as the provider row but another image and no code, so the name alone does not
        // tell which flow applies.
        methods.push_back(plain("Orange Money", "assets/images/orange.png"));
    }
    methods.push_back(plain("Carte Visa/Master", "assets/images/credit.jpg"));
    methods.push_back(plain("Chèque", "assets/images/cheque.jpg"));
    methods.push_back(plain("Virement bancaire", "assets/images/virement.png"));
    return methods;
}

std::optional<QString> djomyMethodId(const docdb::Map& method) {
    const docdb::Value v = method.value(PaymentMethodKeys::djomyMethod);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Only a boolean true counts; a missing key or another type reads as false.
bool isDjomyPaymentMethod(const docdb::Map& method) {
    const docdb::Value v = method.value(PaymentMethodKeys::djomy);
    return v.isBool() && v.toBool();
}

// The match is exact, case included, against this shop's current list: "MTN Mobile Money" finds no
// image once mobile money is not configured.
std::optional<QString> imageForPaymentMethodName(const QString& nom, const Boutique& boutique) {
    for (const docdb::Value& m : buildPosPaymentMethods(boutique)) {
        const docdb::Map& map = m.toMap();
        if (map.value(PaymentMethodKeys::nom).toString() == nom) return map.value(PaymentMethodKeys::image).toString();
    }
    return std::nullopt;
}

}  // namespace PosPaymentMethods
