#pragma once

#include "categories/categorie_edit_sheet_state.h"
#include "categories/categorie_page_state.h"

#include <QPointer>
#include <QWidget>

#include "ui/bottom_sheet.h"
class FieldBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ToastCenter;

// The image square of the sheet: the progress ring while uploading, the chosen file, the stored
// picture or the category icon, with its pen or add-photo badge.
class CategorieImageSquare : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 64;
    CategorieImageSquare(const CategorieEditSheetState& state, ProduitImageLoader& images, QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    const CategorieEditSheetState& state_;
    ProduitImageLoader& images_;
    QString loadedFile_;
    QImage chosen_;
};

// The add and edit sheet over the page: the form, the picture section outside the scrolling
// form, and the footer; its questions are the duplicate dialog and the gallery's file dialog.
class CategorieEditSheet : public QObject, public CategorieEditSheetPorts {
    Q_OBJECT
public:
    // categorie: edit mode of it; none: add mode. onSaved runs after every save.
    static CategorieEditSheet* open(const CategoriePageSources& sources, const Boutique& shop,
                                    std::optional<Categorie> categorie, ToastCenter& toasts, QWidget* host,
                                    std::function<void()> onSaved = {});

    CategorieEditSheetState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    QLineEdit* nameField() const { return nom_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QPushButton* clearPictureButton() const { return clear_; }
    CategorieImageSquare* imageSquare() const { return square_; }

    QCoro::Task<bool> confirmDuplicate(QString existingName) override;
    // The gallery pick: one picture, narrowed and re-encoded; nothing when cancelled.
    void pickCategoryImage();

private:
    CategorieEditSheet(const CategoriePageSources& sources, const Boutique& shop, std::optional<Categorie> categorie,
                       ToastCenter& toasts, QWidget* host);
    void refresh();
    void submit();

    const CategoriePageSources& sources_;
    ToastCenter& toasts_;
    CategorieEditSheetState* state_;
    QPointer<BottomSheet> sheet_;
    QLineEdit* nom_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    FieldBox* nomBox_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* clear_ = nullptr;
    CategorieImageSquare* square_ = nullptr;
};
