#pragma once

#include <QString>

namespace kestrin {

// True when the text, without surrounding white space, is one e-mail address
// and nothing else ("name@example.org"); a sentence around an address is refused.
bool isValidEmailAddress(const QString& text);

} // namespace kestrin
