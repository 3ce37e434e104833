#include "views/about/AboutWindow.h"

#include "foundation/BundleInfo.h"
#include "foundation/LocalizedStringResource.h"
#include "views/common/TextStyle.h"
#include "views/common/WindowPlacement.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>


namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// Plain text is forced because a QLabel otherwise guesses the format and could render a title or
// notice holding tags as markup.
QLabel* label(const QString& shown, QWidget* parent) {
    auto* result = new QLabel(shown, parent);
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    return result;
}

QLabel* label(const QString& shown, QWidget* parent, TextStyle::Style style) {
    auto* result = label(shown, parent);
    TextStyle::apply(*result, style);
    return result;
}

// Sets the text to 60% opacity in the label's own palette. The colour is read once, at the call.
void secondary(QLabel& shown) {
    QPalette palette = shown.palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6);
    palette.setColor(QPalette::WindowText, color);
    shown.setPalette(palette);
}

} // namespace

// The build number is checked first, so a bad one gives an empty text even on release, where the
// number itself is not shown.
QString AboutWindow::versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build,
                                 AppCoordinator::BuildChannel channel) {
    const QString number = build.value_or(QString());
    if (number.isEmpty()) return {};
    // A sign, then decimal digits only, within 64 bits.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    // toLongLong() alone would skip leading spaces, so " 412" is refused here.
    if (!decimal.match(number).hasMatch()) return {};
    bool ok = false;
    const qlonglong parsed = number.toLongLong(&ok);
    // The pattern sets no limit on length: 9223372036854775808 matches it but is one too large for
    // qlonglong, and gives an empty text.
    if (!ok) return {};
    const QString version = shortVersion.value_or(QString());
    if (channel.kind == AppCoordinator::BuildChannel::Kind::release) return version;
    // The parsed value is printed, not the string, so a build of "+0412" shows as 412.
    return QStringLiteral("%1 Beta %2 (%3)").arg(version).arg(channel.number).arg(parsed);
}

QString AboutWindow::copyrightText(const QDate& today) {
    // Kestrin is free software: the second line says under which licence.
    return QStringLiteral("© %1 the Kestrin makers.\nFree software under the GNU General Public License, version 3 or "
                          "later, with no warranty.")
        .arg(today.year());
}

QUrl AboutWindow::termsOfUseURL(const QString& webHost) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Strict mode refuses characters that a host cannot hold instead of repairing them:
    // "example.org/x" leaves the host empty, which the check below catches.
    url.setHost(webHost.trimmed(), QUrl::StrictMode);
    url.setPath(QStringLiteral("/macos-eula"));
    // The default QUrl returned here is invalid, and the constructor relies on that to leave out
    // the terms button.
    if (webHost.trimmed().isEmpty() || url.host().isEmpty() || !url.isValid()) return {};
    return url;
}

// ---- Acknowledgement rows ----

AcknowledgementRow::AcknowledgementRow(Acknowledgement entry, LicenseFetcher& fetcher,
                                       std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), fetcher_(fetcher), openUrl_(std::move(openUrl)) {
    setObjectName("acknowledgementRow");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    // A text that is present but empty still counts, so such a row expands to an empty notice and
    // never asks the code host.
    const bool hasText = entry_.text.has_value();
    const bool onHost = entry_.repository && fetcher_.isOnHost(*entry_.repository);
    const bool web = entry_.repository && (entry_.repository->scheme() == QLatin1String("http") ||
                                           entry_.repository->scheme() == QLatin1String("https"));
    // The order decides: a text or a known code host wins over a plain web link. The form is fixed
    // here for the life of the row.
    form_ = hasText || onHost ? Form::expandable : web ? Form::link : Form::plain;
    switch (form_) {
    case Form::expandable: {
        auto* toggle = new QToolButton(this);
        toggle->setObjectName("acknowledgementDisclosure");
        toggle->setText(entry_.title);
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        toggle->setArrowType(Qt::RightArrow);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Clicks and setExpanded() both arrive here. showNotice() must run before setVisible(),
        // since the first opening creates the label, and a child added to a visible parent stays
        // hidden until shown.
        connect(toggle, &QToolButton::toggled, this, [this, toggle](bool open) {
            toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            if (open) showNotice();
            if (notice_) notice_->setVisible(open);
        });
        button_ = toggle;
        layout_->addWidget(toggle, 0, Qt::AlignLeading);
        break;
    }
    case Form::link: {
        auto* link = new QPushButton(entry_.title, this);
        link->setObjectName("acknowledgementLink");
        const QUrl address = *entry_.repository;
        connect(link, &QPushButton::clicked, this, [this, address] { openUrl_(address); });
        button_ = link;
        layout_->addWidget(link, 0, Qt::AlignLeading);
        break;
    }
    case Form::plain: {
        // Nothing to open: the title alone.
        auto* title = label(entry_.title, this);
        title->setObjectName("acknowledgementTitle");
        title->setContentsMargins(4, 4, 0, 4);
        layout_->addWidget(title);
        break;
    }
    }
}

