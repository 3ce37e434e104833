#pragma once

#include "foundation/QueueLabels.h"

namespace kestrin {
struct Handler {
    static constexpr const char* queueLabel = QueueLabels::videoCapture;
    static constexpr const char* keepAliveQueueLabel = "app.kestrinhq.Kestrin.keepAlive";
    std::string backupQueueLabel{"app.kestrinhq.Kestrin.backup"};
    static constexpr const char* clientName = "app.kestrinhq.Kestrin.client";
    const char* respelt = "app.kestrinhq.Kestrin.videoCapture";
    const char* raw = R"(app.kestrinhq.Kestrin.videoCapture)";
};
} // namespace kestrin
