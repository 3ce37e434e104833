#include "views/onboarding/OnboardingItems.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/EmailAddress.h"
#include "foundation/Log.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "views/main/ResolutionContainer.h"
#include "views/onboarding/OnboardingButton.h"
#include "views/onboarding/OnboardingStyles.h"
#include "views/common/StyleMetrics.h"
#include "views/common/TextStyle.h"
#include "views/common/WindowPlacement.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QStringDecoder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// Symbol, texts taking the remaining width, and the box on the right.
QVBoxLayout* row(QWidget& item, OnboardingIcon* icon, QWidget* trailing) {
    auto* layout = new QHBoxLayout(&item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    // The title over its explanation at the default spacing.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(StyleMetrics::spacing(item, Qt::Vertical));
    layout->addLayout(texts, 1);
    if (trailing) layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return texts;
}

QLabel* titleLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(text(key), parent);
    OnboardingStyle::applyTitle(*label);
    return label;
}

} // namespace

// ---- Camera and microphone ----

OnboardingCaptureItem::OnboardingCaptureItem(MediaAccess::Media media, PermissionsModel& permissions, QWidget* parent)
    : QWidget(parent), media_(media), permissions_(&permissions) {
    const bool video = media == MediaAccess::Media::video;
    setObjectName(video ? "onboardingVideo" : "onboardingAudio");
    icon_ = new OnboardingIcon(video ? QStringLiteral("camera") : QStringLiteral("mic"), false, this);
    button_ = new OnboardingButton(this);
    button_->setObjectName("onboardingButton");
    auto* texts = row(*this, icon_, button_);
    texts->addWidget(titleLabel(video ? "ONBOARDING_VIDEO_TITLE" : "ONBOARDING_AUDIO_TITLE", this));
    explanation_ = new QLabel(
        text(video ? "ONBOARDING_PERMISSIONS_VIDEO_REQUEST" : "ONBOARDING_PERMISSIONS_AUDIO_REQUEST"), this);
    texts->addWidget(explanation_);
    device_ = new QLabel(this);
    device_->setObjectName("onboardingDevice");
    texts->addWidget(device_);

    connect(button_, &QAbstractButton::clicked, this, &OnboardingCaptureItem::request);
    connect(&permissions, video ? &PermissionsModel::videoPermissionResultChanged
                                : &PermissionsModel::audioPermissionResultChanged,
            this, &OnboardingCaptureItem::followResult);
    // A look at the device that changes nothing still ends the request.
    connect(&permissions, &PermissionsModel::requestAnswered, this, [this](MediaAccess::Media answered) {
        if (answered == media_) followResult();
    });
    connect(&permissions, &PermissionsModel::deviceDescriptionsChanged, this, &OnboardingCaptureItem::refresh);
    const auto opened = media_ == MediaAccess::Media::video ? permissions.videoPermissionResult()
                                                             : permissions.audioPermissionResult();
    icon_->setValue(opened.hasPermission, false);
    followResult();
}

void OnboardingCaptureItem::followResult() {
    if (!permissions_) return;
    const auto result = media_ == MediaAccess::Media::video ? permissions_->videoPermissionResult()
                                                             : permissions_->audioPermissionResult();
    hasPermission_ = result.hasPermission;
    requestInProgress_ = false;
    refresh();
}

void OnboardingCaptureItem::refresh() {
    if (!permissions_) return;
    const bool video = media_ == MediaAccess::Media::video;
    const auto result = video ? permissions_->videoPermissionResult() : permissions_->audioPermissionResult();
    const bool error = result.error.has_value();
    button_->setState(hasPermission_, !requestInProgress_ && !result.hasPermission && !error, requestInProgress_);
    icon_->setValue(hasPermission_);
    OnboardingStyle::applySubtitle(*explanation_, error);
    const QString device = video ? permissions_->videoDeviceDescription() : permissions_->audioDeviceDescription();
    device_->setText(device);
    OnboardingStyle::applySubtitle(*device_, error);
    device_->setVisible(!device.isEmpty());
}

void OnboardingCaptureItem::request() {
    requestInProgress_ = true;
    refresh();
    // Asked apart from the click; the answer comes back through the model.
    QTimer::singleShot(0, this, [this] {
        if (!permissions_) return;
        if (media_ == MediaAccess::Media::video) {
            permissions_->requestVideoPermission();
        } else {
            permissions_->requestAudioPermission();
        }
    });
}

// ---- Local network ----

OnboardingNetworkView::OnboardingNetworkView(QWidget* parent) : QWidget(parent) {
    setObjectName("onboardingNetwork");
    icon_ = new OnboardingIcon(QStringLiteral("network"), true, this);
    auto* texts = row(*this, icon_, nullptr);
    texts->addWidget(titleLabel("ONBOARDING_NETWORK_TITLE", this));
    auto* info = new QLabel(text("ONBOARDING_LOCAL_NETWORK_ACCESS_INFO"), this);
    OnboardingStyle::applySubtitle(*info, false);
    texts->addWidget(info);
}

// ---- Licence agreement ----

