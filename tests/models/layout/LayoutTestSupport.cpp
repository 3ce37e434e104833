#include "LayoutTestSupport.h"

#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <future>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kestrin::test {

const WidgetComponentFamily& testComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_COMMON_BACKGROUND_GLOW", "WIDGET_COMMON_BACKGROUND_GLOW",
             "WIDGET_COMMON_BACKGROUND_GLOW"},
            {2, S::data, "WIDGET_COMMON_BACKGROUND_FILL", "WIDGET_COMMON_BACKGROUND_FILL", ""},
            {3, S::customLabel, "WIDGET_COMMON_BACKGROUND_NONE", "WIDGET_COMMON_BACKGROUND_NONE", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(d);
        return WidgetComponentFamily("TestCustomComponent", std::move(all));
    }();
    return family;
}

namespace {
WidgetKindEntry layoutTestFamilyEntry() {
    return WidgetKindEntry{
        testKind,
        QSizeF(480, 240),
        [](bool enabled, std::optional<QPointF> location, QSizeF size, WidgetAlignment alignment, bool) {
            return TestTextWidget::make(enabled, location, size, alignment);
        },
        &TestTextWidget::duplicate,
        &TestTextWidget::convert,
        &TestTextWidget::decode,
        &testComponents(),
        {},
    };
}

// The test family stands in for the real family of its kind during every
// test but the families' own and the kinds' conformance checks, which see
// the real one. The registry keeps every entry it was given, so a thread a
// test left running still reads a whole one across a switch.
class LayoutTestFamilyListener final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        const std::string file = test.file() ? test.file() : "";
        const bool wanted = file.find("tests/families/") == std::string::npos &&
                            std::string(test.test_suite_name()) != "KindConformance";
        if (wanted == installed_) return;
        auto& registry = WidgetKindRegistry::shared();
        if (wanted) {
            real_.reset();
            if (const auto* entry = registry.entry(testKind)) real_ = *entry;
            registry.add(layoutTestFamilyEntry());
        } else {
            registry.restore(testKind, real_);
        }
        installed_ = wanted;
    }

    std::optional<WidgetKindEntry> real_;
    bool installed_ = false;
};

const bool layoutTestFamilyListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LayoutTestFamilyListener);
    return true;
}();
} // namespace

TestTextWidget::TestTextWidget(std::unique_ptr<WidgetCommon> common, std::unique_ptr<WidgetPlacement> placement,
                               std::unique_ptr<WidgetAlignableCommon> alignable,
                               std::unique_ptr<WidgetConnectionCommon> connection,
                               std::unique_ptr<WidgetCustomStyleCommon> style,
                               std::unique_ptr<WidgetTextFormatCommon> format,
                               std::unique_ptr<WidgetTextColorCommon> colors, QString label)
    : common_(std::move(common)), placement_(std::move(placement)), alignable_(std::move(alignable)),
      connection_(std::move(connection)), style_(std::move(style)), format_(std::move(format)),
      colors_(std::move(colors)), label_(std::move(label)) {
    linkParts();
}

std::shared_ptr<TestTextWidget> TestTextWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                     WidgetAlignment alignment) {
    const QUuid id = QUuid::createUuid();
    return std::make_shared<TestTextWidget>(
        std::make_unique<WidgetCommon>(id, testKind, title(testKind).resolved(), enabled, true),
        std::make_unique<WidgetPlacement>(id, location, size),
        std::make_unique<WidgetAlignableCommon>(alignment, WidgetWrapping::overflow),
        std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId()),
        std::make_unique<WidgetCustomStyleCommon>(testComponents(),
                                                  WidgetCustomComponentWrapper::wrapAll(testComponents(), {1, 104, 2})),
        std::make_unique<WidgetTextFormatCommon>(), std::make_unique<WidgetTextColorCommon>(), QString());
}

