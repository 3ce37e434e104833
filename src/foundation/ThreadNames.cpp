#include "foundation/ThreadNames.h"

#include <pthread.h>

#include <algorithm>

namespace kestrin {

ThreadName::ThreadName(std::string_view label) noexcept {
    const auto dot = label.rfind('.');
    // A label that ends in a dot keeps its whole text rather than no name.
    if (dot != std::string_view::npos && dot + 1 < label.size()) label.remove_prefix(dot + 1);
    // Cut on a whole character: the kernel keeps bytes, a profile shows text.
    std::size_t length = std::min(label.size(), limit);
    while (length > 0 && length < label.size() && (static_cast<unsigned char>(label[length]) & 0xC0) == 0x80) --length;
    std::copy_n(label.data(), length, text_.data());
    text_[length] = '\0';
}

void ThreadName::apply() const noexcept { ::pthread_setname_np(::pthread_self(), text_.data()); }

void nameCurrentThread(std::string_view label) noexcept { ThreadName(label).apply(); }

} // namespace kestrin
