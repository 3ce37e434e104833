/*
 * Keeps an in-memory log of application events and tells its listeners of changes at a limited
 * rate. An event gets its id and UTC time on the posting thread, crosses to the main thread
 * through the main queue, and goes to the front of the list there. Both posting routes, the free
 * function and the member, end in insertPostedEvent, which either announces the change or leaves
 * it to a single-shot timer. The filters only select what filteredEvents copies out; the stored
 * list stays as it is. The texts for display come from the label functions and from ICU date
 * formats cached per locale.
 */
#include "foundation/EventStore.h"

#include "foundation/MainQueue.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace kestrin {

// The bounds repeat the enumerator values 0 to 2: raw 2 gives error, 3 and -1 give none. A new
// severity needs the upper bound raised, or its raw value is refused.
std::optional<AppEventSeverity> appEventSeverityFromRaw(int raw) {
    if (raw < 0 || raw > 2) {
        return std::nullopt;
    }
    return static_cast<AppEventSeverity>(raw);
}

const std::vector<AppEventSeverity>& allAppEventSeverities() {
    static const std::vector<AppEventSeverity> all{AppEventSeverity::info, AppEventSeverity::warning,
                                                   AppEventSeverity::error};
    return all;
}

// Written out by hand, so a new category must be added here as well as to the enum and to label.
const std::vector<AppEventCategory>& allAppEventCategories() {
    static const std::vector<AppEventCategory> all{AppEventCategory::system,    AppEventCategory::connection,
                                                   AppEventCategory::composition, AppEventCategory::recording,
                                                   AppEventCategory::capture,   AppEventCategory::actions};
    return all;
}

LocalizedStringResource label(AppEventSeverity severity) {
    switch (severity) {
    case AppEventSeverity::info: return LocalizedStringResource::plain("EVENT_SEVERITY_INFO_LABEL");
    case AppEventSeverity::warning: return LocalizedStringResource::plain("EVENT_SEVERITY_WARNING_LABEL");
    case AppEventSeverity::error: return LocalizedStringResource::plain("EVENT_SEVERITY_ERROR_LABEL");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new severity has no case.
    return LocalizedStringResource::plain("EVENT_SEVERITY_INFO_LABEL");
}

LocalizedStringResource label(AppEventCategory category) {
    switch (category) {
    case AppEventCategory::system: return LocalizedStringResource::plain("EVENT_CATEGORY_SYSTEM_LABEL");
    case AppEventCategory::connection: return LocalizedStringResource::plain("EVENT_CATEGORY_CONNECTION_LABEL");
    case AppEventCategory::composition: return LocalizedStringResource::plain("EVENT_CATEGORY_COMPOSITION_LABEL");
    case AppEventCategory::recording: return LocalizedStringResource::plain("EVENT_CATEGORY_RECORDING_LABEL");
    case AppEventCategory::capture: return LocalizedStringResource::plain("EVENT_CATEGORY_CAPTURE_LABEL");
    case AppEventCategory::actions: return LocalizedStringResource::plain("EVENT_CATEGORY_ACTIONS_LABEL");
    }
    return LocalizedStringResource::plain("EVENT_CATEGORY_SYSTEM_LABEL");
}

AppEvent AppEvent::make(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message) {
    // UTC: no time-zone work on the poster's thread; shown in local time.
    return AppEvent{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), severity, category, std::move(message)};
}

namespace {

// ICU's name of the locale; Qt's C locale is ICU's POSIX locale.
icu::Locale icuLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C) return icu::Locale("en_US_POSIX");
    const std::string tag = locale.bcp47Name().toStdString();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale found = icu::Locale::forLanguageTag(tag, status);
    // When ICU refuses the language tag, the locale's underscore name, such as "de_DE", is tried
    // instead.
    return U_SUCCESS(status) ? found : icu::Locale(locale.name().toStdString().c_str());
}

// The locale's own form of month and day as numbers, the hour of its clock
// with its day-period marker, two-digit minutes and seconds: the pattern the
// locale gives for these fields, made once per locale and formatting in GMT
// (the wall-clock time is passed in).
class EventDateFormats {
public:
    // The lock spans lookup, creation and formatting, so two threads neither build the same format
    // twice nor use one at the same time. None means that ICU gave no format for this locale, and
    // the caller then writes the date itself.
    std::optional<QString> format(const QLocale& locale, double wallClockMilliseconds) {
        const std::lock_guard guard(lock_);
        // The suffix gives the C locale an entry of its own, apart from an ordinary locale with
        // the same tag, because icuLocale maps it to a different ICU locale.
        const QString name = locale.bcp47Name() + (locale.language() == QLocale::C ? QStringLiteral("/C") : QString());
        auto found = formats_.find(name);
        // A failed make is stored as null, so a locale without a format is not tried again on
        // later calls.
        if (found == formats_.end()) found = formats_.emplace(name, make(icuLocale(locale))).first;
        if (!found->second) return std::nullopt;
        icu::UnicodeString text;
        found->second->format(wallClockMilliseconds, text);
        // ICU and Qt both hold UTF-16 text, so the buffer can be read as QChar. The length is
        // passed along, and the QString takes its own copy.
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }

private:
    static std::unique_ptr<icu::SimpleDateFormat> make(const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status) || !generator) return nullptr;
        // In the skeleton, j asks for the hour in the cycle the locale prefers, 12 or 24 hours;
        // getBestPattern then settles the order and the separators.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("Mdjmmss"), status);
        if (U_FAILURE(status)) return nullptr;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) return nullptr;
        // adoptTimeZone takes ownership of the zone, so it is not deleted here. GMT adds no
        // offset, which matters because dateText has already added the local one.
        format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
        return format;
    }

    std::mutex lock_;
    std::map<QString, std::unique_ptr<icu::SimpleDateFormat>> formats_;
};

} // namespace

