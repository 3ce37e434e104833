#pragma once

#include "families/sacn/model/WidgetSACNHandlers.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <memory>

namespace kestrin {

// The pieces of an sACN level text; the raw value is stored.
enum class SACNCustomComponent : std::int64_t {
    address = 1, value = 2, customLabel = 3,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& sacnCustomComponents();

// How many slots make one value ("valueSize") and how it is written ("valueFormat").
enum class SACNValueSize : std::int64_t { bit8 = 8, bit16 = 16, bit24 = 24 };
enum class SACNValueFormat : std::int64_t { output = 1, percent = 2 };

// What the widget reads of the universe: "address" (the first slot, from
// 1), "valueSize", "valueFormat"; a size or format of no case refuses the widget.
struct SACNWidgetValues {
    std::int64_t address = 1;
    SACNValueSize valueSize = SACNValueSize::bit8;
    SACNValueFormat valueFormat = SACNValueFormat::percent;

    static SACNWidgetValues decode(const nlohmann::ordered_json& object);
    static SACNWidgetValues fromLegacy(const LegacySACNWidget& legacy);
    void encode(nlohmann::ordered_json& object) const;
    friend bool operator==(const SACNWidgetValues&, const SACNWidgetValues&) = default;
};

// What a handler reads: the zero-based first slot (at most 511) and the
// size, made smaller where the slots would run past slot 512.
struct SACNWidgetData {
    int index = 0;
    SACNValueSize valueSize = SACNValueSize::bit8;
    SACNValueFormat valueFormat = SACNValueFormat::percent;
    static SACNWidgetData of(const SACNWidgetValues& values);
};

// The level text of the slots data names in the 512 levels.
QString sacnLevelText(const SACNWidgetData& data, const sacn::Levels& levels);

// No style: the operator's pieces are the whole template.
enum class SACNNoStyle : int { custom = 9999 };

// The level one address of an sACN input's universe carries, as the
// operator's pieces (address, level, custom label). Main thread.
class SACNWidget : public DescribedWidget<SACNWidget, CueListTextWidget, WidgetKind::sACN, SACNNoStyle> {
    Q_OBJECT
    using Described = DescribedWidget<SACNWidget, CueListTextWidget, WidgetKind::sACN, SACNNoStyle>;

public:
    using Parts = CueListTextWidget::Parts;
    static const WidgetKindDescription& description();

    SACNWidget(Parts parts, QString customLabel, SACNWidgetValues values);

    static std::shared_ptr<SACNWidget> fresh(Parts parts);
    std::shared_ptr<SACNWidget> copy(Parts parts) const;
    static std::shared_ptr<SACNWidget> read(Parts parts, const nlohmann::ordered_json& object);
    // A level widget of the oldest overlay form; without its level record, a new widget's values.
    static std::shared_ptr<SACNWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);
    void encodeValues(nlohmann::ordered_json& object) const;
    CueValuesHandlerSettings<SACNWidgetValues> settingsFor(const WidgetData& data);

    std::optional<QString> makeFormatterText() const override { return styleParts().formatterText(); }
    void refreshListSubtitle() override { common().setListSubtitle(styleParts().subtitle()); }

    const SACNWidgetValues& values() const noexcept { return values_; }
    std::int64_t address() const noexcept { return values_.address; }
    void setAddress(std::int64_t address);
    SACNValueSize valueSize() const noexcept { return values_.valueSize; }
    void setValueSize(SACNValueSize size);
    SACNValueFormat valueFormat() const noexcept { return values_.valueFormat; }
    void setValueFormat(SACNValueFormat format);

Q_SIGNALS:
    void addressChanged();
    void valueSizeChanged();
    void valueFormatChanged();

private:
    SACNWidgetValues values_;
};

// The live renderer of one sACN level widget: the template filled from each
// list of levels its connection hands over; drawn only when the text changed.
// Widget handler queue after construction.
class SACNWidgetHandler : public CueValuesTextHandler<SACNWidgetValues>, public WidgetSACNHandler {
public:
    using CueValuesTextHandler::CueValuesTextHandler;

    void update(const sacn::Levels& universe) override;
    QString fillTemplate(const sacn::Levels& universe) const;
};

} // namespace kestrin
