#pragma once

#include "platform/Appcast.h"
#include "platform/UpdateController.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrin {

// The offer of a newer release: its version beside the running one, its
// notes as plain text, and the three answers. Download hands the release's
// secure address to the browser; nothing is run. Closing the window is
// "later". Everything shown of the release is outside text. Main thread.
class UpdateAvailableWindow : public QWidget {
    Q_OBJECT
public:
    using Choice = UpdateControllerDelegate::Choice;

    UpdateAvailableWindow(AppcastItem item, const QString& runningVersion, QWidget* parent = nullptr);

    const AppcastItem& item() const { return item_; }
    QLabel* messageLabel() const { return message_; }
    QPlainTextEdit* notes() const { return notes_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* downloadButton() const { return download_; }

    // The notes as a reader sees them: HTML turned into its plain text.
    static QString plainNotes(const QString& notes);

Q_SIGNALS:
    // Once, with the operator's answer.
    void chosen(kestrin::UpdateControllerDelegate::Choice choice);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(Choice choice);

    AppcastItem item_;
    bool answered_ = false;
    QLabel* message_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* later_ = nullptr;
    QPushButton* download_ = nullptr;
};

} // namespace kestrin
