#include "views/about/AboutWindow.h"

#include "foundation/BundleInfo.h"
#include "foundation/LocalizedStringResource.h"
#include "views/common/WindowPlacement.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QLabel* label(const QString& shown, QWidget* parent, double scale = 1.0, bool bold = false) {
    auto* result = new QLabel(shown, parent);
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    QFont font = result->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    result->setFont(font);
    return result;
}

void secondary(QLabel& shown) {
    QPalette palette = shown.palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6);
    palette.setColor(QPalette::WindowText, color);
    shown.setPalette(palette);
}

} // namespace

QString AboutWindow::versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build,
                                 AppCoordinator::BuildChannel channel) {
    const QString number = build.value_or(QString());
    if (number.isEmpty()) return {};
    // A sign, then decimal digits only, within 64 bits.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(number).hasMatch()) return {};
    bool ok = false;
    const qlonglong parsed = number.toLongLong(&ok);
    if (!ok) return {};
    const QString version = shortVersion.value_or(QString());
    if (channel.kind == AppCoordinator::BuildChannel::Kind::release) return version;
    return QStringLiteral("%1 Beta %2 (%3)").arg(version).arg(channel.number).arg(parsed);
}

QString AboutWindow::copyrightText(const QDate& today) {
    // Kestrin is free software: the second line says under which licence.
    return QStringLiteral("© %1 the Kestrin makers.\nFree software under the GNU General Public License, version 3 or "
                          "later, with no warranty.")
        .arg(today.year());
}

AboutWindow::AboutWindow(AppCoordinator::BuildChannel channel, QWidget* parent,
                         const std::vector<Acknowledgement>& entries)
    : QWidget(parent, Qt::Window), entries_(entries) {
    setObjectName("about");
    setWindowTitle(text("WINDOW_ABOUT_TITLE"));
    setFixedSize(500, 360);
    WindowPlacement::place(*this, size());
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/kestrin.svg")).pixmap(110, 110));
    icon->setFixedSize(110, 110);
    auto* iconColumn = new QVBoxLayout;
    iconColumn->addWidget(icon);
    iconColumn->addStretch(1);
    row->addLayout(iconColumn);
    pages_ = new QStackedWidget(this);
    row->addWidget(pages_, 1);

    // ---- About page ----
    auto* about = new QWidget(pages_);
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(label(text("COMMON_APP_TITLE"), about, 2.0, true));
    const auto& bundle = BundleInfo::running();
    version_ = label(versionText(bundle.shortVersion, bundle.bundleVersion, channel), about);
    version_->setObjectName("aboutVersion");
    secondary(*version_);
    aboutLayout->addWidget(version_);
    aboutLayout->addStretch(1);
    copyright_ = label(copyrightText(QDate::currentDate()), about, 0.85);
    secondary(*copyright_);
    aboutLayout->addWidget(copyright_);
    auto* buttons = new QHBoxLayout;
    acknowledgementsButton_ = new QPushButton(text("ABOUT_VIEW_ACKNOWLEDGMENTS_BUTTON_TITLE"), about);
    acknowledgementsButton_->setObjectName("aboutAcknowledgements");
    buttons->addWidget(acknowledgementsButton_);
    // The terms of use live on the maker's site, which is a setting: no
    // address is built in.
    const QUrl terms(qEnvironmentVariable("KESTRIN_TERMS_OF_USE_URL"));
    if (terms.isValid() && (terms.scheme() == QLatin1String("https"))) {
        auto* termsButton = new QPushButton(text("ABOUT_VIEW_TERMS_OF_USE_LINK"), about);
        connect(termsButton, &QPushButton::clicked, this, [terms] { QDesktopServices::openUrl(terms); });
        buttons->addWidget(termsButton);
    }
    buttons->addStretch(1);
    aboutLayout->addLayout(buttons);
    pages_->addWidget(about);

    // ---- Acknowledgements page ----
    auto* acknowledgements = new QWidget(pages_);
    auto* ackLayout = new QVBoxLayout(acknowledgements);
    ackLayout->addWidget(label(text("ABOUT_VIEW_ACKNOWLEDGMENTS_HEADING"), acknowledgements, 1.4, true));
    list_ = new QListWidget(acknowledgements);
    list_->setObjectName("aboutAcknowledgementsList");
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    for (const auto& entry : entries_) {
        auto* item = new QListWidgetItem(entry.licenseName ? QStringLiteral("%1 — %2").arg(entry.title, *entry.licenseName)
                                                           : entry.title);
        item->setToolTip(entry.title.toHtmlEscaped());
        list_->addItem(item);
    }
    ackLayout->addWidget(list_, 1);
    notice_ = new QPlainTextEdit(acknowledgements);
    notice_->setObjectName("aboutNotice");
    notice_->setReadOnly(true);
    QFont small = notice_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    notice_->setFont(small);
    ackLayout->addWidget(notice_, 2);
    return_ = new QPushButton(text("ABOUT_VIEW_RETURN_BUTTON_TITLE"), acknowledgements);
    return_->setObjectName("aboutReturn");
    ackLayout->addWidget(return_, 0, Qt::AlignLeading);
    pages_->addWidget(acknowledgements);

    connect(acknowledgementsButton_, &QPushButton::clicked, this, [this] { showAcknowledgements(true); });
    connect(return_, &QPushButton::clicked, this, [this] { showAcknowledgements(false); });
    connect(list_, &QListWidget::currentRowChanged, this, &AboutWindow::showEntry);
    if (!entries_.empty()) list_->setCurrentRow(0);
}

bool AboutWindow::showsAcknowledgements() const { return pages_->currentIndex() == 1; }

void AboutWindow::showAcknowledgements(bool shown) { pages_->setCurrentIndex(shown ? 1 : 0); }

void AboutWindow::showEntry(int row) {
    if (row < 0 || row >= int(entries_.size())) {
        notice_->clear();
        return;
    }
    // The notice as written; never read as markup.
    notice_->setPlainText(entries_[std::size_t(row)].text.value_or(QString()));
}

} // namespace kestrin
