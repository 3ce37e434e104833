#pragma once

#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetConfigurationSection.h"
#include "views/widgets/common/WidgetKindColorSection.h"

#include <QString>
#include <QVBoxLayout>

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

// The editor of a described kind whose widgets have colours of their own:
// the kind's colour section, then its configuration section, and nothing
// around them. Its object name is the configuration's (the editor's name).
// Main thread.
template <class W>
class DescribedColoredWidgetEditor : public QWidget {
public:
    explicit DescribedColoredWidgetEditor(WidgetEditorProxy<W> proxy, QWidget* parent = nullptr) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        colors_ = new WidgetKindColorSection(WidgetSelection(proxy.sources.begin(), proxy.sources.end()),
                                             W::description().colorFields, this);
        configuration_ = new DescribedWidgetEditor<W>(std::move(proxy), this);
        setObjectName(configuration_->objectName());
        configuration_->setObjectName(QStringLiteral("widgetConfigurationSection"));
        column->addWidget(colors_);
        column->addWidget(configuration_);
    }

    WidgetKindColorSection* colorSection() const { return colors_; }
    DescribedWidgetEditor<W>* configuration() const { return configuration_; }
    const WidgetEditorProxy<W>& proxy() const { return configuration_->proxy(); }

private:
    WidgetKindColorSection* colors_;
    DescribedWidgetEditor<W>* configuration_;
};

} // namespace kestrin
