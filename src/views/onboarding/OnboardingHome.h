#pragma once

#include "models/device/PermissionsModel.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrin {

// A window's vertical size class; an absent one counts as not compact.
enum class VerticalSizeClass {
    compact,
    regular,
};

class DeviceSettings;
class OnboardingCaptureItem;
class OnboardingEulaView;
class OnboardingMailingListView;
class OnboardingNetworkView;
class SceneViewModel;
struct OnboardingFeature;

// The wide accent-coloured button at the foot of every onboarding page.
class OnboardingContinueButton : public QPushButton {
    Q_OBJECT
public:
    explicit OnboardingContinueButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One feature of a welcome page: its symbol, title and detail, as written.
class OnboardingFeatureItem : public QWidget {
    Q_OBJECT
public:
    OnboardingFeatureItem(const OnboardingFeature& feature, QWidget* parent = nullptr);
};

// The welcome of a first launch or of a new version: the features of the
// release and a button on to the permissions page.
class OnboardingWelcomePage : public QWidget {
    Q_OBJECT
public:
    OnboardingWelcomePage(const std::vector<OnboardingFeature>& features, PermissionsModel& permissions,
                          QWidget* parent = nullptr);
    OnboardingContinueButton* continueButton() const { return continue_; }
    int featureCount() const { return featureCount_; }
    // The feature column sits in a scroll view for a compact vertical size
    // class only; otherwise it is laid out directly.
    void setVerticalSizeClass(std::optional<VerticalSizeClass> sizeClass);
    QWidget* featureColumn() const { return column_; }
    // The scroll view the column sits in; none while it is laid out directly.
    QScrollArea* featureScroll() const;

Q_SIGNALS:
    void continued();

private:
    void refreshTitle();

    QPointer<PermissionsModel> permissions_;
    OnboardingContinueButton* continue_ = nullptr;
    int featureCount_ = 0;
    QVBoxLayout* layout_ = nullptr;
    QWidget* column_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// What the application needs: camera, microphone, the local network and the
// licence agreement. Continue opens once the agreement is accepted and no
// camera or microphone check is running; a missing device does not hold the
// operator here, as the models run without it and the main window says what
// is missing.
class OnboardingPermissionsPage : public QWidget {
    Q_OBJECT
public:
    // The optional mailing-list sign-up, given the address as typed; it is
    // started and not waited for.
    using MailingListSignUp = std::function<void(const QString& email)>;

    OnboardingPermissionsPage(PermissionsModel& permissions, DeviceSettings& settings, SceneViewModel& scene,
                              QWidget* parent = nullptr);
    void setMailingListSignUp(MailingListSignUp signUp) { signUp_ = std::move(signUp); }
    OnboardingContinueButton* continueButton() const { return continue_; }
    OnboardingCaptureItem* videoItem() const { return video_; }
    OnboardingCaptureItem* audioItem() const { return audio_; }
    OnboardingNetworkView* networkItem() const { return network_; }
    OnboardingEulaView* eulaItem() const { return eula_; }
    OnboardingMailingListView* mailingList() const { return mailingList_; }

    bool canContinue() const;

Q_SIGNALS:
    void continued();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshContinue();

    QPointer<PermissionsModel> permissions_;
    QPointer<DeviceSettings> settings_;
    // The items' column: 24 apart where the page has the room.
    QVBoxLayout* items_ = nullptr;
    OnboardingCaptureItem* video_ = nullptr;
    OnboardingCaptureItem* audio_ = nullptr;
    OnboardingNetworkView* network_ = nullptr;
    OnboardingEulaView* eula_ = nullptr;
    OnboardingMailingListView* mailingList_ = nullptr;
    OnboardingContinueButton* continue_ = nullptr;
    MailingListSignUp signUp_;
};

// The onboarding pages under one switch, by the progress: the first-launch or
// new-version welcome, then the permissions page; finishing sets the progress
// back to none. Holds no model data. Main thread.
class OnboardingHomeView : public QWidget {
    Q_OBJECT
public:
    using OnboardingProgress = OnboardingHome::OnboardingProgress;

    OnboardingHomeView(PermissionsModel& permissions, DeviceSettings& settings, SceneViewModel& scene,
                   QWidget* parent = nullptr);
    // Handed to every permissions page the home makes.
    void setMailingListSignUp(OnboardingPermissionsPage::MailingListSignUp signUp);
    // The window's vertical size class, handed to the welcome pages.
    void setVerticalSizeClass(std::optional<VerticalSizeClass> sizeClass);

    OnboardingProgress progress() const { return progress_; }
    void setProgress(OnboardingProgress progress);
    // The first page by the pending steps; nothing once a page is chosen.
    void chooseFirstPage();
    static OnboardingProgress firstPage(OnboardingProgress progress, int onboarding);

    // The page shown; none for the progress none.
    QWidget* currentPage() const { return page_; }
    OnboardingWelcomePage* welcomePage() const;
    OnboardingPermissionsPage* permissionsPage() const;

Q_SIGNALS:
    void progressChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void finish();

    QPointer<PermissionsModel> permissions_;
    QPointer<DeviceSettings> settings_;
    SceneViewModel& scene_;
    OnboardingProgress progress_ = OnboardingProgress::none;
    OnboardingPermissionsPage::MailingListSignUp signUp_;
    std::optional<VerticalSizeClass> verticalSizeClass_;
    QStackedLayout* stack_ = nullptr;
    QWidget* page_ = nullptr;
};

} // namespace kestrin
