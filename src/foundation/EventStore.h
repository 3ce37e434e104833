#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QElapsedTimer>
#include <QUuid>

#include <chrono>
#include <optional>
#include <vector>

namespace kestrin {

enum class AppEventSeverity { info = 0, warning = 1, error = 2 };
enum class AppEventCategory { system, connection, composition, recording, capture, actions };

std::optional<AppEventSeverity> appEventSeverityFromRaw(int raw);
const std::vector<AppEventSeverity>& allAppEventSeverities();
const std::vector<AppEventCategory>& allAppEventCategories();
LocalizedStringResource label(AppEventSeverity severity);
LocalizedStringResource label(AppEventCategory category);

struct AppEvent {
    // A new event with a fresh id and the current time.
    static AppEvent make(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message);

    QUuid id;
    QDateTime date;
    AppEventSeverity severity = AppEventSeverity::info;
    AppEventCategory category = AppEventCategory::system;
    LocalizedStringResource message;

    // One line: "[severity] [category] date - message".
    QString copyText() const;
    // The date as shown in the event list and the copy text: month, day and
    // time with seconds in the current locale's order, without year or zone.
    static QString dateText(const QDateTime& date, const QLocale& locale = QLocale());
    friend bool operator==(const AppEvent&, const AppEvent&) = default;
};

// The operator-visible event log: newest first, at most 500 entries, not saved.
// Read and changed on the main thread; post() may be called from any thread.
//
// Posted events are in the list at once, but told of at most once per
// notificationInterval, so that a burst of events costs the event list a few
// rebuilds a second, not one per event.
class EventStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t capacity = 500;
    static constexpr std::chrono::milliseconds notificationInterval{250};

    explicit EventStore(QObject* parent = nullptr);
    ~EventStore() override;

    // The application's event log, which postEvent() reaches; none until one
    // is installed. The installed store uninstalls itself when destroyed.
    static void install(EventStore* store) noexcept;
    static EventStore* installed() noexcept;

    // Returns at once; the event is inserted later on the main thread.
    void post(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message);
    // Inserted and told of at once.
    void insertEvent(AppEvent event);
    // The main-thread end of post(): inserted at once, and told of at once
    // when the last eventsChanged is older than notificationInterval, else
    // together with the others when the interval is over.
    void insertPostedEvent(AppEvent event);
    void clear();

    const std::vector<AppEvent>& events() const { return events_; }
    std::vector<AppEvent> filteredEvents() const;

    std::optional<AppEventSeverity> selectedSeverity() const { return selectedSeverity_; }
    void setSelectedSeverity(std::optional<AppEventSeverity> severity);
    std::optional<AppEventCategory> selectedCategory() const { return selectedCategory_; }
    void setSelectedCategory(std::optional<AppEventCategory> category);

Q_SIGNALS:
    void eventsChanged();
    void selectedSeverityChanged();
    void selectedCategoryChanged();

private:
    void insert(AppEvent event);
    void notify();

    std::vector<AppEvent> events_;
    QTimer* pendingTimer_; // runs while a notification is held back
    QElapsedTimer sinceNotified_;
    std::optional<AppEventSeverity> selectedSeverity_;
    std::optional<AppEventCategory> selectedCategory_;
};

// Posts an event to the installed event log from any thread; does nothing
// when none is installed.
void postEvent(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message);

} // namespace kestrin
