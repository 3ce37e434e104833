#pragma once

#include <QObject>

#include <optional>
#include <set>

namespace kestrin {

// View or edit mode of the audio channel tiles.
enum class AudioChannelDisplayMode {
    view,
    edit,
};

// Which audio channel tiles are listed.
enum class AudioChannelFilter {
    all,
    disabled,
    enabled,
};

// The selection of the audio channel tiles of one window. Main thread.
// Each member notifies only when its value changes.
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

} // namespace kestrin
