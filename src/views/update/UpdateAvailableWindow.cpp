#include "views/update/UpdateAvailableWindow.h"

#include "models/settings/UpdaterModel.h"
#include "views/forms/FormStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kestrin {

namespace {
QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }
} // namespace

QString UpdateAvailableWindow::plainNotes(const QString& notes) {
    // Parsed, never rendered: the feed's markup cannot reach a rich-text
    // view, and lists and headings keep their marks as text.
    if (!Qt::mightBeRichText(notes)) return notes.trimmed();
    QTextDocument document;
    document.setHtml(notes);
    return document.toMarkdown(QTextDocument::MarkdownNoHTML).trimmed();
}

UpdateAvailableWindow::UpdateAvailableWindow(AppcastItem item, const QString& runningVersion, QWidget* parent)
    : QWidget(parent, Qt::Window), item_(std::move(item)) {
    setObjectName("updateAvailableWindow");
    setWindowTitle(text("UPDATER_AVAILABLE_WINDOW_TITLE"));
    auto* layout = new QVBoxLayout(this);

    auto* title = FormStyle::plainLabel(text("UPDATER_AVAILABLE_TITLE"), this);
    QFont heading = title->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    title->setFont(heading);
    layout->addWidget(title);

    const LocalizedStringResource message{"UPDATER_AVAILABLE_MESSAGE", QStringLiteral("%@%@"),
                                          {MarketingVersionDisplay::formatUpdateVersion(item_), runningVersion}};
    message_ = FormStyle::plainLabel(message.resolved(), this);
    message_->setObjectName("updateAvailableMessage");
    message_->setWordWrap(true);
    layout->addWidget(message_);

    layout->addWidget(FormStyle::plainLabel(text("UPDATER_AVAILABLE_NOTES_LABEL"), this));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("updateAvailableNotes");
    notes_->setReadOnly(true);
    const QString notes = plainNotes(item_.releaseNotes);
    notes_->setPlainText(notes.isEmpty() ? text("UPDATER_AVAILABLE_NO_NOTES") : notes);
    layout->addWidget(notes_, 1);

    const bool downloadable = item_.downloadURL.isValid() && item_.downloadURL.scheme() == "https";
    if (!downloadable) {
        auto* note = FormStyle::captionLabel(this);
        note->setText(text("UPDATER_AVAILABLE_NO_DOWNLOAD"));
        layout->addWidget(note);
    }

    auto* buttons = new QHBoxLayout;
    skip_ = new QPushButton(FormStyle::buttonText(text("UPDATER_SKIP_BUTTON_TITLE")), this);
    skip_->setObjectName("updateSkip");
    later_ = new QPushButton(FormStyle::buttonText(text("UPDATER_LATER_BUTTON_TITLE")), this);
    later_->setObjectName("updateLater");
    download_ = new QPushButton(FormStyle::buttonText(text("UPDATER_DOWNLOAD_BUTTON_TITLE")), this);
    download_->setObjectName("updateDownload");
    download_->setDefault(true);
    download_->setEnabled(downloadable);
    buttons->addWidget(skip_);
    buttons->addStretch(1);
    buttons->addWidget(later_);
    buttons->addWidget(download_);
    layout->addLayout(buttons);

    connect(skip_, &QPushButton::clicked, this, [this] { choose(Choice::skip); });
    connect(later_, &QPushButton::clicked, this, [this] { choose(Choice::dismiss); });
    connect(download_, &QPushButton::clicked, this, [this] { choose(Choice::install); });
    resize(520, 420);
}

void UpdateAvailableWindow::choose(Choice choice) {
    if (answered_) return;
    answered_ = true;
    Q_EMIT chosen(choice);
    close();
}

void UpdateAvailableWindow::closeEvent(QCloseEvent* event) {
    if (!answered_) {
        answered_ = true;
        Q_EMIT chosen(Choice::dismiss);
    }
    QWidget::closeEvent(event);
}

} // namespace kestrin
