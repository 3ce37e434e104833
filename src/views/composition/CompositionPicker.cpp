/*
 * Builds three widgets on one settings document: a combo box for the active composition, a list
 * row for a single composition, and a menu button that adds one. Changes come back as signals from
 * the document and its compositions, and the widgets then redraw from the current model values.
 * The operator's choices go the other way, as calls on the document or the scene. The combo box
 * finds its rows by the id stored in them, not by their text.
 */
#include "views/composition/CompositionPicker.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/ElidingComboBox.h"
#include "views/forms/FormStyle.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace kestrin {

namespace {

QString phrase(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// Two compositions with the same name and preset get equal text here; disambiguatedLabels tells
// them apart afterwards.
QString rawLabel(const Composition& composition) {
    return composition.name() + QStringLiteral(" (") + title(composition.resolutionPreset()).resolved() +
           QStringLiteral(")");
}

// The capsule beside a row: green for the active composition.
class ActiveBar : public QWidget {
public:
    explicit ActiveBar(QWidget* parent) : QWidget(parent) {
        setFixedWidth(4);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    void setActive(bool active) {
        // Refreshes arrive for name and size changes too, so an unchanged flag must not cost a
        // repaint.
        if (active_ == active) return;
        active_ = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(active_ ? ConnectionStatusStyle::green() : ConnectionStatusStyle::secondary());
        // A corner radius of half the width rounds the ends fully: 2 for the fixed width of 4.
        painter.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }

private:
    bool active_ = false;
};

} // namespace

// ---- Picker ----

QString CompositionPicker::letterSuffix(std::size_t n) {
    QString letters;
    while (true) {
        letters.prepend(QChar(char16_t(u'a' + n % 26)));
        // Leaving here for 0 to 25 also keeps the unsigned subtraction below from wrapping round,
        // since n / 26 is at least 1 after this test.
        if (n <= 25) break;
        n = n / 26 - 1;
    }
    return letters;
}

// Counts first and names second, because the first of two equal labels needs its letter before the
// second is met. "A", "B", "A" becomes "A (a)", "B", "A (b)". Order and length are kept, which
// rebuild relies on when it pairs labels with compositions by index.
QStringList CompositionPicker::disambiguatedLabels(const QStringList& labels) {
    QHash<QString, std::size_t> counts;
    for (const QString& label : labels) ++counts[label];
    QHash<QString, std::size_t> seen;
    QStringList result;
    result.reserve(labels.size());
    for (const QString& label : labels) {
        if (counts.value(label) < 2) {
            result << label;
            continue;
        }
        // A label not met before starts at 0 in the hash, so its first occurrence gets "a".
        const std::size_t k = seen[label]++;
        result << label + QStringLiteral(" (") + letterSuffix(k) + QStringLiteral(")");
    }
    return result;
}

CompositionPicker::CompositionPicker(PortableSettings& document, std::optional<QUuid> selection, QWidget* parent)
    : QWidget(parent), document_(document),
      selection_(selection.value_or(PortableSettings::placeholderCompositionId())) {
    setObjectName("compositionPicker");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    label_ = FormStyle::plainLabel(phrase("COMPOSITION_ACTIVE_LABEL"), this);
    // Narrowed with its window, the name ends in an ellipsis rather than mid-word.
    combo_ = new ElidingComboBox(this);
    combo_->setObjectName("compositionPickerBox");
    combo_->setAccessibleName(phrase("COMPOSITION_ACTIVE_LABEL"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo_->setMinimumContentsLength(12);
    combo_->setMaximumWidth(360);
    label_->setBuddy(combo_);
    layout->addWidget(label_);
    layout->addWidget(combo_);
    layout->addStretch(1);
    // Only the operator's choice activates; a row shown by the document does not.
    connect(combo_, &QComboBox::activated, this, &CompositionPicker::choose);
    connect(&document_, &PortableSettings::compositionsChanged, this, &CompositionPicker::rebuild);
    // The rows stay valid when just the active id changes, so the selection is moved without a
    // rebuild.
    connect(&document_, &PortableSettings::activeCompositionIdChanged, this, [this] {
        selection_ = document_.activeCompositionId();
        showSelection();
    });
    // Rows must exist before a selection can be shown, so the list is filled first.
    rebuild();
    // The document's active composition from the first showing on.
    selection_ = document_.activeCompositionId();
    showSelection();
}

int CompositionPicker::rowOf(const QUuid& id) const {
    for (int row = 0; row < combo_->count(); ++row) {
        const QVariant data = combo_->itemData(row);
        // The separator carries no data. An invalid variant converts to a null id, so without the
        // validity test a search for a null id could stop at the separator.
        if (data.isValid() && data.toUuid() == id) return row;
    }
    return -1;
}

// Reached from the combo box and from direct calls. A row without data, such as the separator or
// an index out of range, chooses nothing and puts the display back on the current selection.
void CompositionPicker::choose(int row) {
    const QVariant data = combo_->itemData(row);
    if (!data.isValid()) {
        showSelection();
        return;
    }
    const QUuid chosen = data.toUuid();
    if (chosen == selection_) return;
    // Stored before the document is called, so that a change signal raised during that call can
    // still replace it with the document's own active id.
    selection_ = chosen;
    // Choosing what is already active would only repeat it.
    if (selection_ != document_.activeCompositionId())
        document_.activateComposition(selection_, CompositionChangeReason::userSelection);
    // A direct call has not moved the combo box, so the row is set here as well.
    showSelection();
}

// Swaps the old set of watched compositions for the current one. Without the disconnect, each
// rebuild would add another pair of connections, and one rename would then run rebuild several
// times. The guarded pointers turn null when a composition is destroyed, and those are skipped.
void CompositionPicker::follow() {
    for (const auto& composition : followed_)
        if (composition) disconnect(composition, nullptr, this, nullptr);
    followed_.clear();
    for (const auto& composition : document_.compositions()) {
        followed_.emplace_back(composition.get());
        connect(composition.get(), &Composition::nameChanged, this, &CompositionPicker::rebuild);
        connect(composition.get(), &Composition::resolutionPresetChanged, this, &CompositionPicker::rebuild);
    }
}

// Runs when the set of compositions changes and when one of them is renamed or gets another
// preset. All rows are made anew, because one new name can add or remove letters on other rows.
void CompositionPicker::rebuild() {
    follow();
    QStringList labels;
    for (const auto& composition : document_.compositions()) labels << rawLabel(*composition);
    labels = disambiguatedLabels(labels);
    // Clearing and refilling moves the current index. Blocking keeps those passing values from
    // anyone listening to the combo box.
    const QSignalBlocker blocker(combo_);
    combo_->clear();
    combo_->addItem(phrase("COMPOSITION_UNASSIGNED_LABEL"), PortableSettings::placeholderCompositionId());
    // The divider takes row 1, so composition i stands at row i + 2: the third one, i = 2, is row
    // 4.
    combo_->insertSeparator(1);
    const auto& compositions = document_.compositions();
    for (std::size_t i = 0; i < compositions.size(); ++i) {
        combo_->addItem(labels.at(qsizetype(i)), compositions[i]->id());
    }
    showSelection();
}

// An id without a row shows as row 0, but selection_ keeps the id, so a later rebuild that
// contains it shows it again. The blocker restores the earlier blocking state at the end, so the
// call nested in rebuild does not unblock too soon.
void CompositionPicker::showSelection() {
    const QSignalBlocker blocker(combo_);
    const int row = rowOf(selection_);
    combo_->setCurrentIndex(row >= 0 ? row : 0);
}

// ---- List row ----

CompositionListItem::CompositionListItem(Composition& composition, PortableSettings& document, QWidget* parent)
    : QWidget(parent), composition_(&composition), document_(document) {
    setObjectName("compositionListItem");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    auto* bar = new ActiveBar(this);
    bar_ = bar;
    bar_->setObjectName("compositionActiveBar");
    auto* texts = new QVBoxLayout;
    // A nested layout would take the row's horizontal spacing: the style's vertical one.
    texts->setSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    name_ = FormStyle::plainLabel(QString(), this);
    name_->setObjectName("compositionListName");
    // The text's own width is ignored by the layout, so a long name cannot widen the row and is
    // shortened to the space it gets.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption_ = FormStyle::plainLabel(QString(), this);
    caption_->setObjectName("compositionListCaption");
    TextStyle::apply(*caption_, TextStyle::Style::caption);
    QPalette secondary = caption_->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    caption_->setPalette(secondary);
    // In a list a label would draw in the list's text colour.
    caption_->setForegroundRole(QPalette::WindowText);
    texts->addWidget(name_);
    texts->addWidget(caption_);
    layout->addWidget(bar_);
    layout->addLayout(texts, 1);
    // The caption shows both preset and size, so a change of either must refresh the row, as must
    // a new name.
    for (auto signal : {&Composition::nameChanged, &Composition::resolutionPresetChanged, &Composition::resolutionChanged})
        connect(&composition, signal, this, &CompositionListItem::refresh);
    connect(&document_, &PortableSettings::activeCompositionIdChanged, this, &CompositionListItem::refresh);
    refresh();
}

// Reads everything again whichever signal came in. The guarded pointer is null once the
// composition is gone, and the row then keeps its last texts.
void CompositionListItem::refresh() {
    if (!composition_) return;
    fullName_ = composition_->name();
    showName();
    const Resolution resolution = composition_->resolution();
    caption_->setText(title(composition_->resolutionPreset()).resolved() + QStringLiteral(" (") +
                      QString::number(resolution.width()) + QStringLiteral(" x ") +
                      QString::number(resolution.height()) + QStringLiteral(")"));
    active_ = composition_->id() == document_.activeCompositionId();
    // The cast holds because the constructor puts nothing but an ActiveBar into bar_.
    static_cast<ActiveBar*>(bar_)->setActive(active_);
}

void CompositionListItem::showName() {
    // One line: a long name ends in an ellipsis.
    name_->setText(name_->fontMetrics().elidedText(fullName_, Qt::ElideRight, std::max(name_->width(), 40)));
}

void CompositionListItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showName();
}

// ---- Add button ----

AddCompositionButton::AddCompositionButton(PortableSettings& document, SceneViewModel& scene, RecordingModel* recording,
                                           QWidget* parent)
    : QToolButton(parent), document_(document), scene_(scene), recording_(recording), menu_(new QMenu(this)) {
    setObjectName("addCompositionButton");
    setText(FormStyle::buttonText(phrase("ADD_COMPOSITION_BUTTON_TITLE")));
    setToolTip(phrase("ADD_COMPOSITION_BUTTON_TITLE"));
    setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAdd, palette().color(QPalette::ButtonText),
                                                QSize(16, 16))));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    // The capture's size is read when the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &AddCompositionButton::rebuildMenu);
    rebuildMenu();
}

