#include "views/main/ConnectionStatusItem.h"

#include "models/network/ActionsConnection.h"
#include "models/network/Connection.h"
#include "views/main/ConnectionStatusPill.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace kestrin {

namespace {
constexpr QSize iconSize{40, 20};
}

ConnectionStatusItem::ConnectionStatusItem(ConnectionInfo& info, QUuid elementId, Family family, QWidget* parent)
    : QWidget(parent), info_(&info), elementId_(elementId), runningId_(info.runningId()), family_(family),
      pill_(new ConnectionStatusPill(this)), icon_(new QLabel(this)), camera_(new QLabel(this)),
      name_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    auto* inner = new QHBoxLayout;
    inner->setSpacing(10);
    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setFixedSize(iconSize);
    icon_->setAlignment(Qt::AlignCenter);
    camera_->setObjectName(QStringLiteral("cuePhoto"));
    // Names come from the show document or a peer: never rich text.
    name_->setObjectName(QStringLiteral("name"));
    name_->setTextFormat(Qt::PlainText);
    // A long name wraps onto more lines rather than widening the column.
    name_->setWordWrap(true);
    name_->setMinimumWidth(1);
    inner->addWidget(icon_, 0, Qt::AlignVCenter);
    inner->addWidget(camera_, 0, Qt::AlignVCenter);
    inner->addWidget(name_, 1, Qt::AlignVCenter);
    row->addLayout(inner, 1);

    const auto secondary = ConnectionStatusStyle::secondary();
    QPalette palette = name_->palette();
    palette.setColor(QPalette::WindowText, secondary);
    name_->setPalette(palette);
    camera_->setPixmap(ConnectionStatusStyle::symbol(AppSymbol::connectionCuePhoto, secondary, QSize(16, 16)));

    connect(&info, &ConnectionInfo::nameChanged, this, &ConnectionStatusItem::redraw);
    connect(&info, &ConnectionInfo::statusChanged, this, &ConnectionStatusItem::redraw);
    connect(&info, &ConnectionInfo::controlStatusChanged, this, &ConnectionStatusItem::redraw);
    connect(&info, &ConnectionInfo::cuePhotoEnabledChanged, this, &ConnectionStatusItem::redraw);
    connect(&info, &ConnectionInfo::connectionChanged, this, &ConnectionStatusItem::redraw);
    redraw();
}

void ConnectionStatusItem::redraw() {
    if (!info_) {
        shown_ = false;
        setVisible(false);
        return;
    }
    const auto status = info_->status();
    shown_ = status.statusCase() != ConnectionStatus::Case::disabled;
    setVisible(shown_);

    std::vector<QColor> colours{ConnectionStatusStyle::color(status)};
    const auto control = info_->controlStatus();
    if (family_ == Family::connection && control && *control != status)
        colours.push_back(ConnectionStatusStyle::color(*control));
    pill_->setColors(std::move(colours));

    const auto secondary = ConnectionStatusStyle::secondary();
    const auto owner = info_->connection();
    QPixmap icon;
    if (family_ == Family::connection) {
        if (const auto* connection = dynamic_cast<const Connection*>(owner.get()))
            icon = ConnectionStatusStyle::kindImage(connection->kind(), secondary, iconSize);
    } else if (const auto* source = dynamic_cast<const ActionsConnection*>(owner.get())) {
        icon = ConnectionStatusStyle::kindImage(source->kind(), secondary, iconSize);
    }
    if (icon.isNull()) {
        icon = ConnectionStatusStyle::symbol(AppSymbol::connectionGeneric, secondary, QSize(20, 20));
        icon_->setProperty("generic", true);
    } else {
        icon_->setProperty("generic", false);
    }
    icon_->setPixmap(icon);

    camera_->setVisible(family_ == Family::connection && info_->cuePhotoEnabled().value_or(false));
    name_->setText(info_->name());
}

void ConnectionStatusItem::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT settingsRequested(elementId_);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace kestrin
