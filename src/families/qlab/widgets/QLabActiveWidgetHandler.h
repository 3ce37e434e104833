#pragma once

#include "families/qlab/model/QLabWidgetFeeds.h"
#include "families/qlab/widgets/QLabActiveCueRows.h"
#include "families/qlab/widgets/QLabCueIcons.h"
#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetTextAttributes.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>

#include <map>
#include <set>
#include <vector>

namespace kestrin {

enum class QLabActiveOrder : std::int64_t { recentFirst = 1, recentLast = 2 };

// The family settings an active-cues handler is built and reconfigured from.
struct QLabActiveWidgetData {
    QColor textColor = Qt::white;
    QColor iconColor = Qt::white;
    QColor oddRowColor = QColor(0, 0, 0, 77);
    QColor evenRowColor = QColor(0, 0, 0, 128);
    bool showTypeIcon = false;
    bool showContinueModeIcon = false;
    bool showStateIcon = true;
    bool showProgress = true;
    bool showTiming = true;
    bool showRootCuesOnly = false;
    QLabActiveOrder sortOrder = QLabActiveOrder::recentLast;
    int maxCues = 10; // 1...10: the layer slots hold ten rows
    friend bool operator==(const QLabActiveWidgetData&, const QLabActiveWidgetData&) = default;
};

// The live renderer of one active-cues widget: the newest running and paused
// cues of the followed workspace as rows, each its own layers (background
// with progress and icons in slot r, trailing timing 10 + r, leading timing
// 20 + r, text 30 + r), or one placeholder in slot 30 while the connection
// is not connected. Only rows whose text, timing or background changed are
// redrawn, and a tick redraws only the timings and bars whose text or
// fraction moved. Widget handler queue after construction.
class QLabActiveWidgetHandler : public WidgetHandler, public QLabActiveCuesFeed, public WidgetDateTimeHandler {
public:
    static constexpr int maximumRows = 10;

    QLabActiveWidgetHandler(const WidgetData& data, const WidgetTextFormatData& format,
                            const WidgetPlatformColors& colors, const WidgetConnectionData& connection,
                            const QLabActiveWidgetData& qLabData, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);

    void configure(const WidgetData& data, const WidgetTextFormatData& format, const WidgetPlatformColors& colors,
                   const WidgetConnectionData& connection, const QLabActiveWidgetData& qLabData,
                   const Resolution& resolution);

    std::optional<QUuid> connectionId() const override { return connection_.connectionId; }
    void refreshConnectionCondition() override;
    void applyConnectionCondition(const WidgetHandlerConnectionCondition& condition);

    void update(const std::vector<QLabActiveCue>& activeCues) override;
    void tick(std::chrono::system_clock::time_point date) override;
    // The same on the steady clock, which the cue states are measured on.
    void tickAt(QLabCueState::Clock::time_point now);

    // The row's icons over a clear rectangle of the row's size; none with every icon off.
    std::optional<QImage> makeRowIcons(const QLabActiveCue& cue) const;

    static QColor runningProgressColor() { return QColor(72, 143, 56); }
    static QColor pausedProgressColor() { return QColor(143, 126, 56); }

    // What it shows, for tests.
    const QString& text() const noexcept { return text_; }
    const std::vector<QUuid>& cueIds() const noexcept { return cueIds_; }
    std::optional<QLabCueTiming> cueTiming(const QUuid& id) const {
        const auto found = cueTimings_.constFind(id);
        return found == cueTimings_.constEnd() ? std::nullopt : std::optional(*found);
    }
    double leadingTextPadding() const noexcept { return leadingTextPadding_; }
    double trailingTextPadding() const noexcept { return trailingTextPadding_; }
    const WidgetHandlerConnectionCondition& connectionCondition() const noexcept { return condition_; }

private:
    using Slots = std::set<std::uint16_t>;
    struct CueBackground {
        bool isRunning = false;
        std::optional<QLabCueType> type;
        std::optional<QLabCueContinueMode> continueMode;
        bool isRowEven = false;
        // The row without its bar and, with progress shown, the row with a
        // full bar, icons over both: a row with a bar of w pixels is the
        // first w columns of the one and the rest of the other.
        QImage plainImage;
        std::optional<QImage> barImage;
        std::uint64_t generation = 0; // new with every rebuild
        bool matches(const QLabActiveCue& cue, bool isRowEven) const;
    };
    // What each row's layers were last drawn from, so a tick redraws a
    // layer only when its own text or fraction changed.
    struct DrawnRow {
        QUuid id;
        QString text;
        QLabCueTiming timing;
        std::uint64_t background = 0;
    };

    void setUp(const WidgetData& data, const WidgetTextFormatData& format, const WidgetPlatformColors& colors,
               const WidgetConnectionData& connection, const QLabActiveWidgetData& qLabData,
               const Resolution& resolution);
    bool connected() const;
    void rebuildRows(const std::vector<QLabActiveCue>& activeCues, Slots removing);
    void render(bool drawTexts, std::optional<Slots> removing);
    void handOver(std::optional<Slots> removing,
                  std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>> layers);
    std::shared_ptr<const CompositionLayer> textLayer(const QString& text, double x, double y, bool topAligned,
                                                      double rowTop) const;
    QImage solid(const QColor& color) const;
    // The row's background with its bar (when given, drawn across the row)
    // and its icons over it.
    QImage composeRow(const QImage& background, const QImage* bar, const std::optional<QImage>& icons) const;
    // A timing text (digits and punctuation) as the text generator lays it
    // out, set from glyph images drawn once per configuration at the
    // glyphs' advances, so a tick at the clock's pace never lays text out.
    std::optional<QImage> timingImage(const QString& text);
    struct TimingGlyph {
        QImage image;
        double advance = 0;
    };

    WidgetConnectionData connection_;
    WidgetHandlerConnectionCondition condition_ = WidgetHandlerConnectionCondition::unassigned();
    WidgetTextAttributes attributes_;
    WidgetTextAttributes textAttributes_;
    QString text_;
    WidgetTextTemplate formatterText_;
    QString formatterCustomLabel_;
    bool imagesNeedRender_ = true;
    QRectF rowRect_;
    double rowPaddingHorizontal_ = 0;
    double rowPaddingVertical_ = 0;
    QSizeF maxImageSize_;
    double cueTypeIconPadding_ = 0;
    double leadingTextPadding_ = 0;
    double trailingTextPadding_ = 0;
    QLabCueStateImages cueStateImages_;
    QLabCueTypeImages cueTypeImages_;
    QLabCueContinueModeImages cueContinueModeImages_;
    QImage oddRowBackgroundImage_;
    QImage evenRowBackgroundImage_;
    QImage runningProgressImage_;
    QImage pausedProgressImage_;
    std::vector<QUuid> cueIds_;
    QHash<QUuid, QString> cueTexts_;
    QHash<QUuid, QLabCueTiming> cueTimings_;
    std::map<QUuid, CueBackground> cueBackgrounds_;
    QLabActiveWidgetData qLabData_;
    std::optional<std::vector<QLabActiveCue>> lastActiveCues_;
    std::vector<DrawnRow> drawn_;
    // Premultiplied ARGB32, the format the recording converts layers to.
    QHash<QChar, std::optional<TimingGlyph>> timingGlyphs_;
    bool placeholderShown_ = false;
    bool forceRedraw_ = true;
    std::uint64_t nextGeneration_ = 1;
};

} // namespace kestrin
