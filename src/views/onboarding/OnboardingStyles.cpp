#include "views/onboarding/OnboardingStyles.h"

#include "views/common/TextStyle.h"
#include "views/main/ResolutionContainer.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QVariantAnimation>

#include <algorithm>

namespace kestrin {

namespace OnboardingStyle {

namespace {

// The subheadline of the body font the label inherits, however often the
// style is applied to it.
QFont subheadline(QLabel& label) {
    label.setFont(QFont());
    return TextStyle::font(TextStyle::Style::subheadline, label.font());
}

// The freedesktop names of the system symbols the onboarding draws.
QString themeName(const QString& name) {
    static const QHash<QString, QString> names{
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("camera"), QStringLiteral("camera-web")},
        {QStringLiteral("video.badge.plus"), QStringLiteral("camera-web")},
        {QStringLiteral("network"), QStringLiteral("network-wired")},
        {QStringLiteral("note.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("hand.raised"), QStringLiteral("security-high")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("object-select")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close")},
        {QStringLiteral("ellipsis"), QStringLiteral("view-more-horizontal")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("view-paged")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("sparkles"), QStringLiteral("starred")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
    };
    return names.value(name, name);
}

void prepareTheme() {
    static const bool ready = [] {
        // Without a desktop (offscreen) the theme is looked for in the
        // system's icon folders.
        QStringList paths = QIcon::themeSearchPaths();
        for (const auto& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(folder)) paths << folder;
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)ready;
}

} // namespace

void applyTitle(QLabel& label) {
    QFont font = subheadline(label);
    font.setWeight(QFont::DemiBold);
    label.setFont(font);
    label.setTextFormat(Qt::PlainText);
}

QColor secondaryColor(const QWidget& widget) {
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

QColor errorColor() { return QColor(0xd7, 0x26, 0x1e); }

void applySubtitle(QLabel& label, bool error) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, error ? errorColor() : secondaryColor(label));
    label.setPalette(palette);
    label.setFont(subheadline(label));
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label.setTextFormat(Qt::PlainText);
}

QPixmap symbol(const QString& name, const QColor& tint, QSize size) {
    prepareTheme();
    const QString theme = themeName(name);
    QIcon icon = QIcon::fromTheme(theme + QStringLiteral("-symbolic"));
    if (icon.isNull()) icon = QIcon::fromTheme(theme);
    QPixmap drawn;
    if (!icon.isNull()) drawn = icon.pixmap(size);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!drawn.isNull()) {
        painter.drawPixmap(QRect(QPoint(0, 0), size), drawn);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), tint);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        const int side = std::min(size.width(), size.height()) - 2;
        painter.drawEllipse(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
    }
    return pixmap;
}

} // namespace OnboardingStyle

OnboardingIcon::OnboardingIcon(const QString& symbolName, bool value, QWidget* parent, QColor tint)
    : QWidget(parent), symbolName_(symbolName), tint_(tint.isValid() ? tint : ResolutionContainer::accentColor()), value_(value) {
    setFixedSize(32, 32);
    bounce_ = new QVariantAnimation(this);
    bounce_->setDuration(350);
    // Down and back: the offset peaks halfway.
    bounce_->setStartValue(0.0);
    bounce_->setKeyValueAt(0.4, 5.0);
    bounce_->setEndValue(0.0);
    bounce_->setEasingCurve(QEasingCurve::OutQuad);
    connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& offset) {
        offset_ = offset.toDouble();
        update();
    });
}

void OnboardingIcon::setValue(bool value, bool animated) {
    if (value == value_) return;
    value_ = value;
    if (!animated) return;
    ++bounces_;
    bounce_->stop();
    bounce_->start();
}

void OnboardingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = OnboardingStyle::symbol(symbolName_, tint_, QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    painter.drawPixmap(QPointF(0, offset_), pixmap);
}

} // namespace kestrin
