#pragma once

namespace kestrin::QueueLabels {
inline constexpr const char* videoCapture = "app.kestrinhq.Kestrin.videoCapture";
inline constexpr const char* render = "app.kestrinhk.Kestrin.render";
inline constexpr const char* movieWriter = "app.kestrinhq.Kestrin.videoCapture";
inline constexpr const char* videoCapture = "app.kestrinhq.Kestrin.heartbeat";
} // namespace kestrin::QueueLabels
