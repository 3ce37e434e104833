#pragma once

// The widgets page of the running application's settings window, driven as
// an operator drives it: the page from the sidebar, a widget's row clicked
// in its list, and the kind's editor the detail pane then shows.
#include "models/layout/composition/Composition.h"
#include "views/ApplicationRun.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>

namespace kestrin::test {

// Typed over the field's text and committed with Return, as an operator does.
inline void typeAndCommit(QLineEdit* field, const QString& text) {
    retype(*field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The active composition, made at 1080p when the show has none.
inline Composition* activeComposition(PortableSettings& document) {
    if (!document.activeComposition()) {
        const auto made = document.composition(document.addComposition(Resolution(1920, 1080)));
        if (!made) return nullptr;
        document.activateComposition(made->id(), std::nullopt);
    }
    return document.activeComposition();
}

class WidgetsPage {
public:
    // Shows the page in the settings window; check ready() before use.
    explicit WidgetsPage(SettingsHome& settings) {
        auto& sidebar = *settings.sidebar();
        const auto& items = SettingsItems::allRootItems;
        const int row = int(std::find(items.begin(), items.end(), SettingsRootItem::widgets) - items.begin());
        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(sidebar.item(row)).center());
        page_ = qobject_cast<SettingsWidgets*>(settings.pageViews(SettingsRootItem::widgets).content);
        detail_ = qobject_cast<SettingsWidgetsDetail*>(settings.pageViews(SettingsRootItem::widgets).detail);
    }
    bool ready() const { return page_ && detail_; }

    // The widget's row is clicked; its kind's editor, once shown, or null.
    template <class Editor>
    Editor* select(const QUuid& id) {
        using namespace std::chrono_literals;
        auto* list = page_->list();
        const auto rowOf = [&] {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(SettingsWidgetsList::idRole).toUuid() == id) return i;
            return -1;
        };
        if (!spinUntil([&] { return rowOf() >= 0; }, 2s)) return nullptr;
        const auto* before = detail_->editor();
        QListWidgetItem* item = list->item(rowOf());
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        if (!spinUntil([&] { return detail_->editor() && detail_->editor() != before && detail_->editor()->kindEditor(); },
                       2s))
            return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<Editor*>(detail_->editor()->kindEditor());
    }

private:
    SettingsWidgets* page_ = nullptr;
    SettingsWidgetsDetail* detail_ = nullptr;
};

} // namespace kestrin::test
