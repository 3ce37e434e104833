#pragma once

#include "models/capture/DiscoveredAudioDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class MIDIActionsProcessor;
class NetworkModel;
class OSCActionsProcessor;
class PortableSettings;
class RecordingModel;
class TimecodeActionsProcessor;

// What the coordinator offers a family's wiring unit: the models a family
// hands its services to, and the state of the application its services ask
// about later. Main thread. A family may keep the context in its functions;
// once the coordinator is gone the "as it stands" answers are none or false.
class FamilyWiringContext {
public:
    virtual ~FamilyWiringContext() = default;

    // During the wiring call (they live as long as the coordinator).
    virtual NetworkModel& networkModel() const = 0;
    virtual OSCActionsProcessor& oscActionsProcessor() const = 0;
    virtual MIDIActionsProcessor& midiActionsProcessor() const = 0;
    virtual TimecodeActionsProcessor& timecodeActionsProcessor() const = 0;

    // As the application stands at the call.
    virtual bool isCoordinatorAlive() const = 0;
    virtual PortableSettings* portableSettings() const = 0;
    // The current recording model (it may be replaced); a reader of timecode
    // in capture audio registers itself there.
    virtual RecordingModel* recordingModel() const = 0;
    // The camera and microphone source's audio inputs as last listed.
    virtual std::vector<DiscoveredAudioDevice> captureAudioDevices() const = 0;
    virtual bool isRecording() const = 0;
    // Whether the settings window, where the operator picks found devices, is in front.
    virtual bool isSettingsInFront() const = 0;
};

// Makes the family's application-wide services and hands them to the models
// (typically NetworkModel::provide), once per coordinator, while it is made.
using FamilyWiring = std::function<void(const std::shared_ptr<FamilyWiringContext>&)>;

// The families that need the coordinator, each added by one registration in
// its own file of src/families/<family>/wiring/; nothing here names a family.
class FamilyWirings {
public:
    FamilyWirings() = delete;
    // Replaces a wiring of the same name.
    static void add(const std::string& family, FamilyWiring wiring);
    static void remove(const std::string& family);
    // By family name, so that the order never depends on the link.
    static std::map<std::string, FamilyWiring> all();
};

// A family's one line: a static of this type in its wiring file adds it when
// the program starts.
struct FamilyWiringRegistration {
    FamilyWiringRegistration(const std::string& family, FamilyWiring wiring) {
        FamilyWirings::add(family, std::move(wiring));
    }
};

} // namespace kestrin
