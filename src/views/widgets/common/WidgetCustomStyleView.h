#pragma once

#include "app/ui/MainInspectorPage.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/forms/CustomComponentEditorHorizontal.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace kestrin {

class FormRow;

// The custom styles of the selected widgets, the first one the reference
// that is shown. Every edit first gives every style the reference's pieces,
// so that all end with one list. Main thread.
class WidgetCustomStyles {
public:
    explicit WidgetCustomStyles(const WidgetSelection& widgets);

    bool empty() const { return live().empty(); }
    // The styles still there, in selection order.
    std::vector<WidgetCustomStyleCommon*> live() const;
    WidgetCustomStyleCommon* reference() const;
    // The label, marked while the styles' pieces differ.
    QString label(const char* key) const;
    void synchronizeWithFirst() const;
    void addComponent(std::int64_t rawValue) const;
    void removeAt(std::size_t index) const;
    void remove(const std::set<std::size_t>& offsets) const;
    void move(const std::set<std::size_t>& offsets, std::size_t destination) const;
    void replaceComponents(const std::vector<WidgetCustomComponentWrapper>& components) const;
    // What the preview shows: the reference's pieces by their brief labels.
    QString previewText() const;

private:
    std::vector<QPointer<WidgetCustomStyleCommon>> styles_;
};

// The inline editor: the label, the strip of pieces (drag to reorder, remove
// while more than one is left), a menu that adds any piece of the family, and
// the preview of the reference style.
class WidgetCustomStyleViewHorizontal : public QWidget {
    Q_OBJECT
public:
    explicit WidgetCustomStyleViewHorizontal(const WidgetCustomStyles& styles, QWidget* parent = nullptr);

    void refresh();
    void scheduleRefresh();
    // Lays the strip out afresh from the reference style.
    void refreshBlocks();

    QLabel* label() const { return label_; }
    CustomComponentEditorHorizontal* strip() const { return strip_; }
    QToolButton* addButton() const { return add_; }
    QMenu* addMenu() const { return menu_; }
    FormRow* previewRow() const { return previewRow_; }
    QLabel* preview() const { return preview_; }

private:
    const WidgetCustomStyles& styles_;
    QLabel* label_;
    CustomComponentEditorHorizontal* strip_;
    QToolButton* add_;
    QMenu* menu_;
    FormRow* previewRow_;
    QLabel* preview_;
    // The pieces the strip was laid out from; a chip's value is its position here.
    std::vector<WidgetCustomComponentWrapper> laidOut_;
    std::optional<std::vector<std::int64_t>> laidOutIds_;
    bool refreshPending_ = false;
};

// The list form: the preview, a menu that adds pieces, and one row per piece
// of the reference style, which can be moved and deleted (the last one too).
class WidgetCustomStyleViewVertical : public QWidget {
    Q_OBJECT
public:
    explicit WidgetCustomStyleViewVertical(const WidgetCustomStyles& styles, QWidget* parent = nullptr);

    void refresh();
    void scheduleRefresh();

    QLabel* title() const { return title_; }
    QPushButton* backButton() const { return back_; }
    QLabel* previewLabel() const { return previewLabel_; }
    QLabel* preview() const { return preview_; }
    QToolButton* addButton() const { return add_; }
    QMenu* addMenu() const { return menu_; }
    QListWidget* list() const { return list_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* moveUpButton() const { return up_; }
    QToolButton* moveDownButton() const { return down_; }

    // The selected rows.
    std::set<std::size_t> selectedOffsets() const;
    void deleteOffsets(const std::set<std::size_t>& offsets);
    void moveOffsets(const std::set<std::size_t>& offsets, std::size_t destination);

Q_SIGNALS:
    void backRequested();

private:
    const WidgetCustomStyles& styles_;
    QLabel* title_;
    QPushButton* back_;
    QLabel* previewLabel_;
    QLabel* preview_;
    QToolButton* add_;
    QMenu* menu_;
    QListWidget* list_;
    QToolButton* delete_;
    QToolButton* up_;
    QToolButton* down_;
    bool refreshPending_ = false;
};

// The custom-style section a widget editor places: the inline editor, or in a
// compact window a row that opens the list form in its place. Nothing while
// not visible. It keeps the selected widgets alive. Main thread.
class WidgetCustomStyleView : public QWidget {
    Q_OBJECT
public:
    // The custom styles of the widgets that have one, in selection order.
    WidgetCustomStyleView(WidgetSelection widgets, bool isVisible, QWidget* parent = nullptr);
    ~WidgetCustomStyleView() override;

    // None counts as regular.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    void refresh();

    // None while not in use.
    WidgetCustomStyleViewHorizontal* horizontal() const { return horizontal_; }
    QPushButton* navigationRow() const { return navigation_; }
    WidgetCustomStyleViewVertical* vertical() const { return vertical_; }
    // Opens the list form (what the navigation row does).
    void openList();

private:
    void rebuild();

    WidgetSelection widgets_;
    WidgetCustomStyles styles_;
    bool visible_;
    std::optional<HorizontalSizeClass> sizeClass_;
    QStackedLayout* stack_;
    WidgetCustomStyleViewHorizontal* horizontal_ = nullptr;
    QPushButton* navigation_ = nullptr;
    WidgetCustomStyleViewVertical* vertical_ = nullptr;
};

} // namespace kestrin
