#include "views/settings/SettingsPages.h"

#include "app/ui/SettingsItemsCoding.h"
#include "views/common/TextStyle.h"
#include "views/forms/FormStyle.h"

#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace kestrin::SettingsPages {

namespace {
std::array<std::optional<Maker>, SettingsItems::allRootItems.size()>& makers() {
    static std::array<std::optional<Maker>, SettingsItems::allRootItems.size()> table;
    return table;
}
} // namespace

Registration::Registration(SettingsRootItem item, Maker maker) {
    makers().at(static_cast<std::size_t>(item)) = std::move(maker);
}

const Maker* maker(SettingsRootItem item) {
    const auto& entry = makers().at(static_cast<std::size_t>(item));
    return entry ? &*entry : nullptr;
}

QLabel* listTitle(SettingsRootItem item, QWidget* parent) {
    auto* title = FormStyle::plainLabel(SettingsItems::title(item), parent);
    title->setObjectName(QStringLiteral("settingsListTitle"));
    QFont heading = TextStyle::font(TextStyle::Style::title3, title->font());
    heading.setBold(true);
    title->setFont(heading);
    return title;
}

QLabel* addListTitle(SettingsRootItem item, QToolBar& bar) {
    auto* title = listTitle(item, &bar);
    title->setContentsMargins(6, 0, 6, 0);
    bar.addWidget(title);
    auto* stretch = new QWidget(&bar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar.addWidget(stretch);
    return title;
}

QWidget* titledList(SettingsRootItem item, QWidget* list, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("settingsTitledList"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = listTitle(item, column);
    // At the style's own inset, as the commands of the other lists stand.
    const auto inset = [column](QStyle::PixelMetric metric) { return column->style()->pixelMetric(metric, nullptr, column); };
    title->setContentsMargins(inset(QStyle::PM_LayoutLeftMargin), inset(QStyle::PM_LayoutTopMargin),
                              inset(QStyle::PM_LayoutRightMargin), 0);
    layout->addWidget(title);
    list->setParent(column);
    layout->addWidget(list, 1);
    return column;
}

} // namespace kestrin::SettingsPages
