/*
 * Builds the hooks through which the delivery form and the supplier's detail page pick, store and
 * show receipts. Both draw on the same parts, but differ in what follows an upload: the form's
 * hook lists the stored files on the delivery itself, while the detail page's returns them to its
 * caller. The hooks keep copies of the shared pointers and loader, and addresses of the
 * longer-lived services, so the parts struct itself may go once they are built.
 */
#include "suppliers/ui/supplier_screen_ports.h"

#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers/livraison_fournisseur_form_screen.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/ui/fournisseur_document_viewer.h"

#include <QApplication>
#include <QDebug>

LivraisonFournisseurFormState::Recus livraisonFormRecus(const SupplierScreenParts& parts) {
    LivraisonFournisseurFormState::Recus r;
    if (!parts.documents) return r;  // receipts are not kept in a world without file storage
    // The outer lambda is no coroutine: it hands its captures as arguments to one that captures
    // nothing. A coroutine keeps its parameters in its own frame, whereas captures live in the
    // lambda object and could be gone after a suspension.
    r.pick = [picker = &parts.picker]() -> QCoro::Task<std::vector<PickedFile>> {
        return [](FilePicker* chooser) -> QCoro::Task<std::vector<PickedFile>> {
            auto picking = FournisseurDocumentService::pickDocuments(*chooser);
            const std::optional<QList<PickedFile>> chosen = co_await picking;
            std::vector<PickedFile> out;
            // A cancelled choice ends as an empty vector, the same as choosing no file.
            if (chosen) out.assign(chosen->begin(), chosen->end());
            co_return out;
        }(picker);
    };
    r.view = [loader = parts.loader, &toasts = parts.toasts](const PickedFile& file) {
        // This hook is given no widget, so the window active at the moment of the call hosts the
        // viewer.
        runInBackground(FournisseurDocumentViewer::show(QApplication::activeWindow(), loader, toasts, file.name, file),
                        logBackgroundFailure(QStringLiteral("receipt view")));
    };
    r.upload = [sources = parts.sources, documents = parts.documents](Boutique shop, QString livraisonId,
                                                                      std::vector<PickedFile> fichiers) -> QCoro::Task<void> {
        return [](SupplierSources s, std::shared_ptr<FournisseurDocumentService> docs, QString shopId, QString id,
                  QList<PickedFile> files) -> QCoro::Task<void> {
            const QList<RecuUpload> stored = co_await docs->uploadRecus(shopId, id, files);
            // With nothing stored there is nothing to list, so the delivery is not read.
            if (stored.isEmpty()) co_return;
            // The delivery as stored now, so that nothing written meanwhile is lost; then one entry per file.
            const docdb::DocumentSnapshot snap =
                co_await getDocOfflineSafe(s.guard, s.db.collection(LivraisonFournisseurKeys::collection).doc(id));
            // The entries are added only to a delivery that still exists.
            if (!snap.exists()) co_return;
            LivraisonFournisseur livraison = LivraisonFournisseur::fromJson(id, snap.data());
            const LivraisonFournisseurData data(s);
            for (const RecuUpload& u : stored) data.ajouterRecu(livraison, u.nom, u.url);
        }(sources, documents, shop.id, livraisonId, QList<PickedFile>(fichiers.begin(), fichiers.end()));
    };
    return r;
}

FournisseurDetailPorts fournisseurDetailPorts(const SupplierScreenParts& parts, decltype(FournisseurDetailPorts::choisirDevise) choisirDevise) {
    FournisseurDetailPorts p;
    Navigator* nav = &parts.nav;
    p.livraisonForm = [nav](QWidget*, Boutique boutique, Fournisseur fournisseur) -> QCoro::Task<std::optional<QString>> {
        return nav->open<LivraisonFournisseurFormScreen>(LivraisonFournisseurFormScreen::Args{boutique, fournisseur});
    };
    // Without file storage the two receipt hooks are left unassigned; the delivery form and the
    // currency chooser are set either way.
    if (parts.documents) {
        p.envoyerRecus = [documents = parts.documents, picker = &parts.picker](QWidget*, QString boutiqueId, QString livraisonId,
                                                                               std::function<void()> picked) -> QCoro::Task<std::vector<RecuFichier>> {
            return [](FilePicker* chooser, std::shared_ptr<FournisseurDocumentService> docs, QString shopId, QString id,
                      std::function<void()> told) -> QCoro::Task<std::vector<RecuFichier>> {
                auto picking = FournisseurDocumentService::pickDocuments(*chooser);
                const std::optional<QList<PickedFile>> chosen = co_await picking;
                std::vector<RecuFichier> out;
                // Returns before told is called, so a caller can tell a cancelled choice from an
                // upload that stored nothing, although both give an empty result.
                if (!chosen || chosen->isEmpty()) co_return out;
                // Called between the choice and the upload, so the caller learns that files were
                // picked before the wait on storage begins.
                if (told) told();
                const QList<RecuUpload> stored = co_await docs->uploadRecus(shopId, id, *chosen);
                for (const RecuUpload& u : stored) out.push_back(RecuFichier{u.nom, u.url});
                co_return out;
            }(picker, documents, boutiqueId, livraisonId, std::move(picked));
        };
        p.voirRecu = [loader = parts.loader, &toasts = parts.toasts](QWidget* host, QString nom, QString url) -> QCoro::Task<void> {
            // Passes a stored receipt's address and no local file, the reverse of the delivery
            // form's view hook, which has only the picked file.
            return FournisseurDocumentViewer::show(host, loader, toasts, nom, std::nullopt, url);
        };
    }
    p.choisirDevise = std::move(choisirDevise);
    return p;
}
