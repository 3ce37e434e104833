#include "foundation/EventStore.h"

#include "foundation/MainQueue.h"

#include <array>
#include <atomic>

namespace kestrin {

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

struct FormatPiece {
    QString text;
    bool field = false; // a run of one pattern letter, else literal text
};

// Splits a QLocale date/time pattern into fields and literals ('quoted' text
// and separators).
std::vector<FormatPiece> splitPattern(const QString& pattern) {
    std::vector<FormatPiece> pieces;
    auto appendLiteral = [&](QChar c) {
        if (pieces.empty() || pieces.back().field) {
            pieces.push_back({QString(), false});
        }
        pieces.back().text.append(c);
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Keep the quotes: the piece is put back into a pattern.
            qsizetype end = i + 1;
            while (end < pattern.size() && pattern.at(end) != u'\'') {
                ++end;
            }
            for (qsizetype k = i; k <= std::min(end, pattern.size() - 1); ++k) {
                appendLiteral(pattern.at(k));
            }
            i = end + 1;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < pattern.size() && pattern.at(end) == c) {
                ++end;
            }
            pieces.push_back({pattern.mid(i, end - i), true});
            i = end;
        } else {
            appendLiteral(c);
            ++i;
        }
    }
    return pieces;
}

QString joinPattern(const std::vector<FormatPiece>& pieces) {
    QString out;
    for (const auto& piece : pieces) {
        out += piece.text;
    }
    return out.trimmed();
}

// Removes every field of the letter together with one neighbouring literal
// (the separator it leaves behind).
void removeField(std::vector<FormatPiece>& pieces, QChar letter) {
    for (std::size_t i = 0; i < pieces.size();) {
        if (!pieces[i].field || pieces[i].text.at(0) != letter) {
            ++i;
            continue;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < pieces.size() && !pieces[i].field && i > 0) {
            // Between two fields: drop the separator after it.
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i == 0 && !pieces.empty() && !pieces[0].field) {
            pieces.erase(pieces.begin()); // leading field
        } else if (i > 0 && i == pieces.size() && !pieces[i - 1].field) {
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i - 1)); // trailing field
            --i;
        }
    }
}

QString monthDayPattern(const QLocale& locale) {
    auto pieces = splitPattern(locale.dateFormat(QLocale::ShortFormat));
    removeField(pieces, u'y');
    // Month and day as numbers: a month name becomes its number (the C
    // locale's short form spells it), a weekday name goes.
    for (auto& piece : pieces) {
        if (piece.field && piece.text.at(0) == u'M' && piece.text.size() > 2) piece.text = QStringLiteral("M");
        if (piece.field && piece.text.at(0) == u'd' && piece.text.size() > 2) piece.text = QStringLiteral("E");
    }
    removeField(pieces, u'E');
    return joinPattern(pieces);
}

QString timeWithSecondsPattern(const QLocale& locale) {
    // The short time form is numeric in every locale but has no seconds (the
    // long one names the zone and, in some locales, spells out units): add
    // two-digit seconds after the minutes, with the hour-minute separator.
    auto pieces = splitPattern(locale.timeFormat(QLocale::ShortFormat));
    removeField(pieces, u't');
    bool hasSeconds = false;
    for (auto& piece : pieces) {
        if (piece.field && (piece.text.at(0) == u'm' || piece.text.at(0) == u's')) {
            hasSeconds = hasSeconds || piece.text.at(0) == u's';
            piece.text = QString(2, piece.text.at(0));
        }
    }
    if (!hasSeconds) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].field || pieces[i].text.at(0) != u'm') {
                continue;
            }
            const bool separated = i > 0 && !pieces[i - 1].field;
            const QString separator = separated ? pieces[i - 1].text : QStringLiteral(":");
            const auto at = pieces.begin() + static_cast<std::ptrdiff_t>(i + 1);
            pieces.insert(pieces.insert(at, FormatPiece{separator, false}) + 1, FormatPiece{QStringLiteral("ss"), true});
            break;
        }
    }
    return joinPattern(pieces);
}

} // namespace

QString AppEvent::dateText(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.toLocalTime(), monthDayPattern(locale) + u' ' + timeWithSecondsPattern(locale));
}

QString AppEvent::copyText() const {
    return u'[' + label(severity).resolved() + QStringLiteral("] [") + label(category).resolved() +
           QStringLiteral("] ") + dateText(date) + QStringLiteral(" - ") + message.resolved();
}

EventStore::EventStore(QObject* parent) : QObject(parent), pendingTimer_(new QTimer(this)) {
    pendingTimer_->setSingleShot(true);
    connect(pendingTimer_, &QTimer::timeout, this, &EventStore::notify);
}

namespace {
std::atomic<EventStore*> installedStore{nullptr};
} // namespace

EventStore::~EventStore() {
    EventStore* self = this;
    installedStore.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void EventStore::install(EventStore* store) noexcept { installedStore.store(store, std::memory_order_release); }

EventStore* EventStore::installed() noexcept { return installedStore.load(std::memory_order_acquire); }

void postEvent(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message) {
    if (!EventStore::installed()) return;
    // The date is the moment of posting; the store is looked up again on the
    // main thread, so a store that goes away meanwhile is never touched here.
    postToMain([event = AppEvent::make(severity, category, std::move(message))]() mutable {
        if (auto* store = EventStore::installed()) store->insertPostedEvent(std::move(event));
    });
}

void EventStore::post(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message) {
    AppEvent event = AppEvent::make(severity, category, std::move(message));
    // Always queued, also on the main thread, so the caller never sees the
    // event before post returns; a store destroyed meanwhile drops it.
    postToMain(this, [this, event = std::move(event)]() mutable { insertPostedEvent(std::move(event)); });
}

void EventStore::insertEvent(AppEvent event) {
    insert(std::move(event));
    notify();
}

void EventStore::insertPostedEvent(AppEvent event) {
    insert(std::move(event));
    if (pendingTimer_->isActive()) return;
    const auto since = sinceNotified_.isValid() ? std::chrono::milliseconds(sinceNotified_.elapsed())
                                                : notificationInterval;
    if (since >= notificationInterval)
        notify();
    else
        pendingTimer_->start(notificationInterval - since);
}

void EventStore::insert(AppEvent event) {
    if (events_.size() >= capacity) events_.pop_back();
    events_.insert(events_.begin(), std::move(event));
}

void EventStore::notify() {
    pendingTimer_->stop();
    sinceNotified_.start();
    Q_EMIT eventsChanged();
}

void EventStore::clear() {
    if (events_.empty()) {
        return;
    }
    events_.clear();
    notify();
}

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
