#include "views/forms/NetworkInterfaceRow.h"

#include "foundation/LocalizedStrings.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "views/common/TextStyle.h"
#include "views/forms/FormRowLayout.h"
#include "views/forms/FormStyle.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin {
namespace {

constexpr int entryPadding = 6;
constexpr int barWidth = 4;

} // namespace

QString interfaceLabel(const QString& interface) {
    return interface.isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL") : interface;
}

NetworkInterfaceView::NetworkInterfaceView(std::optional<NetworkInterface> interface, QWidget* parent)
    : QAbstractButton(parent), interface_(std::move(interface)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(lines().front());
}

QString NetworkInterfaceView::chosenName() const {
    return interface_ ? QString::fromStdString(interface_->name) : QString();
}

void NetworkInterfaceView::setChosen(bool chosen) {
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    update();
}

std::vector<QString> NetworkInterfaceView::lines() const {
    if (!interface_) return {localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_TITLE")};
    const auto text = [](const std::optional<std::string>& value) {
        return value ? QString::fromStdString(*value) : QString();
    };
    return {QString::fromStdString(interface_->name),
            Texts::connectionCommonNetworkInterfaceAddressLabel(text(interface_->address)).resolved(),
            Texts::connectionCommonNetworkInterfaceBroadcastLabel(text(interface_->broadcastAddress)).resolved()};
}

QFont NetworkInterfaceView::lineFont(std::size_t line) const {
    // The address lines are footnotes to the name.
    return line == 0 ? font() : TextStyle::font(TextStyle::Style::footnote, font());
}

QSize NetworkInterfaceView::sizeHint() const {
    int width = 0;
    int height = 2 * entryPadding;
    const auto all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QFontMetrics metrics(lineFont(i));
        width = std::max(width, metrics.horizontalAdvance(all[i]));
        height += metrics.height();
    }
    return {barWidth + 2 * entryPadding + width, height};
}

void NetworkInterfaceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosen_ ? accent : palette().color(QPalette::PlaceholderText));
    // As high as the row.
    painter.drawRoundedRect(QRectF(0, 0, barWidth, height()), 2, 2);
    const int textWidth = width() - barWidth - 2 * entryPadding;
    int y = entryPadding;
    const auto all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QFont lineFont = this->lineFont(i);
        const QFontMetrics metrics(lineFont);
        painter.setFont(lineFont);
        painter.setPen(i == 0 && chosen_ ? accent : palette().color(QPalette::WindowText));
        // Plain text: drawText never reads markup.
        painter.drawText(QRect(barWidth + entryPadding, y, textWidth, metrics.height()),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(all[i], Qt::ElideRight, textWidth));
        y += metrics.height();
    }
}

NetworkInterfaceList::NetworkInterfaceList(NetworkModel& networkModel, Binding<QString> networkInterface,
                                           QWidget* parent)
    : QWidget(parent), networkModel_(&networkModel), networkInterface_(std::move(networkInterface)),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    layout_->addStretch(1);
    connect(&networkModel, &NetworkModel::interfacesChanged, this, &NetworkInterfaceList::rebuild);
    rebuild();
}

void NetworkInterfaceList::rebuild() {
    for (auto* entry : entries_) delete entry;
    entries_.clear();
    std::vector<std::optional<NetworkInterface>> shown{std::nullopt};
    if (networkModel_) {
        for (const auto& interface : networkModel_->interfaces()) shown.emplace_back(interface);
    }
    for (auto& interface : shown) {
        auto* entry = new NetworkInterfaceView(std::move(interface), this);
        entry->setObjectName(entries_.empty() ? QStringLiteral("defaultInterface") : QStringLiteral("interface"));
        layout_->insertWidget(layout_->count() - 1, entry);
        connect(entry, &NetworkInterfaceView::clicked, this, [this, entry] {
            networkInterface_.set(entry->chosenName());
            refresh();
            Q_EMIT chosen();
        });
        entries_.push_back(entry);
    }
    refresh();
}

