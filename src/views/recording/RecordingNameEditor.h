#pragma once

#include "models/recording/Recording.h"

#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QToolButton;

namespace kestrin {

class CustomComponentEditorHorizontal;
class PortableSettings;

// The menu and chip labels of a file-name component.
QString fullLabel(FileNameComponent component);
QString labelBrief(FileNameComponent component);
// The seven components in the add menu's order.
const std::vector<FileNameComponent>& allFileNameComponents();

// The pattern of recorded movie names as chips: added from a menu, removed
// with a chip's button (never the last date and time), dragged into a new
// order; the preview shows the name a recording started now would get.
class RecordingNameEditorHorizontal : public QWidget {
    Q_OBJECT
public:
    explicit RecordingNameEditorHorizontal(PortableSettings& document, QWidget* parent = nullptr);

    CustomComponentEditorHorizontal* chips() const { return chips_; }
    QToolButton* addButton() const { return add_; }
    QMenu* addMenu() const { return menu_; }
    QLabel* preview() const { return preview_; }

    void appendComponent(FileNameComponent component);
    // The name of a movie started now, without extension.
    QString fileNamePreview() const;

private:
    void refreshBlocks();
    void refresh();
    void store(std::vector<FileNameComponent> components);

    PortableSettings& document_;
    CustomComponentEditorHorizontal* chips_;
    QToolButton* add_;
    QMenu* menu_;
    QLabel* preview_;
};

} // namespace kestrin