// The form is tested first because a plain row has no button to ask.
bool AcknowledgementRow::isExpanded() const { return form_ == Form::expandable && button_->isChecked(); }

// Does nothing on other forms. Setting the state the row already has emits no toggled signal, so
// it starts no new fetch.
void AcknowledgementRow::setExpanded(bool expanded) {
    if (form_ == Form::expandable) button_->setChecked(expanded);
}

void AcknowledgementRow::showNotice() {
    if (!notice_) {
        // The notice as written, never read as markup; the list scrolls it.
        notice_ = label(QString(), this, TextStyle::Style::caption);
        notice_->setObjectName("acknowledgementNotice");
        layout_->addWidget(notice_);
    }
    // Empty until a fetched licence arrives; fetchLicense() then fills the same label.
    notice_->setText(entry_.text.value_or(QString()));
    fetchLicense();
}

void AcknowledgementRow::fetchLicense() {
    // Each showing asks again until a text came; one question at a time.
    if (entry_.text || !entry_.repository || fetching_ || !fetcher_.isOnHost(*entry_.repository)) return;
    // Set before the call, so that an answer arriving during fetch() would still be the last to
    // write the flag.
    fetching_ = true;
    // The row may be destroyed before the answer comes; the QPointer is then null, where a
    // captured this would dangle.
    QPointer<AcknowledgementRow> self(this);
    fetcher_.fetch(*entry_.repository, [self](std::optional<QString> text) {
        if (!self) return;
        self->fetching_ = false;
        if (!text) {
            // The repository's own page says what its licence is.
            self->openUrl_(*self->entry_.repository);
            return;
        }
        // Keeping the text ends the fetching: later openings show it from the entry.
        self->entry_.text = std::move(text);
        if (self->notice_) self->notice_->setText(*self->entry_.text);
    });
}

// ---- Window ----

