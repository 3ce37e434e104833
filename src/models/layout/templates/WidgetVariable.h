#pragma once

#include <QString>

#include <variant>
#include <vector>

namespace kestrin {

// A reference in a variable pattern: which received variable and which of its
// values, both 0-based (a written 0 gives -1, which names nothing).
struct WidgetVariableReference {
    bool isArgument = true; // written with ":" (an argument); "@" reads the second text list
    int variable = 0;
    int argument = 0;
    friend bool operator==(const WidgetVariableReference&, const WidgetVariableReference&) = default;
};

// One piece of a parsed pattern: literal text or a reference.
using WidgetVariablePart = std::variant<QString, WidgetVariableReference>;

// The pattern cut at every reference "%v", "%v:a" or "%v@a" (one or two digits
// each; further groups are read and ignored). Empty literal pieces are kept, so
// "%1:1" gives three parts. Never fails.
std::vector<WidgetVariablePart> parsePattern(const QString& pattern);

// One matched reference, 1-based as written.
WidgetVariableReference parseReference(const QString& reference);

} // namespace kestrin
