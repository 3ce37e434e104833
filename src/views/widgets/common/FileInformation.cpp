#include "views/widgets/common/FileInformation.h"

#include "foundation/LocalizedStrings.h"
#include "models/device/DeviceSettings.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"
#include "views/common/ViewMotion.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace kestrin {

FileInformation::FileInformation(DeviceSettings& deviceSettings, QWidget* parent)
    : QWidget(parent), deviceSettings_(&deviceSettings), note_(new QLabel(localized("SETTINGS_FILE_UNSAVED_INFO"), this)),
      slide_(new Motion(this)) {
    setObjectName(QStringLiteral("fileInformation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    note_->setObjectName(QStringLiteral("fileInformationNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The style's own inset on every side.
    const auto inset = [this](QStyle::PixelMetric metric) { return style()->pixelMetric(metric, nullptr, this); };
    note_->setContentsMargins(inset(QStyle::PM_LayoutLeftMargin), inset(QStyle::PM_LayoutTopMargin),
                              inset(QStyle::PM_LayoutRightMargin), inset(QStyle::PM_LayoutBottomMargin));
    TextStyle::apply(*note_, TextStyle::Style::caption);
    QPalette palette = note_->palette();
    palette.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
    note_->setPalette(palette);
    column->addWidget(note_);
    slide_->onStep([this] { setMaximumHeight(int(std::lround(slide_->value().front()))); });
    connect(slide_, &QAbstractAnimation::finished, this, [this] {
        if (!shown_) note_->hide();
        // Shown, the note may grow with the width again.
        if (shown_) setMaximumHeight(QWIDGETSIZE_MAX);
    });
    connect(&deviceSettings, &DeviceSettings::needsSaveChanged, this, [this] { follow(true); });
    follow(false);
}

Motion* FileInformation::slide() const { return slide_; }

void FileInformation::follow(bool animated) {
    const bool wanted = deviceSettings_ && deviceSettings_->needsSave();
    if (wanted == shown_ && animated) return;
    shown_ = wanted;
    const int full = note_->sizeHint().height();
    if (!animated) {
        slide_->jump({wanted ? double(full) : 0.0});
        note_->setVisible(wanted);
        setMaximumHeight(wanted ? QWIDGETSIZE_MAX : 0);
        return;
    }
    note_->show();
    // A slide under way turns round from where it is.
    if (!slide_->isMoving()) slide_->jump({double(std::min(height(), full))});
    slide_->follow({wanted ? double(full) : 0.0}, MotionCurve::standard());
}

} // namespace kestrin
