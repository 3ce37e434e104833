/*
 * Builds the crash-feedback form and decides when it may be sent. Each edit of the name or e-mail
 * reruns its validator, which stores a flag and lets updateSubmit() set the button from both flags
 * and the sending state. submit() checks the same flags, hands the four values to the callback and
 * reports the outcome by signal: finished() closes the surrounding window, sendingFailed() keeps
 * it open. showSendingUnavailable() moves the form into a state that can only be closed, and
 * nothing in the class leads back out of it.
 */
#include "views/crash/CrashFeedbackView.h"

#include "foundation/AppShortcut.h"
#include "foundation/LocalizedStringResource.h"
#include "views/ViewsTexts.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Plain text keeps markup in a translation from being interpreted, and word wrap lets long
// translations fit the fixed width of the form.
QLabel* label(const char* key, QWidget* parent) {
    auto* text = new QLabel(localized(key), parent);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    return text;
}

// A smaller, paler label: the size is scaled from the inherited font, so 10 points become 8.5. The
// colour is picked by palette role rather than fixed, which is what validateEmail() switches to
// show an error.
QLabel* caption(const char* key, QWidget* parent) {
    auto* text = label(key, parent);
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    text->setFont(font);
    text->setForegroundRole(QPalette::PlaceholderText);
    return text;
}

} // namespace

bool CrashFeedbackView::isValidName(const QString& name) { return !name.isEmpty(); }

bool CrashFeedbackView::isValidEmail(const QString& email) {
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}")));
    // A pattern that did not compile refuses every address, so the submit button stays disabled.
    if (!address.isValid()) return false;
    return address.match(email).hasMatch();
}

