#pragma once

#include "models/capture/CaptureDeviceAudioChannel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

// View or edit mode of the audio channel tiles.
enum class AudioChannelDisplayMode {
    view,
    edit,
};
QString label(AudioChannelDisplayMode mode);

// Which audio channel tiles are listed.
enum class AudioChannelFilter {
    all,
    disabled,
    enabled,
};
QString label(AudioChannelFilter filter);

// One dragged tile; its data is the channel id as decimal text.
struct AudioChannelDrag {
    int id = 0;
    QString text() const { return QString::number(id); }
};

// The selection of the audio channel tiles of one window. Main thread.
// Each member notifies only when its value changes. Shift is
// Qt::ShiftModifier; the platform's Command is Qt::ControlModifier.
class AudioChannelSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::set<int>& ids() const { return ids_; }
    void setIds(std::set<int> ids);
    std::optional<int> anchor() const { return anchor_; }
    void setAnchor(std::optional<int> anchor);
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    void setModifiers(Qt::KeyboardModifiers modifiers);
    std::optional<int> channelToReveal() const { return channelToReveal_; }
    void setChannelToReveal(std::optional<int> channel);

    // A click on a channel among the listed ones (display order): Shift
    // extends from the anchor, Command toggles, a plain click selects the
    // channel alone or clears the only selected one. With reveal, a channel
    // that ends up selected becomes the one to bring into view.
    void select(int channel, const std::vector<int>& order, bool reveal);
    void selectAll(const std::vector<int>& order);
    void clear();

Q_SIGNALS:
    void idsChanged();
    void anchorChanged();
    void modifiersChanged();
    void channelToRevealChanged();

private:
    std::set<int> ids_;
    std::optional<int> anchor_;
    Qt::KeyboardModifiers modifiers_;
    std::optional<int> channelToReveal_;
};

// The drop behaviour of one tile: the left half drops at leading, the right
// half at trailing. gap and dragged are the editor's shared drag state; the
// dropped data itself is never read. Main thread.
struct AudioChannelDropDelegate {
    using Move = std::function<bool(const std::vector<int>& channels, AudioChannelGap gap)>;

    AudioChannelGap leading;
    AudioChannelGap trailing;
    double width = 0;
    std::optional<AudioChannelGap>* gap = nullptr;
    std::vector<int>* dragged = nullptr;
    Move move;

    // x: the pointer's position from the tile's leading edge.
    AudioChannelGap side(double x) const { return x < width * 0.5 ? leading : trailing; }
    bool validateDrop() const;
    void dropEntered(double x);
    // The proposal is always a move.
    void dropUpdated(double x);
    void dropExited();
    bool performDrop(double x);
};

} // namespace kestrin
