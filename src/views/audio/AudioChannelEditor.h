#pragma once

#include "app/ui/AudioChannelSelection.h"
#include "models/capture/AudioPreview.h"
#include "views/audio/AudioChannelEditorTile.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kestrin {

class DeviceSettings;
class Motion;
class RecordingViewModel;
class SceneViewModel;
namespace AudioChannels {
class RedrawScheduler;
}

// The box that opens at the insertion point of a drag: how many channels move
// and to which places of the recording order. Takes no pointer input.
class AudioChannelDropIndicator : public QWidget {
    Q_OBJECT
public:
    explicit AudioChannelDropIndicator(QWidget* parent = nullptr);
    void set(int count, std::optional<std::pair<int, int>> destination);
    // "→ 4–6" for the zero-based range 3...5, "→ 1" for 0...0.
    static QString destinationText(std::pair<int, int> destination);
    QLabel* countLabel() const { return count_; }
    QLabel* destinationLabel() const { return destination_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* count_;
    QLabel* destination_;
};

// Every channel of the current input as a tile, in recording order: select,
// filter, record or not, reset volumes and order, and drag channels to new
// places. The channels, filter and selection belong to the models; the
// editor keeps only its measured width and the drag in progress. Changes to
// the recorded set are refused while a recording is busy. Main thread.
class AudioChannelEditor : public QWidget {
    Q_OBJECT
public:
    struct Context {
        SceneViewModel& scene;
        RecordingViewModel& recordingView;
        AudioPreview& preview;
        // Tells of order changes that the channel objects do not report; may be none.
        DeviceSettings* deviceSettings = nullptr;
        // The settings page's scroll area that reveals a channel; may be none.
        QScrollArea* settingsScrollProxy = nullptr;
    };
    static constexpr double spacing = 8;
    static constexpr double dropBoxWidth = 66;
    static constexpr double minimumTileWidth = 165;
    static constexpr double maximumTileWidth = 200;
    // How long the gap takes to open or close, eased in and out.
    static constexpr double gapSeconds = 0.15;

    explicit AudioChannelEditor(Context context, QWidget* parent = nullptr);

    // Grid geometry for the available width and the number of visible tiles.
    static int columnCount(double availableWidth, std::size_t visible);
    static double tileWidth(double availableWidth, int columns);
    struct Inset {
        HorizontalEdge edge;
        double inset;
        friend bool operator==(const Inset&, const Inset&) = default;
    };
    // Where the tile at grid index i gives way to the shown gap.
    static std::optional<Inset> gapInset(std::size_t index, const std::vector<int>& visibleIds,
                                         const std::optional<AudioChannelGap>& shownGap, int columns);
    struct DropBox {
        std::size_t index; // the cell it stands at
        HorizontalEdge side;
        double offset;
        friend bool operator==(const DropBox&, const DropBox&) = default;
    };
    static std::optional<DropBox> dropBox(const std::vector<int>& visibleIds,
                                          const std::optional<AudioChannelGap>& shownGap, int columns);
    // The gap shown for a pointer gap: none where a drop would change nothing.
    struct Shown {
        AudioChannelGap gap;
        std::optional<std::pair<int, int>> destination;
    };
    static std::optional<Shown> shownGap(const std::optional<AudioChannelGap>& pointerGap,
                                         const std::vector<int>& dragged, const std::vector<int>& orderIds);

    // Derived lists.
    AudioPreview::ChannelList orderedChannels() const;
    AudioPreview::ChannelList visibleChannels() const;
    std::vector<int> visibleIds() const;
    AudioPreview::ChannelList selectedChannels() const;
    AudioPreview::ChannelList linkedChannels(const AudioPreviewChannel& channel) const;
    QString orderPosition(const AudioPreviewChannel& channel) const;
    bool canChangeChannels() const;
    bool canRearrangeChannels() const;
    int columns() const { return columns_; }
    double currentTileWidth() const { return tileWidth_; }

    // The drag, step by step (the platform's drag runs them).
    bool dragItems(const std::vector<int>& ids);
    AudioChannelDropDelegate dropDelegate(std::size_t index);
    bool moveChannels(const std::vector<int>& ids, AudioChannelGap gap);
    void dragSessionEnded();
    const std::optional<AudioChannelGap>& pointerGap() const { return pointerGap_; }
    const std::vector<int>& draggedChannels() const { return draggedChannels_; }

    // The footer's actions.
    void setChannelsEnabled(bool enabled);
    void resetVolumes();
    void resetOrder();

    // Redraws at once instead of on the next turn of the event loop.
    void redrawNow();

    AudioChannelEditorTile* tile(int channel) const;
    AudioChannelTileBackground* placeholder(int channel) const;
    // The inset a tile's card is travelling to the gap with, then how far the
    // card has faded in over its tile; none before the card was first shown.
    Motion* gapMotion(int channel) const;
    AudioChannelDropIndicator* dropIndicator() const { return indicator_; }
    // How far the drop box has faded in.
    Motion* dropBoxMotion() const { return boxFade_; }

    QWidget* grid() const { return grid_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* deselectAllButton() const { return deselectAll_; }
    QButtonGroup* filterPicker() const { return filter_; }
    QLabel* selectionCount() const { return count_; }
    QPushButton* enableButton() const { return enable_; }
    QPushButton* disableButton() const { return disable_; }
    QPushButton* resetVolumeButton() const { return resetVolume_; }
    QPushButton* resetOrderButton() const { return resetOrder_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void layoutGrid();
    // The card of a channel drawn as its gap motion has it now.
    void showCard(int channel);
    void showDropBox();
    static void setFade(QWidget& widget, double opacity);
    void startPlatformDrag(int channel);
    void revealChannel();
    std::optional<std::size_t> cellAt(const QPoint& position, double& x) const;

    Context context_;
    AudioChannels::RedrawScheduler* redraw_;
    double availableWidth_ = 0;
    std::optional<AudioChannelGap> pointerGap_;
    std::vector<int> draggedChannels_;
    std::optional<std::size_t> hoveredCell_;
    int columns_ = 1;
    double tileWidth_ = minimumTileWidth;
    const AudioPreview::ChannelList* builtFor_ = nullptr;
    std::map<std::int64_t, AudioChannelEditorTile*> tiles_;
    std::map<std::int64_t, AudioChannelTileBackground*> placeholders_;
    // What each card shows beside its travelling inset.
    struct Card {
        HorizontalEdge edge = HorizontalEdge::leading;
        QString position;
        bool moving = false;
        bool placeholder = false;
        Motion* inset = nullptr;
    };
    std::map<std::int64_t, Card> cards_;
    std::optional<AudioChannelGap> lastShownGap_;
    Motion* boxFade_ = nullptr;
    // The settings page's scroll, horizontal and vertical, on its way to a
    // revealed channel.
    Motion* reveal_ = nullptr;
    std::vector<int> shownIds_;
    QWidget* grid_;
    AudioChannelDropIndicator* indicator_;
    QPushButton* selectAll_;
    QPushButton* deselectAll_;
    QButtonGroup* filter_;
    QLabel* count_;
    QPushButton* enable_;
    QPushButton* disable_;
    QPushButton* resetVolume_;
    QPushButton* resetOrder_;
};

} // namespace kestrin
