#pragma once

#include <functional>

namespace brellow::CaptureAuthorization {

enum class Media { video, audio };
enum class Status { authorized, denied, restricted, notDetermined };

// The platform's raw status (0 not determined, 1 restricted, 2 denied,
// 3 authorized); any other value reads as denied.
Status statusFromRaw(long raw);
// Linux asks no one: a device that opens may be used.
Status status(Media media);
// Completes at once with the grant.
void requestAccess(Media media, const std::function<void(bool granted)>& completion);

} // namespace brellow::CaptureAuthorization
