#include "views/support/SupportHome.h"

#include "foundation/AppShortcut.h"
#include "app/AppCoordinator.h"
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/SupportRoot.h"
#include "models/device/FilePicker.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/support/SupportBundle.h"
#include "models/settings/support/SupportLogAnalysis.h"
#include "views/ViewsTexts.h"
#include "views/common/TextStyle.h"
#include "views/common/WindowPlacement.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QLabel* label(const QString& shown, QWidget* parent, TextStyle::Style style = TextStyle::Style::body) {
    auto* result = new QLabel(shown, parent);
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    TextStyle::apply(*result, style);
    return result;
}

QTreeWidget* table(QWidget* parent, const char* name) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setRootIsDecorated(false);
    tree->header()->setStretchLastSection(true);
    return tree;
}

// The font with digits of equal width, so that a counting number does not
// make the text beside it shift: the font itself when its digits already
// are, else the system's fixed-pitch font at the same size.
QFont equalWidthDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(QLatin1Char('0'));
    bool equal = true;
    for (char digit = '1'; digit <= '9'; ++digit) equal = equal && metrics.horizontalAdvance(QLatin1Char(digit)) == width;
    if (equal) return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font.pointSizeF());
    return fixed;
}

} // namespace

SupportHome::SupportHome(AppCoordinator& coordinator, FilePicker& picker, QWidget* parent)
    : QWidget(parent, Qt::Window), coordinator_(coordinator), picker_(picker) {
    setObjectName("support");
    setWindowTitle(text("WINDOW_EXPORT_LOGS_TITLE"));
    setFixedSize(460, 600);
    WindowPlacement::place(*this, size());
    support_ = new Support(this);
    logsFolder_ = supportRootDirectory() / "Support" / "Logs";

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(label(text("EXPORT_LOGS_HEADING"), this, TextStyle::Style::headline));
    state_ = label(QString(), this);
    state_->setObjectName("supportState");
    layout->addWidget(state_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    progressLabel_ = label(QString(), this, TextStyle::Style::caption);
    progressLabel_->setObjectName("supportProgressLabel");
    progressLabel_->setFont(equalWidthDigits(progressLabel_->font()));
    layout->addWidget(progressLabel_);
    layout->addWidget(label(text("EXPORT_LOGS_EXPORT_INFO"), this, TextStyle::Style::caption));
    bootCount_ = label(QString(), this, TextStyle::Style::subheadline);
    layout->addWidget(bootCount_);
    bootTimes_ = table(this, "supportBootTimes");
    layout->addWidget(bootTimes_, 1);
    diskCount_ = label(QString(), this, TextStyle::Style::subheadline);
    layout->addWidget(diskCount_);
    diskSpaces_ = table(this, "supportDiskSpaces");
    layout->addWidget(diskSpaces_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(text("COMMON_CANCEL_BUTTON_TITLE"), this);
    cancel_->setObjectName("supportCancel");
    export_ = new QPushButton(text("EXPORT_LOGS_EXPORT_BUTTON_TITLE"), this);
    export_->setObjectName("supportExport");
    // Drawn as the default button; the window's key handling presses it.
    export_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(export_);
    layout->addLayout(buttons);
    auto* closeKey = new QShortcut(AppShortcuts::keySequence(AppShortcut::close), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(export_, &QPushButton::clicked, this, &SupportHome::startExport);

    connect(support_, &Support::analysisInProgressChanged, this, &SupportHome::refresh);
    connect(support_, &Support::progressChanged, this, &SupportHome::refresh);
    connect(support_, &Support::systemBootTimesChanged, this, [this] { fill(*bootTimes_, true); });
    connect(support_, &Support::diskSpacesChanged, this, [this] { fill(*diskSpaces_, false); });
    if (auto* recording = coordinator_.recordingModel()) {
        wasRecording_ = recordingActive();
        connect(recording, &RecordingModel::recordButtonStateChanged, this, [this] {
            const bool active = recordingActive();
            // A recording that starts takes the window away; one already
            // running when it opened does not.
            if (active && !wasRecording_) close();
            wasRecording_ = active;
            refresh();
        });
    }
    fill(*bootTimes_, true);
    fill(*diskSpaces_, false);
    refresh();
}

bool SupportHome::recordingActive() const {
    auto* recording = coordinator_.recordingModel();
    return recording && recording->recordButtonState() != RecordButtonState::stopped;
}

void SupportHome::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    support_->analyzeLogs(logsFolder_);
}

void SupportHome::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (export_->isEnabled()) export_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SupportHome::refresh() {
    const bool running = support_->analysisInProgress();
    state_->setText(text(running ? "EXPORT_LOGS_ANALYSIS_IN_PROGRESS_INFO" : "EXPORT_LOGS_ANALYSIS_COMPLETE_INFO"));
    progress_->setValue(int(support_->progress() * 1000));
    progressLabel_->setText(running ? Texts::exportLogsAnalysisInProgressLabel(std::int64_t(support_->progress() * 100))
                                          .resolved()
                                    : text("EXPORT_LOGS_ANALYSIS_COMPLETE_LABEL"));
    bootCount_->setText(Texts::exportLogsSystemBootTimeInfo(std::int64_t(support_->systemBootTimes().size())).resolved());
    diskCount_->setText(Texts::exportLogsStorageInfo(std::int64_t(support_->diskSpaces().size())).resolved());
    export_->setEnabled(!running && !recordingActive());
}

void SupportHome::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    sizeClass_ = sizeClass;
    fill(*diskSpaces_, false);
}

void SupportHome::fill(QTreeWidget& tree, bool bootTimes) {
    tree.clear();
    // A compact window shows the storage reports in one column, date and entry together.
    const bool combined = !bootTimes && sizeClass_ == HorizontalSizeClass::compact;
    if (combined) {
        tree.setColumnCount(1);
        tree.setHeaderLabels({text("EXPORT_LOGS_COMBINED_COLUMN_TITLE")});
    } else {
        tree.setColumnCount(2);
        tree.setHeaderLabels({text("EXPORT_LOGS_DATE_COLUMN_TITLE"), text("EXPORT_LOGS_ENTRY_COLUMN_TITLE")});
        tree.header()->resizeSection(0, 140);
    }
    const QFont caption = TextStyle::font(TextStyle::Style::caption, tree.font());
    for (const auto& usage : bootTimes ? support_->systemBootTimes() : support_->diskSpaces()) {
        // Log text is shown as it stands; tree items never read markup.
        const QString date = DateFormatter::shortDateTime(usage.date);
        auto* item = combined ? new QTreeWidgetItem({date + QLatin1Char(' ') + usage.entry})
                              : new QTreeWidgetItem({date, usage.entry});
        if (combined) item->setFont(0, caption);
        tree.addTopLevelItem(item);
    }
    refresh();
}

void SupportHome::startExport() {
    if (recordingActive()) {
        close();
        return;
    }
    QPointer<SupportHome> self(this);
    Panels::logsDirectory(picker_, [self](PanelResult result) {
        if (!self) return;
        const auto url = Panels::chosenURL(result);
        if (url && !self->recordingActive()) {
            const auto written = supportbundle::write(
                url->toLocalFile().toStdString(),
                supportbundle::Sources::application(self->coordinator_.portableSettings()));
            if (self->exported) {
                self->exported(written.bundle.value_or(std::filesystem::path()), QString::fromStdString(written.error));
            }
        }
        // Closed whatever the outcome; the export shows nothing of its own.
        self->close();
    });
}

} // namespace kestrin
