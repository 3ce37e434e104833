/*
 * Draws the pictures, rows and editor head that present actions sources and kinds. A source's row
 * and the editor head each watch a ConnectionInfo through a QPointer and read it afresh when it
 * signals a change; the head also writes an edited name back to it. The fixed rows are plain list
 * items that carry their kind as data. The kind pictures share one size, so they line up between
 * source rows and fixed rows.
 */
#include "views/actions/ActionsListItems.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ActionsConnection.h"
#include "models/network/ConnectionInfo.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"
#include "views/settings/connections/ConnectionsListItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin {

namespace {
const QSize kindImageSize(40, 20);
} // namespace

QPixmap actionsConnectionKindImage(ActionsConnectionKind kind, const QColor& tint) {
    return ConnectionStatusStyle::kindImage(kind, tint, kindImageSize);
}

QPixmap actionsKindImage(ActionsKind kind, const QColor& tint) {
    switch (kind) {
    case ActionsKind::osc: return actionsConnectionKindImage(ActionsConnectionKind::osc, tint);
    case ActionsKind::midi: return actionsConnectionKindImage(ActionsConnectionKind::midi, tint);
    case ActionsKind::timecode: break;
    }
    // The timecode kind has no picture of its own: its short name in a frame,
    // like the source kinds.
    QPixmap image(kindImageSize * 2);
    // The pixmap has 80 by 40 pixels; at ratio 2 the painter works in 40 by 20 units, so the
    // figures below are in those units and the picture stays sharp on dense screens.
    image.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, 1.2));
    // Inset so that the pen stays inside the picture: the frame runs from 0.6 to 39.4 across and
    // from 2.6 to 17.4 down, and half of the 1.2 wide pen takes its outer edge to 0 and 40, 2 and
    // 18.
    painter.drawRoundedRect(QRectF(QPointF(0.6, 2.6), QSizeF(kindImageSize) - QSizeF(1.2, 5.2)), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(kindImageSize)), Qt::AlignCenter, QStringLiteral("TC"));
    return image;
}

// ---- Source row ----

ActionsListItem::ActionsListItem(ConnectionInfo& info, QWidget* parent) : QWidget(parent), info_(&info) {
    setObjectName("actionsListItem");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    bar_ = new ConnectionStatusBar(this);
    icon_ = new QLabel(this);
    icon_->setFixedSize(kindImageSize);
    icon_->setAlignment(Qt::AlignCenter);
    name_ = new QLabel(this);
    // A name comes from the operator or a peer: never rich text, one line.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(false);
    name_->setMinimumWidth(0);
    // Ignored keeps the text's length out of the layout, so a long name is cut to the row instead
    // of widening it.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(bar_, 0, Qt::AlignVCenter);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addWidget(name_, 1, Qt::AlignVCenter);
    connect(&info, &ConnectionInfo::statusChanged, this, &ActionsListItem::refresh);
    connect(&info, &ConnectionInfo::nameChanged, this, &ActionsListItem::refresh);
    connect(&info, &ConnectionInfo::connectionChanged, this, &ActionsListItem::refresh);
    refresh();
}

QColor ActionsListItem::barColor() const { return bar_->upperColor(); }

// Serves all three signals by reading the info again in full. Once the info is destroyed the row
// keeps its last look.
void ActionsListItem::refresh() {
    if (!info_) return;
    const ConnectionStatus status = info_->status();
    bar_->setStatuses(status, std::nullopt);
    const bool disabled = status.statusCase() == ConnectionStatus::Case::disabled;
    const QColor tint = disabled ? ConnectionStatusStyle::secondary() : palette().color(QPalette::WindowText);
    // Null when the info has no connection or one that is not an actions source; the generic
    // symbol then takes the place of the kind picture.
    const auto source = std::dynamic_pointer_cast<ActionsConnection>(info_->connection());
    icon_->setPixmap(source ? actionsConnectionKindImage(source->kind(), tint)
                            : ConnectionStatusStyle::symbol(AppSymbol::actionSourceGeneric, tint, QSize(20, 20)));
    showName();
}

// Cuts from the full name in the info, not from the label's text, so a row made wider shows the
// missing letters again.
void ActionsListItem::showName() {
    // Cut to the row's width with an ellipsis.
    if (info_) name_->setText(name_->fontMetrics().elidedText(info_->name(), Qt::ElideRight, std::max(0, name_->width())));
}

void ActionsListItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showName();
}

// ---- Fixed rows ----

void ActionsListSharedItems::addTo(QListWidget& list) {
    list.setIconSize(kindImageSize);
    const QColor tint = list.palette().color(QPalette::Text);
    for (const ActionsKind kind : ActionsKinds::allCases) {
        // Passing the list as parent appends the row and gives the list ownership of it.
        auto* row = new QListWidgetItem(QIcon(actionsKindImage(kind, tint)), ActionsKinds::title(kind), &list);
        row->setData(kindRole, static_cast<int>(kind));
        row->setSizeHint(QSize(0, 34));
    }
}

// ---- Editor head ----

ActionsConnectionEditorInfo::ActionsConnectionEditorInfo(ConnectionInfo& info, FormSection& section) : info_(&info) {
    auto* status = new QWidget;
    auto* column = new QVBoxLayout(status);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(status);
    title_->setObjectName("actionsSourceStatusTitle");
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detail_ = new QLabel(status);
    detail_->setObjectName("actionsSourceStatusDetail");
    // The detail is an error text from a peer or the system.
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextStyle::apply(*detail_, TextStyle::Style::caption);
    for (QLabel* label : {title_, detail_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
        label->setPalette(palette);
    }
    column->addWidget(title_);
    column->addWidget(detail_);
    statusRow_ = new AdaptiveLabeledContent(localized("ACTIONS_SOURCE_COMMON_STATUS_LABEL"), status);
    section.addRow(statusRow_);

    name_ = new QLineEdit;
    name_->setObjectName("actionsSourceNameField");
    name_->setPlaceholderText(localized("ACTIONS_SOURCE_COMMON_NAME_PLACEHOLDER"));
    section.addRow(new AdaptiveLabeledContent(localized("ACTIONS_SOURCE_COMMON_NAME_LABEL"), name_));
    // Only a keystroke writes the name.
    QObject::connect(name_, &QLineEdit::textEdited, name_, [this](const QString& text) {
        if (info_) info_->setName(text);
    });
    // name_ is the context because this class is no QObject, so the connections end with the
    // field. The lambdas hold this, so the object must stay at one address and exist for as long
    // as the signals can arrive.
    QObject::connect(&info, &ConnectionInfo::statusChanged, name_, [this] { refresh(); });
    QObject::connect(&info, &ConnectionInfo::nameChanged, name_, [this] { refresh(); });
    refresh();
}

void ActionsConnectionEditorInfo::refresh() {
    if (!info_) return;
    const auto label = info_->status().label();
    title_->setText(label.title.resolved());
    detail_->setText(label.detail ? *label.detail : localized("ACTIONS_SOURCE_COMMON_STATUS_NO_ERRORS"));
    // Typing can come back here through nameChanged. Setting the same text again would move the
    // cursor to the end, which would disturb an edit in the middle of a name. setText does not
    // send textEdited, so showing a name writes nothing back.
    if (name_->text() != info_->name()) name_->setText(info_->name());
}

} // namespace kestrin
