#include "views/onboarding/OnboardingHome.h"

#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"
#include "views/common/StyleMetrics.h"
#include "views/common/TextStyle.h"
#include "views/main/ResolutionContainer.h"
#include "views/onboarding/OnboardingButton.h"
#include "views/onboarding/OnboardingItems.h"
#include "views/onboarding/OnboardingStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QLabel* pageTitle(const char* key, QWidget* parent) {
    auto* title = new QLabel(text(key), parent);
    title->setObjectName("onboardingTitle");
    QFont font = TextStyle::font(TextStyle::Style::largeTitle, title->font());
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
    title->setContentsMargins(48, 0, 48, 10);
    return title;
}

// Inset on every side by the style's default margin.
QVBoxLayout* pageLayout(QWidget* page) { return new QVBoxLayout(page); }

void addContinue(QVBoxLayout* layout, QPushButton* button) {
    layout->addStretch(1);
    layout->addWidget(button, 0, Qt::AlignHCenter);
}

} // namespace

// ---- Continue button ----

OnboardingContinueButton::OnboardingContinueButton(QWidget* parent) : QPushButton(parent) {
    setObjectName("onboardingContinue");
    setFixedSize(300, 40);
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
}

void OnboardingContinueButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 15, 15);
    QColor fill = ResolutionContainer::accentColor();
    if (!isEnabled()) fill.setAlphaF(0.4);
    else if (isDown()) fill = fill.darker(115);
    painter.fillPath(path, fill);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

// ---- Features ----

