#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace kestrin {

// The looks shared by the rows of the onboarding pages: the row's title, its
// explanation (red when it is a warning) and its 32-point symbol, which
// bounces once each time its trigger value changes. Main thread.
namespace OnboardingStyle {

// The subheadline text, semibold.
void applyTitle(QLabel& label);
// The subheadline text in the secondary colour, or red for a warning; wraps
// onto as many lines as it needs, aligned leading. Plain text only.
void applySubtitle(QLabel& label, bool error);
// The secondary text colour of the palette.
QColor secondaryColor(const QWidget& widget);
// The warning red of a subtitle.
QColor errorColor();
// A symbol by its system name ("camera", "checkmark"), from the icon theme,
// drawn in one colour; a plain disc when the theme has none.
QPixmap symbol(const QString& name, const QColor& tint, QSize size);

} // namespace OnboardingStyle

// A symbol fitted into 32 by 32 points in the accent colour; each change of
// the value plays a short downward bounce.
class OnboardingIcon : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingIcon(const QString& symbolName, bool value = false, QWidget* parent = nullptr,
                            QColor tint = {});

    // A change without animation is for the state a row opens in.
    void setValue(bool value, bool animated = true);
    bool value() const { return value_; }
    QString symbolName() const { return symbolName_; }
    // The bounces started so far.
    int bounceCount() const { return bounces_; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbolName_;
    QColor tint_;
    bool value_;
    int bounces_ = 0;
    double offset_ = 0;
    QVariantAnimation* bounce_ = nullptr;
};

} // namespace kestrin
