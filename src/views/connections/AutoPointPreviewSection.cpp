#include "views/connections/AutoPointPreviewSection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "models/network/automation/AutomationConnectionHandler.h"
#include "models/network/automation/AutomationConnectionInput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLocale>
#include <QVBoxLayout>

namespace kestrin {

namespace {
QString vector(const AutoPoint::Vector& v) {
    const QLocale c = QLocale::c();
    return QStringLiteral("%1, %2, %3").arg(c.toString(v[0], 'f', 1), c.toString(v[1], 'f', 1), c.toString(v[2], 'f', 1));
}
} // namespace

QString autoPointRowText(const AutoPointObservable& point, bool withSystemName) {
    QString text = point.address();
    if (point.name() && !point.name()->isEmpty()) text += QStringLiteral(" ") + *point.name();
    if (withSystemName && point.systemName() && !point.systemName()->isEmpty())
        text += QStringLiteral(" (") + *point.systemName() + QStringLiteral(")");
    return text + QStringLiteral("  ") + localized("CONNECTION_AUTO_POINT_POSITION_LABEL") + QStringLiteral(" ") +
           vector(point.position()) + QStringLiteral(" mm  ") + localized("CONNECTION_AUTO_POINT_ROTATION_LABEL") +
           QStringLiteral(" ") + vector(point.rotation()) + QStringLiteral("°");
}

AutoPointPreviewSection::AutoPointPreviewSection(AutomationConnectionInput* store, MakeWidget makeWidget,
                                                 QWidget* parent)
    : FormSection(localized("CONNECTION_AUTO_POINT_PREVIEW_HEADER"), parent), store_(store),
      makeWidget_(std::move(makeWidget)) {
    setObjectName(QStringLiteral("autoPointPreviewSection"));
    placeholder_ = new QLabel(localized("CONNECTION_AUTO_POINT_PREVIEW_EMPTY"));
    placeholder_->setObjectName(QStringLiteral("autoPointPreviewPlaceholder"));
    placeholder_->setTextFormat(Qt::PlainText);
    addWidget(placeholder_);
    rows_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    addWidget(rows_);
    redraw_.setSingleShot(true);
    redraw_.setInterval(100);
    connect(&redraw_, &QTimer::timeout, this, &AutoPointPreviewSection::redraw);
    if (store_) {
        connect(store_, &AutomationConnectionInput::pointsChanged, this, &AutoPointPreviewSection::follow);
        // The store keeps its main-thread list only while followed; it
        // comes with every point held so far.
        store_->startFollowing();
    }
    follow();
}

AutoPointPreviewSection::~AutoPointPreviewSection() {
    if (!store_) return;
    disconnect(store_, nullptr, this, nullptr);
    store_->stopFollowing();
}

void AutoPointPreviewSection::follow() {
    if (store_)
        for (auto* point : store_->points()) {
            // Reconnecting the same point is harmless: unique connections.
            connect(point, &AutoPointObservable::positionChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
            connect(point, &AutoPointObservable::rotationChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
            connect(point, &AutoPointObservable::nameChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
            connect(point, &AutoPointObservable::systemNameChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
        }
    redraw();
}

void AutoPointPreviewSection::schedule() {
    if (!redraw_.isActive()) redraw_.start();
}

void AutoPointPreviewSection::redraw() {
    texts_.clear();
    addresses_.clear();
    if (store_)
        for (const auto* point : store_->points()) {
            texts_ << autoPointRowText(*point, store_->supportsSystemName());
            addresses_ << point->address();
        }
    placeholder_->setVisible(texts_.isEmpty());
    const auto rows = rows_->findChildren<QWidget*>(QStringLiteral("autoPointRow"), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < std::max<qsizetype>(rows.size(), texts_.size()); ++i) {
        QWidget* row = i < rows.size() ? rows[i] : nullptr;
        if (i >= texts_.size()) {
            row->hide();
            continue;
        }
        if (!row) {
            row = new QWidget(rows_);
            row->setObjectName(QStringLiteral("autoPointRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* label = new QLabel(row);
            label->setTextFormat(Qt::PlainText);
            label->setObjectName(QStringLiteral("autoPointRowText"));
            line->addWidget(label, 1);
            if (makeWidget_) {
                auto* button = new QPushButton(localized("CONNECTION_AUTO_POINT_MAKE_WIDGET"), row);
                button->setObjectName(QStringLiteral("makeWidgetButton"));
                // The row's address is read when pressed: rows are reused as the list changes.
                connect(button, &QPushButton::clicked, this, [this, i] {
                    if (makeWidget_ && i < addresses_.size()) makeWidget_(addresses_[i]);
                });
                line->addWidget(button);
            }
            rowsLayout_->addWidget(row);
        }
        row->findChild<QLabel*>(QStringLiteral("autoPointRowText"))->setText(texts_[i]);
        row->show();
    }
}

QPushButton* AutoPointPreviewSection::makeWidgetButton(int row) const {
    const auto rows = rows_->findChildren<QWidget*>(QStringLiteral("autoPointRow"), Qt::FindDirectChildrenOnly);
    if (row < 0 || row >= rows.size() || row >= texts_.size()) return nullptr;
    return rows[row]->findChild<QPushButton*>(QStringLiteral("makeWidgetButton"));
}

AutoPointPreviewSection::MakeWidget autoPointWidgetMaker(PortableSettings& document, WidgetKind kind,
                                                         std::weak_ptr<Connection> connection) {
    return [document = QPointer<PortableSettings>(&document), kind, connection](const QString& address) {
        const auto bound = connection.lock();
        auto* composition = document ? document->activeComposition() : nullptr;
        if (!bound || !composition) return;
        const auto widget = composition->addWidget(kind, {bound});
        if (auto* tracked = dynamic_cast<AutoPointTextWidget*>(widget.get())) tracked->setAddress(address);
    };
}

QStringList AutoPointPreviewSection::rowTexts() const { return texts_; }

AutomationConnectionInput* automationInputFor(NetworkModel& model, ConnectionKind kind, const QUuid& connectionId) {
    for (const auto& handler : model.handlers(kind)) {
        if (!handler || handler->connectionId() != connectionId) continue;
        if (auto* position = dynamic_cast<AutomationConnectionHandler*>(handler.get())) return &position->automationInput();
    }
    return nullptr;
}

} // namespace kestrin
