#pragma once

#include "suppliers/fournisseur_document_loader.h"
#include "suppliers/fournisseur_document_service.h"
#include "suppliers/livraison_fournisseur_form_state.h"
#include "suppliers/supplier_sources.h"
#include "suppliers/ui/fournisseur_detail_ports.h"

#include <memory>

class FilePicker;
class Navigator;
class ToastCenter;

// What the supplier screens' hooks are made of: the receipts' one storage service (its stored
// names never repeat), their loader, the toasts, and the navigator the delivery form opens on.
struct SupplierScreenParts {
    SupplierSources sources;
    std::shared_ptr<FournisseurDocumentService> documents;  // none without file storage
    FournisseurDocumentLoader loader;
    ToastCenter& toasts;
    Navigator& nav;
    FilePicker& picker;  // where the receipts are chosen
};

// The receipt files of the delivery form: picked through the parts' picker, shown by the viewer,
// stored once the delivery is recorded and listed on it, one entry per stored file.
LivraisonFournisseurFormState::Recus livraisonFormRecus(const SupplierScreenParts& parts);
// The detail screen's hooks over the same pieces, the delivery form through the navigator and the
// display-currency chooser as given.
FournisseurDetailPorts fournisseurDetailPorts(const SupplierScreenParts& parts, decltype(FournisseurDetailPorts::choisirDevise) choisirDevise);
