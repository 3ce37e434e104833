#include "views/forms/MultiColorPicker.h"

#include "views/forms/FormStyle.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

namespace kestrin {
namespace {

// The swatch: the colour over a checkerboard, so that opacity shows.
QPixmap swatch(const StoredColor& color, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const int cell = 5;
    for (int y = 0; y < size.height(); y += cell) {
        for (int x = 0; x < size.width(); x += cell) {
            if (((x + y) / cell) % 2) painter.fillRect(x, y, cell, cell, QColor(0xcc, 0xcc, 0xcc));
        }
    }
    painter.fillRect(pixmap.rect(), color.toQColor());
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

// A disabled well still shows its colour: the style would grey the picture.
QIcon swatchIcon(const StoredColor& color, QSize size) {
    const QPixmap pixmap = swatch(color, size);
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

MultiColorPicker::MultiColorPicker(const QString& title, MultiBinding<StoredColor> color, bool supportsOpacity,
                                   QWidget* parent)
    : FormControl(0.4, parent), color_(std::move(color)), supportsOpacity_(supportsOpacity),
      title_(FormStyle::plainLabel(title, this)), well_(new QToolButton(this)) {
    title_->setObjectName(QStringLiteral("title"));
    title_->setVisible(!title.isEmpty());
    well_->setObjectName(QStringLiteral("well"));
    well_->setAccessibleName(title);
    well_->setIconSize(QSize(38, 18));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title_);
    layout->addWidget(well_);
    layout->addStretch(1);
    connect(well_, &QToolButton::clicked, this, &MultiColorPicker::openPanel);
    refresh();
}

MultiColorPicker::~MultiColorPicker() {
    if (panel_) delete panel_.data();
}

void MultiColorPicker::setTitleVisible(bool visible) { title_->setVisible(visible && !title_->text().isEmpty()); }

StoredColor MultiColorPicker::shownColor() const {
    return color_.first().value_or(StoredColor{1, 1, 1, 1});
}

void MultiColorPicker::refresh() {
    const StoredColor shown = shownColor();
    well_->setIcon(swatchIcon(shown, well_->iconSize()));
    if (panel_ && shown != fromPanel_) {
        // A colour from elsewhere: the panel shows it.
        fromPanel_.reset();
        const QSignalBlocker blocker(panel_);
        panel_->setCurrentColor(shown.toQColor());
    }
}

void MultiColorPicker::openPanel() {
    if (!panel_) {
        panel_ = new QColorDialog();
        panel_->setObjectName(QStringLiteral("colorPanel"));
        panel_->setAttribute(Qt::WA_DeleteOnClose);
        panel_->setOption(QColorDialog::NoButtons);
        panel_->setOption(QColorDialog::ShowAlphaChannel, supportsOpacity_);
        panel_->setWindowTitle(title_->text());
        {
            // Showing the current colour is no pick.
            fromPanel_.reset();
            const QSignalBlocker blocker(panel_);
            panel_->setCurrentColor(shownColor().toQColor());
        }
        connect(panel_, &QColorDialog::currentColorChanged, this, &MultiColorPicker::picked);
    }
    panel_->show();
    panel_->raise();
}

void MultiColorPicker::picked(const QColor& color) {
    StoredColor chosen = StoredColor::fromQColor(color);
    if (!supportsOpacity_) chosen.opacity = 1;
    fromPanel_ = chosen;
    color_.setAll(chosen);
    well_->setIcon(swatchIcon(chosen, well_->iconSize()));
    Q_EMIT wrote();
}

} // namespace kestrin
