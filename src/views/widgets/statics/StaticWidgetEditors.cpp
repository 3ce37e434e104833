#include "views/widgets/statics/StaticWidgetEditors.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextEditor.h"
#include "views/widgets/common/WidgetEditors.h"

#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kestrin {

namespace {

constexpr int previewSide = 187;

// The preview fitted into 187 x 187, aspect kept, with rounded corners.
QPixmap previewPixmap(const QImage& image) {
    if (image.isNull()) return {};
    const QImage fitted = image.scaled(previewSide, previewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap(fitted.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitted.size())), 6, 6);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, fitted);
    return pixmap;
}

// The button symbols, at opacity 0.8 in the primary colour.
constexpr double symbolOpacity = 0.8;

// The bar's height: each plain button is its symbol, scaled to fit.
constexpr int barHeight = 28;

QIcon symbolIcon(AppSymbol symbol, const QColor& primary) {
    const QPixmap full = ConnectionStatusStyle::symbol(symbol, primary, QSize(barHeight, barHeight));
    QPixmap pixmap(barHeight, barHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(symbolOpacity);
    painter.drawPixmap(0, 0, full);
    return QIcon(pixmap);
}

QToolButton* symbolButton(const QString& objectName) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    // Plain: no bevel and no padding around the symbol.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    button->setIconSize(QSize(barHeight, barHeight));
    button->setFixedSize(barHeight, barHeight);
    return button;
}

WidgetConfigurationSection::Pattern plainPattern(WidgetSelection widgets) {
    WidgetConfigurationSection::Pattern made;
    made.widgets = std::move(widgets);
    made.styleRows = [] { return std::vector<WidgetConfigurationSection::StyleRow>{}; };
    made.hasStyle = false;
    made.hasCustomStyle = false;
    made.hasCustomLabel = false;
    return made;
}

// Several static images are never edited together: no editor unless one is selected.
const WidgetEditors::Registration imageEditor(
    WidgetKind::staticImage, [](WidgetInspectorContext&, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
        auto proxy = WidgetEditors::proxyOver<StaticImageWidget>(widgets);
        if (proxy.sources.size() != 1) return nullptr;
        return new StaticImageWidgetEditor(std::move(proxy), parent);
    });

const WidgetEditors::EditorRegistration<StaticTextWidgetEditor, StaticTextWidget> textEditor;

} // namespace