// Empty in two cases: there is no recording model, or its screen mirror reports no active capture
// size.
std::optional<Resolution> AddCompositionButton::captureResolution() const {
    if (!recording_) return std::nullopt;
    const auto& dimensions = recording_->screenMirror().activeVideoCaptureResolution();
    if (!dimensions) return std::nullopt;
    return Resolution(dimensions->width, dimensions->height);
}

// A capture that equals a common size is listed once, at the front: 1920 x 1080 gives three
// entries, while 1600 x 900 gives four.
std::vector<Resolution> AddCompositionButton::offered(const std::optional<Resolution>& capture) {
    std::vector<Resolution> sizes;
    if (capture) sizes.push_back(*capture);
    for (const Resolution common : {Resolution(1280, 720), Resolution(1920, 1080), Resolution(3840, 2160)}) {
        if (capture && capture->width() == common.width() && capture->height() == common.height()) continue;
        sizes.push_back(common);
    }
    return sizes;
}

void AddCompositionButton::rebuildMenu() {
    // Clearing deletes the menu's old actions and, with them, their connections, so repeated
    // openings do not pile up entries.
    menu_->clear();
    const auto capture = captureResolution();
    const auto sizes = offered(capture);
    const auto item = [this](const Resolution& resolution) {
        auto* action = menu_->addAction(FormStyle::buttonText(resolution.displayName()));
        action->setData(QSize(resolution.width(), resolution.height()));
        // The resolution is captured by value, since the local list of sizes is gone by the time
        // the entry is clicked.
        connect(action, &QAction::triggered, this, [this, resolution] { add(resolution); });
    };
    std::size_t next = 0;
    if (capture) {
        menu_->addSection(phrase("ADD_COMPOSITION_MENU_ACTIVE_SECTION_TITLE"));
        // Relies on offered putting the capture first; next then stands at 1, so the loop below
        // lists the rest without repeating it.
        item(sizes.at(next++));
        menu_->addSeparator();
    }
    menu_->addSection(phrase("ADD_COMPOSITION_MENU_COMMON_SECTION_TITLE"));
    for (; next < sizes.size(); ++next) item(sizes[next]);
}

// The document creates the composition and returns its id, which then becomes the sole entry of
// the list handed to the scene.
void AddCompositionButton::add(const Resolution& resolution) {
    const QUuid id = document_.addComposition(resolution);
    scene_.setSettingsCompositionsItems({SettingsCompositionsItem::composition(id)});
}

} // namespace kestrin