void NetworkInterfaceList::refresh() {
    const QString current = networkInterface_.get();
    for (auto* entry : entries_) entry->setChosen(entry->chosenName() == current);
}

namespace {

// A button 80 wide whose name goes on over as many lines as it needs, broken
// anywhere, however long: never cut short. Its text is the name as given.
class InterfaceButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    void setName(const QString& name) {
        name_ = name;
        setText(FormStyle::buttonText(name));
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        QSize size = QPushButton::sizeHint();
        size.setHeight(std::max(size.height(), textRect(QRect(0, 0, width(), 0)).height() + 2 * verticalPadding));
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), flags, name_);
    }

private:
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 4;
    static constexpr int flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
    QRect textRect(const QRect& frame) const {
        return fontMetrics().boundingRect(QRect(0, 0, std::max(1, frame.width() - 2 * horizontalPadding), 100000), flags,
                                          name_);
    }

    QString name_;
};

} // namespace

NetworkInterfaceRow::NetworkInterfaceRow(NetworkModel& networkModel, Binding<QString> interface,
                                         std::function<QString()> interfaceDisplayName, QWidget* parent)
    : FormRow(localized("CONNECTION_COMMON_INTERFACE_LABEL"), parent), networkModel_(networkModel),
      interface_(std::move(interface)), interfaceDisplayName_(std::move(interfaceDisplayName)),
      button_(new InterfaceButton(this)) {
    button_->setObjectName(QStringLiteral("interfaceButton"));
    // The frame keeps its width for a long name.
    button_->setFixedWidth(80);
    setContent(button_);
    grid()->setAlignment(button_, Qt::AlignLeading | Qt::AlignVCenter);
    connect(button_, &QPushButton::clicked, this, &NetworkInterfaceRow::openPopover);
    refresh();
}

NetworkInterfaceRow::~NetworkInterfaceRow() {
    if (popover_) delete popover_.data();
}

QFrame* NetworkInterfaceRow::popover() const { return popover_ && popover_->isVisible() ? popover_.data() : nullptr; }

void NetworkInterfaceRow::refresh() {
    const QString name = interfaceDisplayName_();
    static_cast<InterfaceButton*>(button_)->setName(name);
    if (list_) list_->refresh();
}

void NetworkInterfaceRow::openPopover() {
    if (!popover_) {
        popover_ = new QFrame(nullptr, Qt::Popup);
        popover_->setObjectName(QStringLiteral("interfacePopover"));
        popover_->setAttribute(Qt::WA_DeleteOnClose);
        popover_->setFrameShape(QFrame::StyledPanel);
        popover_->setLayoutDirection(button_->layoutDirection());
        auto* layout = new QVBoxLayout(popover_);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* scroll = new QScrollArea(popover_);
        scroll->setObjectName(QStringLiteral("interfaceScroll"));
        scroll->setFixedSize(260, 200);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        list_ = new NetworkInterfaceList(networkModel_, interface_, scroll);
        scroll->setWidget(list_);
        layout->addWidget(scroll);
        // A choice redraws the button with the connection's new label.
        connect(list_, &NetworkInterfaceList::chosen, this, &NetworkInterfaceRow::refresh);
    }
    if (!popover_->isVisible()) {
        popover_->adjustSize();
        // At the midpoint of the button's trailing edge, opening away from
        // the button: to the left in a right-to-left layout.
        const bool rightToLeft = button_->layoutDirection() == Qt::RightToLeft;
        const QPoint anchor = button_->mapToGlobal(QPoint(rightToLeft ? 0 : button_->width(), button_->height() / 2));
        popover_->move(rightToLeft ? anchor.x() - popover_->width() : anchor.x(), anchor.y() - popover_->height() / 2);
        popover_->show();
    }
}

} // namespace kestrin