OnboardingFeatureItem::OnboardingFeatureItem(const OnboardingFeature& feature, QWidget* parent) : QWidget(parent) {
    setObjectName("onboardingFeature");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(new OnboardingIcon(feature.image, false, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(feature.title, this);
    OnboardingStyle::applyTitle(*title);
    auto* detail = new QLabel(feature.detail, this);
    OnboardingStyle::applySubtitle(*detail, false);
    texts->addWidget(title);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
}

// ---- Welcome pages ----

OnboardingWelcomePage::OnboardingWelcomePage(const std::vector<OnboardingFeature>& features,
                                             PermissionsModel& permissions, QWidget* parent)
    : QWidget(parent), permissions_(&permissions) {
    setObjectName("onboardingWelcome");
    auto* layout = pageLayout(this);
    layout->addWidget(pageTitle("ONBOARDING_WELCOME_TITLE", this));
    layout_ = layout;
    column_ = new QWidget(this);
    column_->setObjectName("onboardingFeatures");
    auto* columnLayout = new QVBoxLayout(column_);
    // Inset on its leading side by the default margin.
    columnLayout->setContentsMargins(StyleMetrics::margins(*column_).left(), 0, 0, 0);
    columnLayout->setSpacing(24);
    for (const auto& feature : features) {
        columnLayout->addWidget(new OnboardingFeatureItem(feature, column_));
        ++featureCount_;
    }
    layout->addWidget(column_);
    continue_ = new OnboardingContinueButton(this);
    addContinue(layout, continue_);
    connect(continue_, &QPushButton::clicked, this, &OnboardingWelcomePage::continued);
    connect(&permissions, &PermissionsModel::videoPermissionChanged, this, &OnboardingWelcomePage::refreshTitle);
    connect(&permissions, &PermissionsModel::audioPermissionChanged, this, &OnboardingWelcomePage::refreshTitle);
    refreshTitle();
}

void OnboardingWelcomePage::setVerticalSizeClass(std::optional<VerticalSizeClass> sizeClass) {
    const bool compact = sizeClass == VerticalSizeClass::compact;
    if (compact == (scroll_ != nullptr)) return;
    // The column's place: right under the title.
    constexpr int columnIndex = 1;
    if (compact) {
        layout_->removeWidget(column_);
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName("onboardingFeatureScroll");
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll_->setWidget(column_);
        // The scroll view takes the free height in place of the space under it.
        layout_->insertWidget(columnIndex, scroll_, 1);
        layout_->setStretch(columnIndex + 1, 0);
    } else {
        layout_->removeWidget(scroll_);
        column_ = scroll_->takeWidget();
        column_->setParent(this);
        delete scroll_;
        scroll_ = nullptr;
        layout_->insertWidget(columnIndex, column_);
        layout_->setStretch(columnIndex + 1, 1);
        column_->show();
    }
}

QScrollArea* OnboardingWelcomePage::featureScroll() const { return scroll_; }

void OnboardingWelcomePage::refreshTitle() {
    const bool ready = permissions_ && permissions_->videoPermission() == MediaAccess::authorized &&
                       permissions_->audioPermission() == MediaAccess::authorized;
    continue_->setText(text(ready ? "ONBOARDING_GET_STARTED_BUTTON_TITLE" : "ONBOARDING_CONTINUE_BUTTON_TITLE"));
}

// ---- Permissions page ----

OnboardingPermissionsPage::OnboardingPermissionsPage(PermissionsModel& permissions, DeviceSettings& settings,
                                                     SceneViewModel& scene, QWidget* parent)
    : QWidget(parent), permissions_(&permissions), settings_(&settings) {
    setObjectName("onboardingPermissions");
    auto* layout = pageLayout(this);
    layout->addWidget(pageTitle("ONBOARDING_PERMISSIONS_TITLE", this));
    auto* items = new QVBoxLayout;
    items->setSpacing(24);
    items_ = items;

    // The header's own default spacing, not the items' 24.
    auto* header = new QHBoxLayout;
    header->setSpacing(StyleMetrics::spacing(*this, Qt::Horizontal));
    header->addWidget(new OnboardingIcon(QStringLiteral("hand.raised"), false, this,
                                         palette().color(QPalette::WindowText)));
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(StyleMetrics::spacing(*this, Qt::Vertical));
    auto* subtitle = new QLabel(text("ONBOARDING_PERMISSIONS_SUBTITLE"), this);
    OnboardingStyle::applyTitle(*subtitle);
    auto* detail = new QLabel(text("ONBOARDING_PERMISSIONS_SUBTITLE_DETAIL"), this);
    OnboardingStyle::applySubtitle(*detail, false);
    headerTexts->addWidget(subtitle);
    headerTexts->addWidget(detail);
    headerTexts->addStretch(1);
    header->addLayout(headerTexts, 1);
    items->addLayout(header);

    video_ = new OnboardingCaptureItem(MediaAccess::Media::video, permissions, this);
    audio_ = new OnboardingCaptureItem(MediaAccess::Media::audio, permissions, this);
    network_ = new OnboardingNetworkView(this);
    eula_ = new OnboardingEulaView(scene, settings, this);
    mailingList_ = new OnboardingMailingListView(this);
    for (QWidget* item : std::initializer_list<QWidget*>{video_, audio_, network_, eula_, mailingList_}) {
        items->addWidget(item);
    }
    layout->addLayout(items);

    continue_ = new OnboardingContinueButton(this);
    continue_->setText(text("COMMON_CONTINUE_BUTTON_TITLE"));
    addContinue(layout, continue_);
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (!canContinue()) return;
        // The sign-up is optional: only an address is sent, exactly as
        // typed, and the flow never waits for it.
        if (signUp_ && mailingList_->valid()) signUp_(mailingList_->email());
        Q_EMIT continued();
    });
    connect(&settings, &DeviceSettings::onboardingChanged, this, &OnboardingPermissionsPage::refreshContinue);
    // The items see a click or an answer first (they connected first).
    connect(&permissions, &PermissionsModel::videoPermissionChanged, this, &OnboardingPermissionsPage::refreshContinue);
    connect(&permissions, &PermissionsModel::audioPermissionChanged, this, &OnboardingPermissionsPage::refreshContinue);
    refreshContinue();
}

void OnboardingPermissionsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The items stand 24 apart; where explanations run long and the page
    // is short, the gaps give way before a row is squeezed.
    QLayout* page = layout();
    const int gaps = items_->count() - 1;
    if (!page || gaps <= 0) return;
    const int current = items_->spacing();
    const int needed = page->hasHeightForWidth() ? page->totalHeightForWidth(width()) : page->totalSizeHint().height();
    const int spacing = std::clamp((height() - (needed - gaps * current)) / gaps, 6, 24);
    if (spacing != current) items_->setSpacing(spacing);
}

