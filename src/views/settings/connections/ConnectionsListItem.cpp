#include "views/settings/connections/ConnectionsListItem.h"

#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kestrin {

namespace {
constexpr QSize kindImageSize(40, 20);
} // namespace

// ---- Status bar ----

ConnectionStatusBar::ConnectionStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName("connectionStatusBar");
    setFixedSize(sizeHint());
    upper_ = ConnectionStatusStyle::secondary();
}

void ConnectionStatusBar::setStatuses(const ConnectionStatus& status,
                                      const std::optional<ConnectionStatus>& controlStatus) {
    upper_ = ConnectionStatusStyle::color(status);
    lower_.reset();
    if (controlStatus && !(*controlStatus == status)) lower_ = ConnectionStatusStyle::color(*controlStatus);
    update();
}

void ConnectionStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.width() / 2, box.width() / 2);
    painter.setClipPath(capsule);
    if (!lower_) {
        painter.fillRect(box, upper_);
        return;
    }
    constexpr qreal gap = 2;
    const qreal half = (box.height() - gap) / 2;
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), half), upper_);
    painter.fillRect(QRectF(box.left(), box.bottom() - half, box.width(), half), *lower_);
}

// ---- Row ----

ConnectionsListItem::ConnectionsListItem(ConnectionInfo& info, QWidget* parent) : QWidget(parent), info_(&info) {
    setObjectName("connectionsListItem");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    bar_ = new ConnectionStatusBar(this);
    icon_ = new QLabel(this);
    icon_->setObjectName("connectionsListItemIcon");
    icon_->setFixedSize(kindImageSize);
    icon_->setAlignment(Qt::AlignCenter);
    name_ = new QLabel(this);
    name_->setObjectName("connectionsListItemName");
    // Names come from documents and consoles: never read as markup.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(false);
    name_->setMinimumWidth(0);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(bar_, 0, Qt::AlignVCenter);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addWidget(name_, 1, Qt::AlignVCenter);
    connect(&info, &ConnectionInfo::nameChanged, this, &ConnectionsListItem::refresh);
    connect(&info, &ConnectionInfo::statusChanged, this, &ConnectionsListItem::refresh);
    connect(&info, &ConnectionInfo::controlStatusChanged, this, &ConnectionsListItem::refresh);
    connect(&info, &ConnectionInfo::connectionChanged, this, &ConnectionsListItem::refresh);
    refresh();
}

void ConnectionsListItem::refresh() {
    if (!info_) return;
    const ConnectionStatus status = info_->status();
    bar_->setStatuses(status, info_->controlStatus());
    const auto owner = std::dynamic_pointer_cast<Connection>(info_->connection());
    shownKind_.reset();
    if (owner) {
        shownKind_ = owner->kind();
        const bool disabled = status.statusCase() == ConnectionStatus::Case::disabled;
        const QColor tint = disabled ? ConnectionStatusStyle::secondary() : palette().color(QPalette::WindowText);
        icon_->setPixmap(ConnectionStatusStyle::kindImage(*shownKind_, tint, kindImageSize));
    }
    icon_->setVisible(owner != nullptr);
    fullName_ = info_->name();
    showName();
}

void ConnectionsListItem::showName() {
    // One line: a long name ends in an ellipsis on the side it reads from.
    name_->setText(name_->fontMetrics().elidedText(fullName_, Qt::ElideRight, std::max(0, name_->width())));
}

void ConnectionsListItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showName();
}

void ConnectionsListItem::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refresh();
}

// ---- Small print ----

ConnectionSmallprintInfo::ConnectionSmallprintInfo(ConnectionKind kind, QWidget* parent) : QLabel(parent) {
    setObjectName("connectionSmallprintInfo");
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    TextStyle::apply(*this, TextStyle::Style::caption);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
    setPalette(colours);
    const auto note = smallPrint(kind);
    if (note) setText(note->resolved());
    setVisible(note.has_value());
}

} // namespace kestrin
