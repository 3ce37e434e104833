#include "views/settings/connections/FoundDevicesViews.h"

#include "app/ui/SceneViewModel.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace kestrin {

namespace {
void paintSecondary(QLabel& label) {
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
    label.setPalette(colours);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Names and hosts come off the network.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

// ---- Submenu ----

FoundDevicesMenu::FoundDevicesMenu(ConnectionKind kind, SceneViewModel& scene, PortableSettings& document,
                                   QWidget* parent)
    : QMenu(parent), scene_(scene), document_(document) {
    setIcon(connectionKindMenuIcon(kind, palette().color(QPalette::WindowText)));
}

QString FoundDevicesMenu::plainMenuText(const QString& text) {
    // An action's text is never markup, but "&" would become a shortcut.
    QString plain = text;
    plain.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return plain;
}

void FoundDevicesMenu::added(const QUuid& id) {
    scene_.setSettingsConnectionsItems({SettingsConnectionsItem::connection(id)});
    Q_EMIT connectionAdded(id);
}

QAction* FoundDevicesMenu::addNone(const QString& text, const char* objectName) {
    QAction* none = addAction(text);
    none->setObjectName(QString::fromLatin1(objectName));
    none->setEnabled(false);
    return none;
}

QAction* FoundDevicesMenu::addFoundSection(const QString& header) { return addSection(plainMenuText(header)); }

QAction* FoundDevicesMenu::addFound(QAction* entry) {
    entry->setParent(this);
    addAction(entry);
    return entry;
}

QIcon connectionKindMenuIcon(ConnectionKind kind, const QColor& tint) {
    return QIcon(ConnectionStatusStyle::kindImage(kind, tint, QSize(40, 20)));
}

// ---- Section under a connection's form ----

FoundDevicesSection::FoundDevicesSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A section of the form above it, lined up with its sections.
    auto* section = new FormSection(title, this);
    section->setHeaderSymbol(ConnectionStatusStyle::symbol(AppSymbol::commonDiscovery,
                                                           palette().color(QPalette::WindowText), QSize(16, 16)));
    title_ = section->findChild<QLabel*>(QStringLiteral("sectionHeader"));
    rows_ = new QWidget(section);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    section->addWidget(rows_);
    layout->addWidget(section);
}

void FoundDevicesSection::clearRows() {
    while (QLayoutItem* old = rowsLayout_->takeAt(0)) {
        if (QWidget* row = old->widget()) {
            // A row whose button is being clicked goes once the click is over.
            row->hide();
            row->deleteLater();
        }
        delete old;
    }
}

void FoundDevicesSection::addRow(QWidget* row) {
    row->setParent(rows_);
    rowsLayout_->addWidget(row);
    row->show();
}

QLabel* FoundDevicesSection::showNone(const QString& text) {
    clearRows();
    auto* none = FormStyle::plainLabel(text, rows_);
    none->setWordWrap(true);
    rowsLayout_->addWidget(none);
    return none;
}

FoundDeviceRow::FoundDeviceRow(const QString& name, const QString& useTitle, const std::vector<QString>& captions,
                               QWidget* parent)
    : QWidget(parent) {
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    name_ = plainLabel(name, this);
    use_ = new QPushButton(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonUseDiscovered,
                                                               palette().color(QPalette::ButtonText), QSize(14, 14))),
                           useTitle, this);
    top->addWidget(name_, 1);
    top->addSpacing(4);
    top->addWidget(use_);
    lines->addLayout(top);
    for (const QString& text : captions) {
        auto* caption = plainLabel(text, this);
        TextStyle::apply(*caption, TextStyle::Style::caption);
        paintSecondary(*caption);
        lines->addWidget(caption);
        captions_.push_back(caption);
    }
    connect(use_, &QPushButton::clicked, this, &FoundDeviceRow::used);
}

// ---- Registry ----

namespace FoundDevicesViews {

namespace {
using Makers = std::pair<MenuMaker, SectionMaker>;

std::map<ConnectionKind, Makers>& table() {
    static std::map<ConnectionKind, Makers> makers;
    return makers;
}
} // namespace

Registration::Registration(ConnectionKind kind, MenuMaker menu, SectionMaker section) : kind_(kind) {
    auto& makers = table();
    if (const auto found = makers.find(kind); found != makers.end()) previous_ = found->second;
    makers[kind] = Makers{std::move(menu), std::move(section)};
}

Registration::~Registration() {
    if (previous_) {
        table()[kind_] = std::move(*previous_);
    } else {
        table().erase(kind_);
    }
}

std::vector<MenuMaker> menuMakers() {
    std::vector<MenuMaker> makers;
    for (const auto& [kind, entry] : table())
        if (entry.first) makers.push_back(entry.first);
    return makers;
}

const SectionMaker* sectionMaker(ConnectionKind kind) {
    const auto found = table().find(kind);
    return found == table().end() || !found->second.second ? nullptr : &found->second.second;
}

} // namespace FoundDevicesViews

} // namespace kestrin
