// The panels as the desktop shows them: the image panel offers every image
// type at once, the settings panel its own type, and a cancelled panel
// answers with its error.
#include "models/device/FilePicker.h"
#include "views/common/FileDialogPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <optional>

namespace kestrin {
namespace {

// The picker hands back no dialog, so the test looks for it among the application's top-level
// windows. Hidden dialogs are skipped, so a closed one that still exists is not mistaken for the
// open one; null means that none is showing.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

TEST(FileDialogPicker, TheImagePanelOffersEveryImageTypeAtOnceAndCancelsWithItsError) {
    FileDialogPicker picker(false);
    std::optional<PanelResult> result;
    // The call must return while the panel is still open, since the test then finds the dialog and
    // cancels it. The answer arrives later through the callback.
    Panels::imageFile(picker, [&](PanelResult r) { result = std::move(r); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    const QString filter = dialog->selectedNameFilter();
    // All the patterns must be in the one selected filter, so that no type has to be chosen first.
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern << " not in " << filter.toStdString();
    dialog->reject();
    // No events are processed after the rejection, so the callback has to run within it.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(std::get<PanelError>(*result), (PanelError{QString(), 0, QStringLiteral("Failed to get file location")}));
}

TEST(FileDialogPicker, TheSettingsPanelOffersOnlySettingsDocuments) {
    FileDialogPicker picker(false);
    std::optional<PanelResult> result;
    Panels::settingsOpenFile(picker, [&](PanelResult r) { result = std::move(r); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->selectedNameFilter().contains(QLatin1String("*.kestrin"))) << dialog->selectedNameFilter().toStdString();
    EXPECT_FALSE(dialog->selectedNameFilter().contains(QLatin1String("*.png")));
    dialog->reject();
    ASSERT_TRUE(result.has_value());
    // std::get throws if the result holds anything but an error.
    EXPECT_EQ(std::get<PanelError>(*result),
              (PanelError{QString(), 0, QStringLiteral("Failed to get directory location")}));
}

} // namespace
} // namespace kestrin
