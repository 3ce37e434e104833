#include "views/connections/AutoPointPreviewSection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/network/automation/AutomationConnectionHandler.h"
#include "models/network/automation/AutomationConnectionInput.h"

#include <QLabel>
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

AutoPointPreviewSection::AutoPointPreviewSection(AutomationConnectionInput* store, QWidget* parent)
    : FormSection(localized("CONNECTION_AUTO_POINT_PREVIEW_HEADER"), parent), store_(store) {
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
    if (store_) connect(store_, &AutomationConnectionInput::pointsChanged, this, &AutoPointPreviewSection::follow);
    follow();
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
    if (store_)
        for (const auto* point : store_->points()) texts_ << autoPointRowText(*point, store_->supportsSystemName());
    placeholder_->setVisible(texts_.isEmpty());
    const auto labels = rows_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < std::max<qsizetype>(labels.size(), texts_.size()); ++i) {
        QLabel* label = i < labels.size() ? labels[i] : nullptr;
        if (i >= texts_.size()) {
            label->hide();
            continue;
        }
        if (!label) {
            label = new QLabel(rows_);
            label->setTextFormat(Qt::PlainText);
            label->setObjectName(QStringLiteral("autoPointRow"));
            rowsLayout_->addWidget(label);
        }
        label->setText(texts_[i]);
        label->show();
    }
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
