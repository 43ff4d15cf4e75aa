#pragma once

#include <QString>

// What a save of a payment form came to, for the form to show: a refusal (an error toast of
// that message and title), the connection dialog, the payment recorded (the success toast,
// then the form closes), or a failure (an error toast; the form stays with its values). A tap
// while a save runs is ignored.
struct PaiementFormIssue {
    enum class Kind { ignored, refused, connexionRequise, enregistre, echec };
    Kind kind = Kind::ignored;
    QString message;
    QString title;
};