bool OnboardingPermissionsPage::canContinue() const {
    if (!settings_ || !permissions_ || !OnboardingEulaView::accepted(*settings_)) return false;
    return permissions_->videoPermission() == MediaAccess::authorized &&
           permissions_->audioPermission() == MediaAccess::authorized;
}

void OnboardingPermissionsPage::refreshContinue() { continue_->setEnabled(canContinue()); }

// ---- Home ----

OnboardingHomeView::OnboardingHomeView(PermissionsModel& permissions, DeviceSettings& settings, SceneViewModel& scene,
                                       QWidget* parent)
    : QWidget(parent), permissions_(&permissions), settings_(&settings), scene_(scene) {
    setObjectName("onboardingHome");
    stack_ = new QStackedLayout(this);
    rebuild();
}

OnboardingHome::OnboardingProgress OnboardingHomeView::firstPage(OnboardingProgress progress, int onboarding) {
    if (progress != OnboardingProgress::none) return progress;
    if (onboarding & DeviceSettings::Onboarding::firstLaunch) return OnboardingProgress::firstLaunch;
    if (onboarding & DeviceSettings::Onboarding::newVersion) return OnboardingProgress::newVersion;
    return OnboardingProgress::permissions;
}

void OnboardingHomeView::chooseFirstPage() {
    if (!settings_) return;
    setProgress(firstPage(progress_, settings_->onboarding().rawValue));
}

void OnboardingHomeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    chooseFirstPage();
}

void OnboardingHomeView::setProgress(OnboardingProgress progress) {
    if (progress == progress_) return;
    progress_ = progress;
    rebuild();
    Q_EMIT progressChanged();
}

void OnboardingHomeView::setMailingListSignUp(OnboardingPermissionsPage::MailingListSignUp signUp) {
    signUp_ = std::move(signUp);
    if (auto* page = permissionsPage()) page->setMailingListSignUp(signUp_);
}

OnboardingWelcomePage* OnboardingHomeView::welcomePage() const { return qobject_cast<OnboardingWelcomePage*>(page_); }

OnboardingPermissionsPage* OnboardingHomeView::permissionsPage() const {
    return qobject_cast<OnboardingPermissionsPage*>(page_);
}

void OnboardingHomeView::setVerticalSizeClass(std::optional<VerticalSizeClass> sizeClass) {
    verticalSizeClass_ = sizeClass;
    if (auto* page = welcomePage()) page->setVerticalSizeClass(sizeClass);
}

void OnboardingHomeView::rebuild() {
    // Each page starts afresh: the permissions page's typed texts go with it.
    if (page_) {
        stack_->removeWidget(page_);
        page_->deleteLater();
        page_ = nullptr;
    }
    if (!permissions_ || !settings_) return;
    switch (progress_) {
    case OnboardingProgress::none:
        return;
    case OnboardingProgress::firstLaunch:
    case OnboardingProgress::newVersion: {
        const auto& model = settings_->onboardingModel();
        auto* page = new OnboardingWelcomePage(
            progress_ == OnboardingProgress::firstLaunch ? model.firstLaunch : model.newVersion, *permissions_, this);
        page->setVerticalSizeClass(verticalSizeClass_);
        connect(page, &OnboardingWelcomePage::continued, this,
                [this] { setProgress(OnboardingProgress::permissions); });
        page_ = page;
        break;
    }
    case OnboardingProgress::permissions: {
        auto* page = new OnboardingPermissionsPage(*permissions_, *settings_, scene_, this);
        page->setMailingListSignUp(signUp_);
        connect(page, &OnboardingPermissionsPage::continued, this, &OnboardingHomeView::finish);
        page_ = page;
        break;
    }
    }
    stack_->addWidget(page_);
    stack_->setCurrentWidget(page_);
}

void OnboardingHomeView::finish() {
    if (!permissions_) return;
    OnboardingProgress progress = progress_;
    // Closes the onboarding only when both accesses are granted.
    permissions_->completeOnboardingStep(progress);
    setProgress(progress);
}

} // namespace kestrin
