#pragma once

class Produit;
class ProduitImageLoader;
class QLabel;
class QVBoxLayout;
class QWidget;

// The head of a product card in the category sheets that walk products one at a time: the
// picture, then the name with the caller's own lines below it.
struct ProduitCardHead {
    struct Look {
        int padding = 12;  // inside the card, and between the picture and the texts
        int picture = 60;
        int textGap = 4;
        int nameSize = 15;
    };

    QWidget* card = nullptr;
    QLabel* name = nullptr;  // "productName"
    // Holds the name; the caller adds its lines after it.
    QVBoxLayout* texts = nullptr;

    static ProduitCardHead make(const Produit& produit, ProduitImageLoader& images, Look look);
};
