#pragma once

#include "catalogue/categorie.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

class SessionUserSource;

// What the sheet asks the person; the page answers with its dialog, tests with a script.
class CategorieEditSheetPorts {
public:
    virtual ~CategorieEditSheetPorts() = default;
    // The shop has a category of that name already: true to create or rename all the same.
    virtual QCoro::Task<bool> confirmDuplicate(QString existingName) = 0;
};

// The add and edit sheet without its widgets: the typed name and description, the picture chosen
// from the gallery or the stored one, and the save with its duplicate question. Add mode stays
// open after a save with the form emptied and the picture kept, for the next category.
class CategorieEditSheetState : public QObject {
    Q_OBJECT
public:
    enum class Outcome { invalid, cancelled, saved, failed };

    // edited: edit mode of that category; none: add mode.
    CategorieEditSheetState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, platform::FileStorage* files, Boutique shop, std::optional<Categorie> edited, CategorieEditSheetPorts& ports,
                            QObject* parent = nullptr);

    bool isEdit() const { return edited_.has_value(); }
    const QString& nom() const { return nom_; }
    const QString& description() const { return description_; }
    void setNom(const QString& text);
    void setDescription(const QString& text);
    // The required-field message once a save found the name empty; empty otherwise.
    const QString& nomError() const { return nomError_; }

    const std::optional<QString>& chosenFile() const { return chosenFile_; }
    const QString& imageUrl() const { return imageUrl_; }
    bool isUploading() const { return uploading_; }
    bool isSaving() const { return saving_; }
    bool hasPicture() const { return chosenFile_ || !imageUrl_.isEmpty(); }
    // The delete button: a picture and no upload running.
    bool canClearPicture() const { return hasPicture() && !uploading_; }
    // A picked file (already narrowed); it replaces the stored address.
    void choosePicture(const QString& file);
    void clearPicture();

    QCoro::Task<Outcome> save();

signals:
    void changed();
    // The form's fields take these texts (after a save in add mode).
    void fieldsReset();
    void waitRequested(bool shown);
    void toast(bool success, const QString& message, const QString& title);
    void closeRequested();
    void saved();

private:
    QCoro::Task<bool> upload(QString categoryId);
    // Closes the wait and tells the failure; the values stay as typed.
    Outcome failed(std::exception_ptr error);
    docdb::Map editPatch(const QString& nom) const;
    docdb::Map newValues(const QString& nom) const;

    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    platform::FileStorage* files_;
    Boutique shop_;
    std::optional<Categorie> edited_;
    CategorieEditSheetPorts& ports_;
    QString nom_;
    QString description_;
    bool descriptionTyped_ = false;
    QString nomError_;
    std::optional<QString> chosenFile_;
    QString imageUrl_;
    bool uploading_ = false;
    bool saving_ = false;
};
