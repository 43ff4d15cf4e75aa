#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;

// The order edit of an anonymisation: an invoice order's "client" becomes its map with "nom"
// "LOCATAIRE ANONYME" and without "telephone", "email" and "adresse". Orders have one writer,
// the sale core's, which the application hands in behind this face; no stock, no cash.
class ImmoOrderClientRewriter {
public:
    virtual ~ImmoOrderClientRewriter() = default;
    virtual QCoro::Task<void> anonymiseClient(QString commandeId, Boutique shop) = 0;
};
