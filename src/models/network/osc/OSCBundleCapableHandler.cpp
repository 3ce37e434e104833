#include "models/network/osc/OSCBundleCapableHandler.h"

#include "models/network/osc/OSCBundleCapable.h"

namespace kestrin {

void OSCBundleCapableHandler::handleBundleMessages(std::vector<OSCMessage> messages) {
    // The processor's own weak reference keeps a released handler from being touched.
    oscHandlerQueue()->async([weak = bundleProcessor().delegate(), messages = std::move(messages)] {
        if (auto self = weak.lock()) {
            for (const auto& message : messages) {
                self->handleOSCMessage(message);
            }
        }
    });
}

void OSCBundleCapableHandler::applyBundleTimeTagSetting(const OSCBundleCapable& connection) {
    bundleProcessor().setIgnoreTimeTags(connection.ignoreBundleTimeTags());
}

void OSCBundleCapableHandler::receiveOSCPacket(OSCPacket packet) {
    if (auto* bundle = packet.bundle()) {
        if (takesOSCBundles()) bundleProcessor().process(std::move(*bundle));
        return;
    }
    handleOSCMessage(*packet.message());
}

void OSCBundleCapableHandler::receiveOSCPacket(const OSCPacketView& packet) {
    if (packet.isBundle()) {
        if (takesOSCBundles()) bundleProcessor().process(packet.bundle().toBundle());
        return;
    }
    handleOSCMessageView(packet.message());
}

} // namespace kestrin