std::shared_ptr<Widget> TestTextWidget::decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                               std::optional<ResolutionPreset> preset) {
    auto common = WidgetCommon::decode(object, testKind, ids);
    // An older form places by the old grid, at the box of its preset.
    QPointF location;
    QSizeF size;
    if (preset) {
        const auto& point = stored::require(object, "location");
        size = legacyLayout(*preset).box;
        location = LegacyWidgetPlacement::location(
            *preset, stored::toInteger(stored::require(object, "row"), "row", INT64_MIN, INT64_MAX),
            stored::toInteger(stored::require(object, "column"), "column", INT64_MIN, INT64_MAX),
            QPointF(stored::toDouble(point.at(0), "location"), stored::toDouble(point.at(1), "location")), size);
    } else {
        std::tie(location, size) = WidgetPlacement::decode(object);
    }
    auto placement = std::make_unique<WidgetPlacement>(common->id(), location, size);
    QString label;
    if (const auto* l = stored::find(object, "customLabel")) label = QString::fromStdString(stored::toString(*l, "customLabel"));
    return std::make_shared<TestTextWidget>(
        std::move(common), std::move(placement), WidgetAlignableCommon::decode(object),
        WidgetConnectionCommon::decode(object), WidgetCustomStyleCommon::decode(object, testComponents()),
        WidgetTextFormatCommon::decode(object, preset.has_value()), WidgetTextColorCommon::decode(object), label);
}

std::shared_ptr<Widget> TestTextWidget::duplicate(Widget& source, bool enabled, std::optional<QSizeF> scale) {
    auto& w = static_cast<TestTextWidget&>(source);
    auto common = WidgetCommon::duplicating(w.common(), enabled);
    auto placement = WidgetPlacement::duplicating(w.placement(), common->id(), scale);
    return std::make_shared<TestTextWidget>(
        std::move(common), std::move(placement), WidgetAlignableCommon::copying(*w.alignable_),
        WidgetConnectionCommon::copying(*w.connection_), WidgetCustomStyleCommon::copying(*w.style_),
        WidgetTextFormatCommon::copying(*w.format_), WidgetTextColorCommon::copying(*w.colors_), w.label_);
}

std::shared_ptr<Widget> TestTextWidget::convert(Widget& source) {
    auto common = WidgetCommon::converting(source, testKind, QUuid::createUuid());
    auto placement = std::make_unique<WidgetPlacement>(common->id(), source.placement().location(), source.placement().size());
    auto alignable = source.alignable() ? WidgetAlignableCommon::copying(*source.alignable())
                                        : std::make_unique<WidgetAlignableCommon>(WidgetAlignment::topLeading,
                                                                                  WidgetWrapping::overflow);
    auto format = source.textFormat() ? WidgetTextFormatCommon::copying(*source.textFormat())
                                      : std::make_unique<WidgetTextFormatCommon>();
    auto colors = source.textColor() ? WidgetTextColorCommon::copying(*source.textColor())
                                     : std::make_unique<WidgetTextColorCommon>();
    return std::make_shared<TestTextWidget>(
        std::move(common), std::move(placement), std::move(alignable), WidgetConnectionCommon::converting(source, testKind),
        std::make_unique<WidgetCustomStyleCommon>(testComponents(),
                                                  WidgetCustomComponentWrapper::wrapAll(testComponents(), {1, 104, 2})),
        std::move(format), std::move(colors), QString());
}

nlohmann::ordered_json TestTextWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    common_->encode(object);
    placement_->encode(object);
    alignable_->encode(object);
    connection_->encode(object);
    style_->encode(object);
    format_->encode(object);
    colors_->encode(object);
    object["customLabel"] = label_.toStdString();
    return object;
}

std::shared_ptr<WidgetHandler> TestTextWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                           std::weak_ptr<WidgetHandlerHost> composition) {
    auto handler = std::make_shared<TestTextWidgetHandler>(data, resolution, std::move(composition));
    handler->configureText(data, resolution, alignableData(), *textFormatData(), *platformColors(),
                           WidgetConnectionData{connection_->connectionId()});
    return handler;
}

WidgetReconfiguration TestTextWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [data, resolution, alignable = alignableData(), format = *textFormatData(),
                      colors = *platformColors(), connection = WidgetConnectionData{connection_->connectionId()}](
                         WidgetHandler& handler) {
                auto& h = static_cast<TestTextWidgetHandler&>(handler);
                h.configureText(data, resolution, alignable, format, colors, connection);
                ++h.configured;
            }};
}

void drainWidgetQueue() {
    std::promise<void> done;
    widgetHandlerQueue()->async([&] { done.set_value(); });
    done.get_future().wait();
}

} // namespace kestrin::test
