#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrin {

// The form of the crash-feedback window: name and e-mail (both required)
// and comments, sent as feedback on the crash event of the previous run.
// Where nothing can be sent (no crash-report address is set) it says so and
// where the report is kept, and asks for nothing. Main thread.
class CrashFeedbackView : public QWidget {
    Q_OBJECT
public:
    struct Feedback {
        QString eventId;
        QString name;
        QString email;
        QString comments;
    };
    // True when the feedback went out; false when nothing could be sent.
    using Submit = std::function<bool(const Feedback&)>;

    static constexpr int width = 460;
    static constexpr int height = 520;

    CrashFeedbackView(QString eventId, Submit submit, QWidget* parent = nullptr);

    // A name of at least one character; nothing is trimmed.
    static bool isValidName(const QString& name);
    // The whole text is one address: local part, "@", domain, ".", two or
    // more letters; nothing is trimmed.
    static bool isValidEmail(const QString& email);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* emailField() const { return email_; }
    QPlainTextEdit* commentsEditor() const { return comments_; }
    QPushButton* submitButton() const { return submitButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Whether the e-mail group's required marker shows as an error.
    bool emailMarkerShowsError() const;
    // Nothing can be sent: the form says so, naming where the report is
    // kept (empty when it could not be kept), and only closes.
    void showSendingUnavailable(const QString& reportLocation);
    bool sendingUnavailable() const { return sendingUnavailable_; }
    QLabel* unavailableNotice() const { return unavailableNotice_; }

    void submit();
    void cancel();

Q_SIGNALS:
    // Submitted or cancelled: the window closes.
    void finished();
    // Submit sent nothing; the form stays open.
    void sendingFailed();

private:
    void validateName();
    void validateEmail();
    void updateSubmit();

    QString eventId_;
    Submit submit_;
    bool isNameValid_ = false;
    bool isEmailValid_ = false;
    bool sendingUnavailable_ = false;
    QLabel* unavailableNotice_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QLabel* emailMarker_ = nullptr;
    QPushButton* submitButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace kestrin
