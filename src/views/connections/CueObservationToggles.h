#pragma once

#include "foundation/LocalizedStringResource.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"

namespace kestrin {

// The switch of one cue state a connection of class C follows: its label
// key and the connection's flag, read and written through the members.
template <class C>
CueObservationToggle cueObservationToggle(C& connection, const char* labelKey, bool (C::*get)() const,
                                          void (C::*set)(bool)) {
    return {localized(labelKey), bindConnection<bool>(connection, [get](C& c) { return (c.*get)(); },
                                                      [set](C& c, bool on) { (c.*set)(on); })};
}

} // namespace kestrin
