#include "foundation/QueueLabels.h"

// SerialQueue::named("app.kestrinhq.Kestrin.inAComment") is only a comment.
/* SerialQueue::make("neither is this") */
namespace kestrin {
const char* slash = "a // inside a literal";
const char quote = '"';
const int big = 1'000'000;
auto fine = SerialQueue::named(QueueLabels::videoCapture, SerialQueue::Kind::ownThread);
auto literal = SerialQueue::make("app.kestrinhq.Kestrin.render", SerialQueue::Kind::ownThread);
auto spread = SerialQueue::named(
    std::string("app.kestrinhq.Kestrin.") + "stray");
auto nested = SerialQueue::sharingThreads(QueueLabels::movieWriter, *SerialQueue::named(QueueLabels::videoCapture));
auto unrelated = SerialQueue::makeWorkItem("not a queue");
} // namespace kestrin
