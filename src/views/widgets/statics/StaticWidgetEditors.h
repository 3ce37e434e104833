#pragma once

#include "models/layout/widgets/StaticImageWidget.h"
#include "models/layout/widgets/StaticTextWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/forms/FormRow.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace kestrin {

class FormLabeledMultiTextView;

// The file chooser of the image row: one existing picture file of a type the
// image readers know. Main thread.
class FileDialogImageFilePicker : public ImageFilePicker {
public:
    explicit FileDialogImageFilePicker(QWidget* parent) : parent_(parent) {}
    std::optional<std::filesystem::path> imageFile() override;

private:
    QWidget* parent_;
};

// The image row of one static image widget: its preview (at most 187 x 187,
// aspect kept), a clear button while it has a picture and the import button.
// It changes the widget only through importImage and clearImage. Main thread.
class StaticImageWidgetImageView : public FormRow {
    Q_OBJECT
public:
    explicit StaticImageWidgetImageView(std::shared_ptr<StaticImageWidget> widget, QWidget* parent = nullptr);

    void refresh() override;
    QLabel* preview() const { return preview_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* importButton() const { return import_; }
    // The symbol name the import button shows.
    QString importSymbol() const;

private:
    std::shared_ptr<StaticImageWidget> widget_;
    QWidget* group_;
    QLabel* preview_;
    QToolButton* clear_;
    QToolButton* import_;
};

// The editor of one selected static image widget: the configuration section
// with the image row. With several selected there is no editor at all.
class StaticImageWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit StaticImageWidgetEditor(WidgetEditorProxy<StaticImageWidget> proxy, QWidget* parent = nullptr);
    const WidgetEditorProxy<StaticImageWidget>& proxy() const { return proxy_; }
    StaticImageWidgetImageView* imageRow() const { return imageRow_; }

private:
    WidgetEditorProxy<StaticImageWidget> proxy_;
    StaticImageWidgetImageView* imageRow_;
};

// The editor of the selected static text widgets: one multi-line text row,
// aligned as the widgets' text is (leading, centre, trailing).
class StaticTextWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit StaticTextWidgetEditor(WidgetEditorProxy<StaticTextWidget> proxy, QWidget* parent = nullptr);
    const WidgetEditorProxy<StaticTextWidget>& proxy() const { return proxy_; }
    FormLabeledMultiTextView* textRow() const { return textRow_; }

private:
    WidgetEditorProxy<StaticTextWidget> proxy_;
    FormLabeledMultiTextView* textRow_;
};

// The horizontal part of a nine-way alignment.
Qt::Alignment horizontalAlignment(WidgetAlignment alignment);

} // namespace kestrin