Qt::Alignment horizontalAlignment(WidgetAlignment alignment) {
    switch (column(alignment)) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

std::optional<std::filesystem::path> FileDialogImageFilePicker::imageFile() {
    QFileDialog dialog(parent_, localized("WIDGET_STATIC_IMAGE_CHOOSE_TITLE"));
    dialog.setObjectName(QStringLiteral("staticImageFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own chooser on every desktop, so that its behaviour is the one tested.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList types;
    for (const auto& type : QImageReader::supportedMimeTypes()) types << QString::fromLatin1(type);
    dialog.setMimeTypeFilters(types);
    QStringList patterns;
    for (const auto& format : QImageReader::supportedImageFormats()) patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    QStringList filters = dialog.nameFilters();
    filters.prepend(localized("WIDGET_STATIC_IMAGE_CHOOSE_TITLE") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                    QLatin1Char(')'));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return std::filesystem::path(files.first().toStdString());
}

namespace {

// The preview at its own size where there is room, scaled down (aspect kept)
// in a narrower inspector rather than cut.
class FittedPreview : public QLabel {
public:
    QSize sizeHint() const override { return pixmap().isNull() ? QSize(0, 0) : pixmap().size(); }
    QSize minimumSizeHint() const override {
        const int width = std::min(sizeHint().width(), minimumSide);
        return {width, heightForWidth(width)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QSize own = sizeHint();
        if (own.isEmpty()) return 0;
        return width >= own.width() ? own.height() : int(std::ceil(double(own.height()) * width / own.width()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (pixmap().isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize shown = pixmap().size().scaled(size().boundedTo(pixmap().size()), Qt::KeepAspectRatio);
        painter.drawPixmap(QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(0, 0), shown)), pixmap());
    }

private:
    static constexpr int minimumSide = 48;
};

} // namespace

StaticImageWidgetImageView::StaticImageWidgetImageView(std::shared_ptr<StaticImageWidget> widget, QWidget* parent)
    : FormRow(localized("WIDGET_STATIC_IMAGE_IMAGE_LABEL"), parent), widget_(std::move(widget)) {
    group_ = new QWidget;
    auto* column = new QVBoxLayout(group_);
    column->setContentsMargins(0, 0, 0, 0);
    preview_ = new FittedPreview;
    preview_->setObjectName(QStringLiteral("staticImagePreview"));
    preview_->setMaximumSize(previewSide, previewSide);
    QSizePolicy fitted(QSizePolicy::Preferred, QSizePolicy::Preferred);
    fitted.setHeightForWidth(true);
    preview_->setSizePolicy(fitted);
    column->addWidget(preview_);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    clear_ = symbolButton(QStringLiteral("staticImageClearButton"));
    clear_->setIcon(symbolIcon(AppSymbol::commonImportPhotoClear,
                               palette().color(QPalette::WindowText)));
    clear_->setProperty("symbol", QString::fromLatin1(systemName(AppSymbol::commonImportPhotoClear)));
    import_ = symbolButton(QStringLiteral("staticImageImportButton"));
    bar->addWidget(clear_);
    bar->addWidget(import_);
    bar->addStretch(1);
    column->addLayout(bar);
    group_->setGraphicsEffect(new QGraphicsOpacityEffect(group_));
    setContent(group_);

    connect(clear_, &QToolButton::clicked, this, [this] { widget_->clearImage(); });
    // A file the widget refuses leaves it as it was; the widget logs why.
    connect(import_, &QToolButton::clicked, this, [this] {
        FileDialogImageFilePicker picker(window());
        widget_->importImage(picker);
    });
    refreshOn(widget_.get(), &StaticImageWidget::imageURLChanged);
    refreshOn(widget_.get(), &StaticImageWidget::imagePreviewChanged);
    refreshOn(&widget_->common(), &WidgetCommon::enabledChanged);
    refresh();
}

QString StaticImageWidgetImageView::importSymbol() const {
    return QString::fromLatin1(
        systemName(widget_->imageURL() ? AppSymbol::commonImportPhotoSwap : AppSymbol::commonImportPhoto));
}

void StaticImageWidgetImageView::refresh() {
    preview_->setPixmap(previewPixmap(widget_->imagePreview()));
    clear_->setVisible(widget_->imageURL().has_value());
    const bool swap = widget_->imageURL().has_value();
    const QColor primary = palette().color(QPalette::WindowText);
    import_->setIcon(swap ? symbolIcon(AppSymbol::commonImportPhotoSwap, primary)
                          : symbolIcon(AppSymbol::commonImportPhoto, primary));
    import_->setProperty("symbol", importSymbol());
    static_cast<QGraphicsOpacityEffect*>(group_->graphicsEffect())->setOpacity(widget_->enabled() ? 1.0 : 0.3);
}

StaticImageWidgetEditor::StaticImageWidgetEditor(WidgetEditorProxy<StaticImageWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(plainPattern(WidgetSelection(proxy.sources.begin(), proxy.sources.end())), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("staticImageWidgetEditor"));
    imageRow_ = new StaticImageWidgetImageView(proxy_.sources.front());
    addFamilyRow(imageRow_);
}

StaticTextWidgetEditor::StaticTextWidgetEditor(WidgetEditorProxy<StaticTextWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(plainPattern(WidgetSelection(proxy.sources.begin(), proxy.sources.end())), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("staticTextWidgetEditor"));
    auto alignment = MultiBinding<Qt::Alignment>::over(
        proxy_.sources, [](StaticTextWidget& w) { return horizontalAlignment(w.alignable()->alignment()); },
        [](StaticTextWidget&, const Qt::Alignment&) {});
    auto text = MultiBinding<QString>::over(
        proxy_.sources, [](StaticTextWidget& w) { return w.text(); },
        [](StaticTextWidget& w, const QString& value) { w.setText(value); });
    textRow_ = new FormLabeledMultiTextView(alignment, localized("WIDGET_COMMON_CUSTOM_LABEL_LABEL"),
                                            localized("WIDGET_STATIC_TEXT_CUSTOM_LABEL_PLACEHOLDER"), true, text);
    textRow_->editor()->setObjectName(QStringLiteral("staticTextField"));
    connect(textRow_->editor(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(textRow_);
    for (const auto& widget : proxy_.sources) {
        refreshOn(widget.get(), &StaticTextWidget::textChanged);
        refreshOn(widget->alignable(), &WidgetAlignableCommon::alignmentChanged);
    }
}

} // namespace kestrin
