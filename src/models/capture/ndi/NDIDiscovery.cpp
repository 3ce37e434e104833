#include "models/capture/ndi/NDIDiscovery.h"

#include <algorithm>

namespace kestrin {
namespace {

// Text from the network: invalid UTF-8 becomes the empty text.
QString decoded(const char* text) {
    if (!text) return {};
    const QByteArray bytes(text);
    const QString string = QString::fromUtf8(bytes);
    return string.toUtf8() == bytes ? string : QString();
}

} // namespace

NDIDiscovery::NDIDiscovery(std::shared_ptr<ndi::NdiApi> api, std::shared_ptr<NDITaskQueue> queue)
    : api_(std::move(api)), queue_(std::move(queue)) {}

NDIDiscovery::~NDIDiscovery() {
    if (discoveryTask_) discoveryTask_->cancel();
    if (finder_) api_->findDestroy(finder_);
}

void NDIDiscovery::setDelegate(std::weak_ptr<NDIDiscoveryDelegate> delegate) {
    queue_->sync([&] { delegate_ = std::move(delegate); });
}

void NDIDiscovery::start() {
    bool running = false;
    queue_->sync([&] {
        if (!finder_) {
            ndi::FindSettings settings;
            settings.showLocalSources = true;
            finder_ = api_->findCreate(settings);
        }
        running = finder_ != nullptr;
    });
    if (running) submitPoll();
}

void NDIDiscovery::stop() {
    queue_->sync([&] {
        ++generation_;
        if (discoveryTask_) discoveryTask_->cancel();
        discoveryTask_.reset();
        sources_.clear();
        if (finder_) api_->findDestroy(finder_);
        finder_ = nullptr;
    });
}

void NDIDiscovery::pausePolling() {
    queue_->sync([&] {
        ++generation_;
        if (discoveryTask_) discoveryTask_->cancel();
        discoveryTask_.reset();
    });
}

void NDIDiscovery::resumePolling() { submitPoll(); }

void NDIDiscovery::submitPoll() {
    queue_->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // A fresh chain replaces whatever chain was running.
            if (self->discoveryTask_) self->discoveryTask_->cancel();
            self->poll(++self->generation_);
        }
    });
}

std::optional<ndi::SourceRecord> NDIDiscovery::lookupSource(const QString& uniqueId) {
    std::optional<ndi::SourceRecord> record;
    queue_->sync([&] {
        const auto found = std::find_if(sources_.begin(), sources_.end(),
                                        [&](const NDIDiscoverySource& s) { return s.uniqueId == uniqueId; });
        if (found != sources_.end()) record = found->ndiSource;
    });
    return record;
}

std::vector<NDIDiscoverySource> NDIDiscovery::sources() {
    std::vector<NDIDiscoverySource> copy;
    queue_->sync([&] { copy = sources_; });
    return copy;
}

void NDIDiscovery::poll(std::uint64_t generation) {
    if (generation != generation_ || !finder_) return;
    std::uint32_t count = 0;
    const ndi::SourceRecord* records = api_->findCurrentSources(finder_, &count);
    if (!records) count = 0;

    std::vector<NDIDiscoverySource> current;
    current.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const ndi::SourceRecord& record = records[i];
        // A record without a name cannot be selected or looked up again.
        if (!record.ndiName) continue;
        const QString name = decoded(record.ndiName);
        if (name.isEmpty()) continue;
        current.push_back({name, name, decoded(record.urlAddress), record});
    }

    const auto delegate = delegate_.lock();
    for (const auto& entry : current) {
        const auto known = std::find(sources_.begin(), sources_.end(), entry);
        if (known != sources_.end()) {
            *known = entry;
        } else {
            sources_.push_back(entry);
            if (delegate) delegate->didFindSource(*this, entry);
        }
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        const bool listed = std::find(current.begin(), current.end(), *it) != current.end();
        if (listed) {
            ++it;
            continue;
        }
        const NDIDiscoverySource lost = *it;
        it = sources_.erase(it);
        if (delegate) delegate->didLoseSource(*this, lost);
    }

    discoveryTask_ = queue_->asyncAt(queue_->now() + pollInterval, [weak = weak_from_this(), generation] {
        if (const auto self = weak.lock()) self->poll(generation);
    });
}

} // namespace kestrin
