#pragma once

#include "models/layout/composition/Composition.h"
#include "models/layout/composition/Resolution.h"

#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;

namespace kestrin {

class Composition;
class PortableSettings;
class RecordingModel;
class SceneViewModel;

// The picker of the active composition: "no composition", a divider, then
// the document's compositions in list order, each named by its name and
// preset (told apart by a letter when two read alike). It follows the
// document's active composition and activates the one the operator chooses;
// showing a value activates nothing. Main thread.
class CompositionPicker : public QWidget {
    Q_OBJECT
public:
    explicit CompositionPicker(PortableSettings& document, std::optional<QUuid> selection = std::nullopt,
                               QWidget* parent = nullptr);

    const QUuid& selection() const { return selection_; }
    QComboBox* comboBox() const { return combo_; }
    // The row of an id; -1 when none shows it.
    int rowOf(const QUuid& id) const;
    // What the operator does: choose a row.
    void choose(int row);

    // The letters of a number in bijective base 26: 0 a, 25 z, 26 aa, 702 aaa.
    static QString letterSuffix(std::size_t n);
    // Labels that occur more than once get " (a)", " (b)" ... by occurrence.
    static QStringList disambiguatedLabels(const QStringList& labels);

private:
    void rebuild();
    void follow();
    void showSelection();

    PortableSettings& document_;
    QUuid selection_;
    QLabel* label_;
    QComboBox* combo_;
    std::vector<QPointer<Composition>> followed_;
};

// One row of the compositions list: the active bar, the name and, under it,
// the preset and size. Follows the composition and the active id itself.
// Main thread.
class CompositionListItem : public QWidget {
    Q_OBJECT
public:
    CompositionListItem(Composition& composition, PortableSettings& document, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* captionLabel() const { return caption_; }
    QWidget* bar() const { return bar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showName();

    QPointer<Composition> composition_;
    PortableSettings& document_;
    QWidget* bar_;
    QLabel* name_;
    QLabel* caption_;
    QString fullName_;
    bool active_ = false;
};

// The menu button that adds a composition for a chosen output size (the
// capture's own first, then the common ones) and selects it alone on the
// compositions page. The new one is not made active. Main thread.
class AddCompositionButton : public QToolButton {
    Q_OBJECT
public:
    AddCompositionButton(PortableSettings& document, SceneViewModel& scene, RecordingModel* recording,
                         QWidget* parent = nullptr);

    // Fills the menu for the capture resolution now known.
    void rebuildMenu();
    // The sizes offered, in menu order: the capture's (when known), then the common ones.
    static std::vector<Resolution> offered(const std::optional<Resolution>& capture);
    void add(const Resolution& resolution);

private:
    std::optional<Resolution> captureResolution() const;

    PortableSettings& document_;
    SceneViewModel& scene_;
    QPointer<RecordingModel> recording_;
    QMenu* menu_;
};

} // namespace kestrin
