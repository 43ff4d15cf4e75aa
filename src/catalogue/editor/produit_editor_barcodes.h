#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/editor/editor_ports.h"
#include "catalogue/produit.h"
#include "foundation/app_translations.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The product editor's barcodes: each one checked (its check digit, not held twice, not another
// product's of the shop) before it joins the list, and removed only once confirmed.
class ProduitEditorBarcodes : public QObject {
    Q_OBJECT
public:
    // produit: the edited product, whose own codes are not another's; none in a create form.
    ProduitEditorBarcodes(ProduitEditorPorts& ports, const CatalogueSources& sources, const QString& boutiqueId,
                          const std::optional<Produit>& produit, QObject* parent = nullptr);

    const QStringList& codes() const { return codes_; }
    // The list as a draft or a fresh form holds it, as is.
    void setCodes(QStringList codes) { codes_ = std::move(codes); }

    // A typed code whose check digit fails is told so; a scanned one is asked for again.
    enum class Entry { scanned, typed };
    QCoro::Task<bool> tryAdd(QString code, Entry entry = Entry::scanned);
    // Asks first; true when removed.
    QCoro::Task<bool> confirmRemove(int index);

signals:
    void changed();
    // Keys, translated by the editor.
    void told(bool success, const QString& messageKey, const QString& titleKey, const TrParams& params);

private:
    ProduitEditorPorts& ports_;
    const CatalogueSources& sources_;
    const QString& boutiqueId_;
    const std::optional<Produit>& produit_;
    QStringList codes_;
};