QString AppEvent::dateText(const QDateTime& date, const QLocale& locale) {
    static EventDateFormats formats;
    const QDateTime local = date.toLocalTime();
    // The offset is in seconds, hence the factor 1000. For 12:00 UTC at an offset of +7200 s this
    // is the instant 14:00 UTC, which the GMT format writes as 14:00, the local wall-clock time.
    const double wallClock = double(local.toMSecsSinceEpoch()) + 1000.0 * double(local.offsetFromUtc());
    if (const auto text = formats.format(locale, wallClock)) return *text;
    return QLocale::c().toString(local, QStringLiteral("MM-dd HH:mm:ss"));
}

QString AppEvent::copyText() const {
    return u'[' + label(severity).resolved() + QStringLiteral("] [") + label(category).resolved() +
           QStringLiteral("] ") + dateText(date) + QStringLiteral(" - ") + message.resolved();
}

// The timer is a child of the store and is deleted with it, so it cannot fire into a destroyed
// store.
EventStore::EventStore(QObject* parent) : QObject(parent), pendingTimer_(new QTimer(this)) {
    pendingTimer_->setSingleShot(true);
    connect(pendingTimer_, &QTimer::timeout, this, &EventStore::notify);
}

namespace {
std::atomic<EventStore*> installedStore{nullptr};
} // namespace

EventStore::~EventStore() {
    EventStore* self = this;
    // Clears the pointer only if it still names this store, so destroying an old store leaves a
    // newer installed one in place. The local variable is needed because a failed exchange
    // overwrites the expected value.
    installedStore.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// Release here pairs with acquire in installed(), so a thread that sees the pointer also sees the
// constructed store. The pointer is not owned.
void EventStore::install(EventStore* store) noexcept { installedStore.store(store, std::memory_order_release); }

EventStore* EventStore::installed() noexcept { return installedStore.load(std::memory_order_acquire); }

void postEvent(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message) {
    // Without a store, neither an event nor a queue entry is made.
    if (!EventStore::installed()) return;
    // The date is the moment of posting; the store is looked up again on the
    // main thread, so a store that goes away meanwhile is never touched here.
    postToMain([event = AppEvent::make(severity, category, std::move(message))]() mutable {
        if (auto* store = EventStore::installed()) store->insertPostedEvent(std::move(event));
    });
}

// Unlike postEvent, this ties the event to this very store, installed or not. The event's date is
// the time of the call, not of the insertion.
void EventStore::post(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message) {
    AppEvent event = AppEvent::make(severity, category, std::move(message));
    // Always queued, also on the main thread, so the caller never sees the
    // event before post returns; a store destroyed meanwhile drops it.
    postToMain(this, [this, event = std::move(event)]() mutable { insertPostedEvent(std::move(event)); });
}

// Bypasses the rate limit. Its notify also stops a running timer, since this one signal covers the
// events held back so far.
void EventStore::insertEvent(AppEvent event) {
    insert(std::move(event));
    notify();
}

// Suppose the last signal was at 0 ms. An event at 100 ms starts the timer for the remaining 150
// ms, one at 200 ms finds it running and returns, and a single signal at 250 ms covers both.
void EventStore::insertPostedEvent(AppEvent event) {
    insert(std::move(event));
    if (pendingTimer_->isActive()) return;
    // Before the first notification the clock is invalid; that counts as a full interval, so the
    // first event is announced without delay.
    const auto since = sinceNotified_.isValid() ? std::chrono::milliseconds(sinceNotified_.elapsed())
                                                : notificationInterval;
    if (since >= notificationInterval)
        notify();
    else
        pendingTimer_->start(notificationInterval - since);
}

void EventStore::insert(AppEvent event) {
    // The oldest event is at the back. Dropping it before the insertion keeps the list from ever
    // exceeding capacity.
    if (events_.size() >= capacity) events_.pop_back();
    events_.insert(events_.begin(), std::move(event));
}

void EventStore::notify() {
    // The timer is stopped and the clock restarted before the signal goes out. A slot that inserts
    // a posted event in turn then finds a fresh interval and is held back instead of signalling
    // again at once.
    pendingTimer_->stop();
    sinceNotified_.start();
    Q_EMIT eventsChanged();
}

void EventStore::clear() {
    // Clearing an empty log emits nothing and leaves the rate limit's clock alone.
    if (events_.empty()) {
        return;
    }
    events_.clear();
    notify();
}

// Returns copies in the stored order, newest first. An unset filter lets everything pass, and with
// both set an event must match both. The result is built anew on every call.
std::vector<AppEvent> EventStore::filteredEvents() const {
    std::vector<AppEvent> result;
    for (const auto& event : events_) {
        if (selectedSeverity_ && *selectedSeverity_ != event.severity) {
            continue;
        }
        if (selectedCategory_ && *selectedCategory_ != event.category) {
            continue;
        }
        result.push_back(event);
    }
    return result;
}

// Emits only on a real change, and not eventsChanged, so a view of the filtered events has to
// listen to this signal too.
void EventStore::setSelectedSeverity(std::optional<AppEventSeverity> severity) {
    if (selectedSeverity_ == severity) {
        return;
    }
    selectedSeverity_ = severity;
    Q_EMIT selectedSeverityChanged();
}

void EventStore::setSelectedCategory(std::optional<AppEventCategory> category) {
    if (selectedCategory_ == category) {
        return;
    }
    selectedCategory_ = category;
    Q_EMIT selectedCategoryChanged();
}

} // namespace kestrin