AboutWindow::AboutWindow(AppCoordinator::BuildChannel channel, QWidget* parent,
                         const std::vector<Acknowledgement>& entries, Services services)
    : QWidget(parent, Qt::Window), services_(std::move(services)), fetcher_(services_.codeHosts) {
    // services was moved from in the initializer list, so the body reads services_. That member is
    // declared before fetcher_, whose construction needs its codeHosts.
    setObjectName("about");
    setWindowTitle(text("WINDOW_ABOUT_TITLE"));
    setFixedSize(500, 360);
    // Placement is given size(), so the fixed size has to be set before it.
    WindowPlacement::place(*this, size());
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/kestrin.svg")).pixmap(110, 110));
    icon->setFixedSize(110, 110);
    // The makers' mark under the icon, at the foot of the column.
    logo_ = new QLabel(this);
    logo_->setObjectName("aboutLogo");
    logo_->setPixmap(QIcon(QStringLiteral(":/icons/maker-logo.svg")).pixmap(64, 96));
    logo_->setFixedSize(64, 96);
    logo_->setAlignment(Qt::AlignCenter);
    auto* iconColumn = new QVBoxLayout;
    iconColumn->addWidget(icon, 0, Qt::AlignHCenter);
    iconColumn->addStretch(1);
    iconColumn->addWidget(logo_, 0, Qt::AlignHCenter);
    row->addLayout(iconColumn);
    pages_ = new QStackedWidget(this);
    row->addWidget(pages_, 1);

    // ---- About page ----
    auto* about = new QWidget(pages_);
    // The page's column stands in the row itself, with no inset of its own.
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->setContentsMargins(0, 0, 0, 0);
    title_ = label(text("COMMON_APP_TITLE"), about, TextStyle::Style::largeTitle);
    title_->setObjectName("aboutTitle");
    aboutLayout->addWidget(title_);
    const auto& bundle = BundleInfo::running();
    version_ = label(versionText(bundle.shortVersion, bundle.bundleVersion, channel), about);
    version_->setObjectName("aboutVersion");
    secondary(*version_);
    aboutLayout->addWidget(version_);
    aboutLayout->addStretch(1);
    // The year is read once, so a window kept open over New Year goes on showing the old one.
    copyright_ = label(copyrightText(QDate::currentDate()), about, TextStyle::Style::caption);
    secondary(*copyright_);
    aboutLayout->addWidget(copyright_);
    auto* buttons = new QHBoxLayout;
    acknowledgementsButton_ = new QPushButton(text("ABOUT_VIEW_ACKNOWLEDGMENTS_BUTTON_TITLE"), about);
    acknowledgementsButton_->setObjectName("aboutAcknowledgements");
    buttons->addWidget(acknowledgementsButton_);
    // The terms of use are on the product's web site.
    const QUrl terms = termsOfUseURL(services_.webHost);
    if (terms.isValid()) {
        terms_ = new QPushButton(text("ABOUT_VIEW_TERMS_OF_USE_LINK"), about);
        terms_->setObjectName("aboutTerms");
        // terms is a local of the constructor and is therefore captured by value.
        connect(terms_, &QPushButton::clicked, this, [this, terms] { open(terms); });
        buttons->addWidget(terms_);
    }
    buttons->addStretch(1);
    aboutLayout->addLayout(buttons);
    // Added first, this page has index 0 and is the one a new window shows. showAcknowledgements()
    // and showsAcknowledgements() depend on this order.
    pages_->addWidget(about);

    // ---- Acknowledgements page ----
    auto* acknowledgements = new QWidget(pages_);
    auto* ackLayout = new QVBoxLayout(acknowledgements);
    ackLayout->setContentsMargins(0, 0, 0, 0);
    heading_ = label(text("ABOUT_VIEW_ACKNOWLEDGMENTS_HEADING"), acknowledgements, TextStyle::Style::largeTitle);
    heading_->setObjectName("aboutAcknowledgementsHeading");
    ackLayout->addWidget(heading_);
    list_ = new QScrollArea(acknowledgements);
    list_->setObjectName("aboutAcknowledgementsList");
    // The column follows the viewport's width, so long notices wrap and only vertical scrolling is
    // needed.
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(list_);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(0);
    const auto openUrl = [this](const QUrl& url) { open(url); };
    for (const auto& entry : entries) {
        // The row is owned by column and holds a reference to fetcher_. The window's members are
        // destroyed before QWidget deletes the children, so a row's destructor must not use the
        // fetcher.
        auto* entryRow = new AcknowledgementRow(entry, fetcher_, openUrl, column);
        columnLayout->addWidget(entryRow);
        rows_.push_back(entryRow);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    columnLayout->addStretch(1);
    list_->setWidget(column);
    ackLayout->addWidget(list_, 1);
    return_ = new QPushButton(text("ABOUT_VIEW_RETURN_BUTTON_TITLE"), acknowledgements);
    return_->setObjectName("aboutReturn");
    ackLayout->addWidget(return_, 0, Qt::AlignLeading);
    pages_->addWidget(acknowledgements);

    connect(acknowledgementsButton_, &QPushButton::clicked, this, [this] { showAcknowledgements(true); });
    connect(return_, &QPushButton::clicked, this, [this] { showAcknowledgements(false); });
}

bool AboutWindow::showsAcknowledgements() const { return pages_->currentIndex() == 1; }

void AboutWindow::showAcknowledgements(bool shown) { pages_->setCurrentIndex(shown ? 1 : 0); }

// The success value of either opener is dropped, so a failed opening goes unreported here.
void AboutWindow::open(const QUrl& url) {
    if (services_.openUrl) {
        services_.openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

} // namespace kestrin
