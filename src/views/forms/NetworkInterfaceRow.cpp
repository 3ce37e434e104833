#include "views/forms/NetworkInterfaceRow.h"

#include "foundation/LocalizedStrings.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "views/common/TextStyle.h"
#include "views/forms/FormRowLayout.h"
#include "views/forms/FormStyle.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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

// The entry's mark: a rounded bar as high as the row, in the accent colour
// when the entry is chosen.
class SelectionBar : public QWidget {
public:
    explicit SelectionBar(const bool& chosen, QWidget* parent) : QWidget(parent), chosen_(chosen) {
        setFixedWidth(barWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(chosen_ ? QPalette::Highlight : QPalette::PlaceholderText));
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    const bool& chosen_;
};

// One line of the entry, cut with an ellipsis where the popover is narrower.
class EntryLine : public QLabel {
public:
    EntryLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
        // Names and addresses come from the system: never read as markup.
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Text colours, not the button's that holds it.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect box = contentsRect();
        painter.drawText(box, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

} // namespace

QString interfaceLabel(const QString& interface) {
    return interface.isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL") : interface;
}

NetworkInterfaceView::NetworkInterfaceView(std::optional<NetworkInterface> interface, QWidget* parent)
    : QAbstractButton(parent), interface_(std::move(interface)) {
    setCursor(Qt::PointingHandCursor);
    // Narrower than its lines where the popover is: they are cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto all = lines();
    setAccessibleName(all.front());
    // The bar, the text block and a spacer, side by side; the block is a
    // column at the toolkit's own spacing, centred in the row.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, entryPadding, 0);
    bar_ = new SelectionBar(chosen_, this);
    row->addWidget(bar_);
    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, entryPadding, 0, entryPadding);
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* line = new EntryLine(all[i], this);
        // The address lines are footnotes to the name.
        if (i > 0) TextStyle::apply(*line, TextStyle::Style::footnote);
        block->addWidget(line, 0, Qt::AlignLeading);
        if (i == 0) title_ = line;
    }
    row->addLayout(block);
    row->setAlignment(block, Qt::AlignVCenter);
    row->addStretch(1);
    tint();
}

QString NetworkInterfaceView::chosenName() const {
    return interface_ ? QString::fromStdString(interface_->name) : QString();
}

void NetworkInterfaceView::setChosen(bool chosen) {
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    tint();
    bar_->update();
}

void NetworkInterfaceView::tint() {
    // The title in the accent colour while chosen, else the primary one.
    QPalette colours = title_->palette();
    colours.setColor(QPalette::WindowText, palette().color(chosen_ ? QPalette::Highlight : QPalette::WindowText));
    title_->setPalette(colours);
}

void NetworkInterfaceView::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tint();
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

void NetworkInterfaceView::paintEvent(QPaintEvent*) {
    // The bar and the lines draw themselves; the entry has no chrome.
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
