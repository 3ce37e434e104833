#pragma once

#include "foundation/AppSymbol.h"

#include <QAbstractButton>

#include <optional>

class QVariantAnimation;

namespace kestrin {

// The small square check box of an onboarding row: empty while the operator
// can act, an ellipsis while a request runs, a checkmark or a cross once the
// need is met or refused. Enabled only while the operator can act; clicking
// runs the row's action. Main thread.
class OnboardingButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OnboardingButton(QWidget* parent = nullptr);

    void setState(bool hasPermission, bool canEdit, bool requestInProgress);
    bool hasPermission() const { return hasPermission_; }
    bool canEdit() const { return canEdit_; }
    bool requestInProgress() const { return requestInProgress_; }
    // The symbol the face shows in this state; none for the empty box.
    std::optional<AppSymbol> shownSymbol() const {
        return symbolFor(canEdit_, requestInProgress_, hasPermission_);
    }
    static std::optional<AppSymbol> symbolFor(bool canEdit, bool requestInProgress, bool hasPermission);
    // The bounces the symbol started so far, one per change of the request.
    int bounceCount() const { return bounces_; }

    QSize sizeHint() const override { return {21, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasPermission_ = false;
    bool canEdit_ = true;
    bool requestInProgress_ = false;
    int bounces_ = 0;
    double scale_ = 1.0;
    QVariantAnimation* bounce_ = nullptr;
};

} // namespace kestrin
