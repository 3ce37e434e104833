#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/osc/OSCBundleProcessor.h"
#include "models/network/osc/OSCPacket.h"
#include "models/network/osc/OSCPacketView.h"

#include <memory>
#include <vector>

namespace kestrin {

class OSCBundleCapable;

// The live side of a connection that receives OSC. The handler owns its
// OSCBundleProcessor (made with the connection's ignoreBundleTimeTags and the
// handler as its delegate); bundle messages and lone messages of one
// connection are handled on the handler's own serial queue, never at once.
class OSCBundleCapableHandler {
public:
    virtual ~OSCBundleCapableHandler() = default;

    virtual OSCBundleProcessor& bundleProcessor() = 0;

    // Called by the processor on its queue with the messages of one due
    // bundle, in bundle order. Moves them onto oscHandlerQueue() and handles
    // them there one by one, as lone messages are; returns at once.
    virtual void handleBundleMessages(std::vector<OSCMessage> messages);

    // After a settings change: no restart of the transport is needed.
    void applyBundleTimeTagSetting(const OSCBundleCapable& connection);

protected:
    // The handler class's serial queue, on which its transports call back.
    virtual std::shared_ptr<SerialQueue> oscHandlerQueue() const = 0;
    // One message, on the handler's queue, whether it came alone or in a bundle.
    virtual void handleOSCMessage(const OSCMessage& message) = 0;

    // A lone message straight off the wire, on the handler's queue; the view
    // is valid for the call only. By default its owning copy goes to
    // handleOSCMessage; a family that keeps less than the whole message
    // reads the view itself.
    virtual void handleOSCMessageView(const OSCMessageView& message) { handleOSCMessage(message.toMessage()); }

    // Whether bundles are unpacked at all. A family whose peers send lone
    // messages only says no, and a bundle is then dropped unread.
    virtual bool takesOSCBundles() const { return true; }

    // For the transport's callback, on the handler's queue: a bundle goes to
    // the processor (when bundles are taken) and nothing else; a lone
    // message is handled now.
    void receiveOSCPacket(OSCPacket packet);
    // The same for a packet still in its datagram: only a bundle, which the
    // processor may hold, is copied.
    void receiveOSCPacket(const OSCPacketView& packet);
};

} // namespace kestrin
