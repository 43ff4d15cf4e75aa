#pragma once

#include "foundation/file_picker.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// The receipt files of a direct delivery being typed: picked, shown and taken out before the
// save hands them to the upload.
class LivraisonRecus : public QObject {
    Q_OBJECT
public:
    // The files are the caller's: pick asks the person for some (empty when cancelled), view
    // shows one, upload stores and lists them on the new delivery once it is recorded (a file
    // that fails is its own affair; a throw is shown). Any may be left empty.
    struct Hooks {
        std::function<QCoro::Task<std::vector<PickedFile>>()> pick;
        std::function<void(const PickedFile& fichier)> view;
        std::function<QCoro::Task<void>(Boutique shop, QString livraisonId, std::vector<PickedFile> fichiers)> upload;
    };

    explicit LivraisonRecus(Hooks hooks, QObject* parent = nullptr);

    const std::vector<PickedFile>& fichiers() const { return fichiers_; }
    bool peutChoisirFichiers() const { return bool(hooks_.pick); }
    bool peutVoirFichier() const { return bool(hooks_.view); }
    void voirFichier(int index) const;
    QCoro::Task<void> choisirFichiers();
    void ajouterFichiers(const std::vector<PickedFile>& fichiers);
    void retirerFichier(int index);
    const auto& upload() const { return hooks_.upload; }

signals:
    void fichiersChanged();

private:
    Hooks hooks_;
    std::vector<PickedFile> fichiers_;
};