CrashFeedbackView::CrashFeedbackView(QString eventId, Submit submit, QWidget* parent)
    : QWidget(parent), eventId_(std::move(eventId)), submit_(std::move(submit)) {
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    layout->addWidget(label("CRASH_FEEDBACK_INFO", this));
    unavailableNotice_ = new QLabel(this);
    unavailableNotice_->setObjectName("unavailableNotice");
    // The folder path comes from the file system.
    unavailableNotice_->setTextFormat(Qt::PlainText);
    unavailableNotice_->setWordWrap(true);
    unavailableNotice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden, and takes no room in the layout, until showSendingUnavailable() fills it.
    unavailableNotice_->hide();
    layout->addWidget(unavailableNotice_);

    auto* nameGroup = new QVBoxLayout;
    nameGroup->addWidget(label("CRASH_FEEDBACK_NAME_LABEL", this));
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(localized("CRASH_FEEDBACK_NAME_PLACEHOLDER"));
    name_->setAccessibleName(localized("CRASH_FEEDBACK_NAME_LABEL"));
    nameGroup->addWidget(name_);
    nameGroup->addWidget(caption("CRASH_FEEDBACK_REQUIRED_FIELD_MARKER", this));
    layout->addLayout(nameGroup);

    auto* emailGroup = new QVBoxLayout;
    emailGroup->addWidget(label("CRASH_FEEDBACK_EMAIL_LABEL", this));
    email_ = new QLineEdit(this);
    email_->setPlaceholderText(localized("CRASH_FEEDBACK_EMAIL_PLACEHOLDER"));
    email_->setAccessibleName(localized("CRASH_FEEDBACK_EMAIL_LABEL"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    emailGroup->addWidget(email_);
    // Kept as a member, unlike the marker under the name, because validateEmail() recolours it.
    emailMarker_ = caption("CRASH_FEEDBACK_REQUIRED_FIELD_MARKER", this);
    emailGroup->addWidget(emailMarker_);
    layout->addLayout(emailGroup);

    auto* commentsGroup = new QVBoxLayout;
    commentsGroup->addWidget(label("CRASH_FEEDBACK_COMMENTS_LABEL", this));
    comments_ = new QPlainTextEdit(this);
    comments_->setMinimumHeight(120);
    commentsGroup->addWidget(comments_);
    layout->addLayout(commentsGroup);

    layout->addWidget(caption("CRASH_FEEDBACK_SUBMIT_DISCLAIMER", this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(localized("COMMON_CANCEL_BUTTON_TITLE"), this);
    buttons->addWidget(cancelButton_);
    submitButton_ = new QPushButton(localized("CRASH_FEEDBACK_SUBMIT_BUTTON_TITLE"), this);
    submitButton_->setDefault(true);
    submitButton_->setAutoDefault(true);
    buttons->addWidget(submitButton_);
    layout->addLayout(buttons);

    auto* close = new QShortcut(AppShortcuts::keySequence(AppShortcut::close), this);
    connect(close, &QShortcut::activated, this, &CrashFeedbackView::cancel);
    // The form is a plain QWidget, and only a QDialog makes Enter press its default button, so the
    // key is bound here: Return on the main keys, Enter on the keypad. The enabled check keeps the
    // key from doing more than a click could.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] {
            if (submitButton_->isEnabled()) this->submit();
        });
    }
    connect(cancelButton_, &QPushButton::clicked, this, &CrashFeedbackView::cancel);
    connect(submitButton_, &QPushButton::clicked, this, &CrashFeedbackView::submit);
    // Connected once all widgets exist, since the validators reach for the marker and the submit
    // button. textChanged also fires for text set by code, so a prefilled form is validated as
    // well.
    connect(name_, &QLineEdit::textChanged, this, &CrashFeedbackView::validateName);
    connect(email_, &QLineEdit::textChanged, this, &CrashFeedbackView::validateEmail);
    // Both flags start false, so the form opens with the submit button disabled.
    updateSubmit();
}

// An empty address is invalid but not shown as an error, so an untouched or cleared field keeps
// the quiet marker.
bool CrashFeedbackView::emailMarkerShowsError() const { return !isEmailValid_ && !email_->text().isEmpty(); }

void CrashFeedbackView::validateName() {
    isNameValid_ = isValidName(name_->text());
    updateSubmit();
}

void CrashFeedbackView::validateEmail() {
    // The flag has to be stored before emailMarkerShowsError() is asked below, as that reads it.
    isEmailValid_ = isValidEmail(email_->text());
    QPalette palette = emailMarker_->palette();
    if (emailMarkerShowsError()) {
        // The caption normally draws with the placeholder role, so the marker moves to WindowText
        // and only that colour turns red.
        emailMarker_->setForegroundRole(QPalette::WindowText);
        palette.setColor(QPalette::WindowText, Qt::red);
    } else {
        // A default palette drops the red and lets the label inherit its colours again.
        palette = QPalette();
        emailMarker_->setForegroundRole(QPalette::PlaceholderText);
    }
    emailMarker_->setPalette(palette);
    updateSubmit();
}

void CrashFeedbackView::updateSubmit() {
    submitButton_->setEnabled(!sendingUnavailable_ && isNameValid_ && isEmailValid_);
}

// Runs either before anything is typed or after a failed send; in the second case the typed text
// stays visible in the disabled fields. Calling it again only sets the same state.
void CrashFeedbackView::showSendingUnavailable(const QString& reportLocation) {
    sendingUnavailable_ = true;
    unavailableNotice_->setText(reportLocation.isEmpty() ? localized("CRASH_FEEDBACK_NO_ENDPOINT_INFO")
                                                         : Texts::crashFeedbackNoEndpointReportKept(reportLocation).resolved());
    unavailableNotice_->show();
    // Nothing typed here would go anywhere.
    for (QWidget* field : {static_cast<QWidget*>(name_), static_cast<QWidget*>(email_), static_cast<QWidget*>(comments_)})
        field->setEnabled(false);
    submitButton_->hide();
    cancelButton_->setText(localized("CRASH_FEEDBACK_CLOSE_BUTTON_TITLE"));
    cancelButton_->setDefault(true);
    // Hiding the button does not disable it, and the Enter shortcuts look at its enabled state, so
    // it has to be recalculated with the new flag.
    updateSubmit();
}

void CrashFeedbackView::submit() {
    // Repeats the button's condition because submit() is public and can be called without a click.
    if (sendingUnavailable_ || !(isNameValid_ && isEmailValid_)) return;
    // An empty callback counts as not sent, the same as one that returns false.
    const bool sent = submit_ && submit_({eventId_, name_->text(), email_->text(), comments_->toPlainText()});
    // The operator learns that it did not go, instead of a window that
    // closes as if it had.
    if (!sent) {
        Q_EMIT sendingFailed();
        return;
    }
    Q_EMIT finished();
}

// Emits the same signal as a successful submit, so a listener cannot tell the two apart.
void CrashFeedbackView::cancel() { Q_EMIT finished(); }

} // namespace kestrin
