#pragma once

#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

#include <QString>

#include <type_traits>

namespace kestrin {

// The editor of a described kind W: the style picker (an elapsed kind's rows
// in the first widget's elapsed or previous wording; none for a kind without
// styles, whose custom style then always shows), the custom style, the
// custom label and the rows of the kind's described fields. Its object name
// is the description's editor name with a lower-case first letter. A family
// derives from it only to name its rows for tests. Main thread.
template <class W>
class DescribedWidgetEditor : public WidgetConfigurationSection {
public:
    explicit DescribedWidgetEditor(WidgetEditorProxy<W> proxy, QWidget* parent = nullptr)
        : WidgetConfigurationSection(patternOf(proxy.sources), parent), proxy_(std::move(proxy)) {
        QString name = QString::fromStdString(W::description().editor);
        if (!name.isEmpty()) name[0] = name[0].toLower();
        setObjectName(name);
        follow(proxy_.sources);
    }

    const WidgetEditorProxy<W>& proxy() const { return proxy_; }

private:
    static Pattern patternOf(const std::vector<std::shared_ptr<W>>& widgets) {
        if constexpr (!requires { W::allStyles(); }) {
            return styleless(widgets);
        } else if constexpr (std::is_base_of_v<CueElapsedTextWidget, W>) {
            // The rows in the first widget's elapsed or previous wording.
            std::weak_ptr<W> first;
            if (!widgets.empty()) first = widgets.front();
            return pattern(widgets, [first](typename W::Style style) {
                const auto widget = first.lock();
                return W::subtitle(style, widget && widget->previous());
            });
        } else {
            return pattern(widgets, [](typename W::Style style) { return W::subtitle(style); });
        }
    }

    WidgetEditorProxy<W> proxy_;
};

} // namespace kestrin
