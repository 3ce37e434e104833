#include "views/widgets/common/FileInformation.h"

#include "foundation/LocalizedStrings.h"
#include "models/device/DeviceSettings.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace kestrin {

FileInformation::FileInformation(DeviceSettings& deviceSettings, QWidget* parent)
    : QWidget(parent), deviceSettings_(&deviceSettings), note_(new QLabel(localized("SETTINGS_FILE_UNSAVED_INFO"), this)),
      slide_(new QPropertyAnimation(this, "maximumHeight", this)) {
    setObjectName(QStringLiteral("fileInformation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    note_->setObjectName(QStringLiteral("fileInformationNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    note_->setContentsMargins(8, 6, 8, 6);
    QFont caption = note_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    note_->setFont(caption);
    QPalette palette = note_->palette();
    palette.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
    note_->setPalette(palette);
    column->addWidget(note_);
    slide_->setDuration(250);
    slide_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(slide_, &QPropertyAnimation::finished, this, [this] {
        if (!shown_) note_->hide();
        // Shown, the note may grow with the width again.
        if (shown_) setMaximumHeight(QWIDGETSIZE_MAX);
    });
    connect(&deviceSettings, &DeviceSettings::needsSaveChanged, this, [this] { follow(true); });
    follow(false);
}

void FileInformation::follow(bool animated) {
    const bool wanted = deviceSettings_ && deviceSettings_->needsSave();
    if (wanted == shown_ && animated) return;
    shown_ = wanted;
    slide_->stop();
    const int full = note_->sizeHint().height();
    if (!animated) {
        note_->setVisible(wanted);
        setMaximumHeight(wanted ? QWIDGETSIZE_MAX : 0);
        return;
    }
    note_->show();
    slide_->setStartValue(std::min(height(), full));
    slide_->setEndValue(wanted ? full : 0);
    slide_->start();
}

} // namespace kestrin
