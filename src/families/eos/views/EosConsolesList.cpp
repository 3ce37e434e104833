#include "families/eos/views/EosConsolesList.h"

#include "families/eos/model/EosConnection.h"
#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

EosConsolesList::EosConsolesList(PortableSettings& document, EosConnection& connection, QWidget* parent)
    : QWidget(parent), document_(document), connection_(&connection) {
    setObjectName("eosConsolesList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(ConnectionStatusStyle::symbol(AppSymbol::commonDiscovery, palette().color(QPalette::WindowText),
                                                    QSize(14, 14)));
    auto* heading = new QLabel(localized("CONNECTION_EOS_DISCOVERED_SECTION_TITLE"), this);
    heading->setObjectName("eosConsolesListTitle");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(symbol);
    header->addWidget(heading, 1);
    layout->addLayout(header);
    rows_ = new QWidget(this);
    new QVBoxLayout(rows_);
    rows_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows_);
    if (auto* network = document_.networkModel()) {
        if (const auto service = network->service<EosDiscoveryServiceLive>()) {
            connect(service.get(), &EosDiscoveryServiceLive::discoveredConsolesChanged, this, &EosConsolesList::build);
            connect(service.get(), &EosDiscoveryServiceLive::consoleChanged, this, &EosConsolesList::build);
        }
    }
    build();
}

void EosConsolesList::build() {
    auto* layout = static_cast<QVBoxLayout*>(rows_->layout());
    while (QLayoutItem* old = layout->takeAt(0)) {
        if (old->widget()) old->widget()->deleteLater();
        delete old;
    }
    auto* network = document_.networkModel();
    const auto service = network ? network->service<EosDiscoveryServiceLive>() : nullptr;
    if (!service || service->discoveredConsoles().empty()) {
        auto* none = new QLabel(localized("CONNECTION_EOS_DISCOVERED_NONE"), rows_);
        none->setObjectName("eosConsolesListNone");
        QPalette colours = none->palette();
        colours.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
        none->setPalette(colours);
        layout->addWidget(none);
        return;
    }
    for (const auto& console : service->discoveredConsoles()) {
        auto* row = new QWidget(rows_);
        row->setObjectName("eosConsolesListItem");
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 2, 0, 2);
        auto* top = new QHBoxLayout;
        auto* name = new QLabel(console.name, row);
        name->setTextFormat(Qt::PlainText);
        auto* use = new QPushButton(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonUseDiscovered,
                                                                        palette().color(QPalette::ButtonText),
                                                                        QSize(14, 14))),
                                    localized("CONNECTION_EOS_DISCOVERED_USE_BUTTON_TITLE"), row);
        use->setObjectName("eosConsoleUseButton");
        top->addWidget(name, 1);
        top->addSpacing(4);
        top->addWidget(use);
        lines->addLayout(top);
        auto* host = new QLabel(console.host, row);
        host->setTextFormat(Qt::PlainText);
        QFont caption = host->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        host->setFont(caption);
        QPalette colours = host->palette();
        colours.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
        host->setPalette(colours);
        lines->addWidget(host);
        const EosDiscovery::Console picked = console;
        connect(use, &QPushButton::clicked, this, [this, picked] {
            if (connection_) connection_->apply(picked);
        });
        layout->addWidget(row);
    }
}

} // namespace kestrin