OnboardingEulaView::OnboardingEulaView(SceneViewModel& scene, DeviceSettings& settings, QWidget* parent)
    : QWidget(parent), scene_(scene), settings_(&settings) {
    setObjectName("onboardingEula");
    icon_ = new OnboardingIcon(QStringLiteral("note.text"), false, this);
    button_ = new OnboardingButton(this);
    button_->setObjectName("onboardingButton");
    auto* texts = row(*this, icon_, button_);
    texts->addWidget(titleLabel("ONBOARDING_EULA_TITLE", this));
    link_ = new QLabel(this);
    link_->setObjectName("onboardingEulaLink");
    OnboardingStyle::applySubtitle(*link_, false);
    // Our own texts, escaped; the link is the only markup.
    link_->setTextFormat(Qt::RichText);
    link_->setText(QStringLiteral("<span style=\"color:%1\">%2</span> <a href=\"eula\" style=\"color:%3; "
                                  "text-decoration: underline\">%4</a>")
                       .arg(OnboardingStyle::secondaryColor(*this).name(QColor::HexArgb),
                            text("ONBOARDING_EULA_INFO").toHtmlEscaped(), ResolutionContainer::accentColor().name(),
                            text("ONBOARDING_EULA_DETAIL_LINK").toHtmlEscaped()));
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setOpenExternalLinks(false);
    texts->addWidget(link_);
    connect(link_, &QLabel::linkActivated, this, [this] {
        if (scene_.mainViewSheet() != MainViewSheet::eula) scene_.setMainViewSheet(MainViewSheet::eula);
    });
    connect(button_, &QAbstractButton::clicked, this, &OnboardingEulaView::accept);
    connect(&settings, &DeviceSettings::onboardingChanged, this, &OnboardingEulaView::refresh);
    icon_->setValue(accepted(settings), false);
    refresh();
}

bool OnboardingEulaView::accepted(const DeviceSettings& settings) {
    const auto onboarding = settings.onboarding();
    return !onboarding.contains(DeviceSettings::Onboarding::firstLaunch) &&
           !onboarding.contains(DeviceSettings::Onboarding::newVersion);
}

void OnboardingEulaView::refresh() {
    if (!settings_) return;
    hasPermission_ = accepted(*settings_);
    requestInProgress_ = false;
    button_->setState(hasPermission_, !hasPermission_, requestInProgress_);
    icon_->setValue(hasPermission_);
}

void OnboardingEulaView::accept() {
    if (!settings_) return;
    Log::systemInfo("[EULA] The user accepted the end user license agreement");
    // One step at a time, so each removal is heard on its own.
    for (const int option : {DeviceSettings::Onboarding::firstLaunch, DeviceSettings::Onboarding::newVersion}) {
        auto onboarding = settings_->onboarding();
        onboarding.remove(option);
        settings_->setOnboarding(onboarding);
    }
}

// ---- Mailing list ----

OnboardingMailingListView::OnboardingMailingListView(QWidget* parent) : QWidget(parent) {
    setObjectName("onboardingMailingList");
    icon_ = new OnboardingIcon(QStringLiteral("envelope"), false, this);
    indicator_ = new OnboardingButton(this);
    indicator_->setObjectName("onboardingButton");
    auto* texts = row(*this, icon_, indicator_);
    texts->addWidget(titleLabel("ONBOARDING_MAILING_LIST_TITLE", this));
    auto* info = new QLabel(text("ONBOARDING_MAILING_LIST_INFO"), this);
    OnboardingStyle::applySubtitle(*info, false);
    texts->addWidget(info);
    field_ = new QLineEdit(this);
    field_->setObjectName("onboardingEmail");
    field_->setPlaceholderText(text("ONBOARDING_MAILING_LIST_EMAIL_PLACEHOLDER"));
    field_->setAccessibleName(text("ONBOARDING_MAILING_LIST_EMAIL_PLACEHOLDER"));
    // Nothing takes the focus for the operator; a click does.
    field_->setFocusPolicy(Qt::ClickFocus);
    texts->addWidget(field_);
    connect(field_, &QLineEdit::textChanged, this, &OnboardingMailingListView::refresh);
    refresh();
}

QString OnboardingMailingListView::email() const { return field_->text(); }

bool OnboardingMailingListView::valid() const { return isValidEmailAddress(field_->text()); }

void OnboardingMailingListView::refresh() {
    const bool accepted = valid();
    icon_->setValue(accepted);
    // Only a status: never clickable.
    indicator_->setState(accepted, false, false);
}

// ---- The agreement's text ----

QString& OnboardingEulaSheet::agreementPath() {
    static QString path = QStringLiteral(":/onboarding/eula.md");
    return path;
}

OnboardingEulaSheet::OnboardingEulaSheet(QWidget* parent) : QDialog(parent) {
    setObjectName("onboardingEulaSheet");
    setWindowTitle(text("ONBOARDING_EULA_HEADING"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(text("ONBOARDING_EULA_HEADING"), this);
    TextStyle::apply(*heading, TextStyle::Style::title3);
    heading->setTextFormat(Qt::PlainText);
    header->addWidget(heading);
    header->addStretch(1);
    auto* close = new QToolButton(this);
    close->setObjectName("onboardingEulaClose");
    close->setAutoRaise(true);
    close->setIcon(QIcon(OnboardingStyle::symbol(QStringLiteral("xmark.circle.fill"),
                                                 palette().color(QPalette::WindowText), QSize(24, 24))));
    close->setIconSize(QSize(24, 24));
    close->setToolTip(text("ONBOARDING_EULA_CLOSE_BUTTON_TITLE"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    close_ = close;
    header->addWidget(close);
    layout->addLayout(header);

    QFile file(agreementPath());
    bool read = false;
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder decode(QStringDecoder::Utf8);
        const QByteArray bytes = file.readAll();
        shownText_ = decode(bytes);
        read = !decode.hasError();
    }
    if (!read) shownText_ = text("ONBOARDING_EULA_NOT_FOUND_WARNING");
    auto* body = new QTextEdit(this);
    body->setObjectName("onboardingEulaText");
    body->setReadOnly(true);
    // The agreement exactly as written: its marks are text, never markup.
    body->setPlainText(shownText_);
    TextStyle::apply(*body, TextStyle::Style::callout);
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(body, 1);
    WindowPlacement::place(*this, {560, 480});
}

} // namespace kestrin
