#pragma once

// Every serial queue label of the application, in one table. A queue is made
// only from one of these constants: a check of the source tree fails on a
// queue label written anywhere else, so a label is spelled once and log lines
// and docs/architecture.md name each queue one way. A new queue adds its row
// here, under the area that owns it.
namespace kestrin::QueueLabels {

// ---- foundation ----
// The shared pool's threads before their first work (then each shows the
// queue it runs).
inline constexpr const char* sharedQueues = "app.kestrinhq.Kestrin.sharedQueues";

// ---- platform ----
inline constexpr const char* avahiClient = "app.kestrinhq.Kestrin.avahiClient";
// Threads of their own that are no queue, named from this table as well.
inline constexpr const char* syntheticCamera = "app.kestrinhq.Kestrin.syntheticCamera";
inline constexpr const char* v4l2Stream = "app.kestrinhq.Kestrin.v4l2Stream";
inline constexpr const char* udevMonitor = "app.kestrinhq.Kestrin.udevMonitor";
inline constexpr const char* pulseAudio = "app.kestrinhq.Kestrin.pulseAudio";

// ---- capture ----
inline constexpr const char* compositor = "app.kestrinhq.Kestrin.compositor";
inline constexpr const char* render = "app.kestrinhq.Kestrin.render";
inline constexpr const char* ndiReceiver = "app.kestrinhq.Kestrin.ndiReceiver";
inline constexpr const char* ndiDiscovery = "app.kestrinhq.Kestrin.ndiDiscovery";

// ---- network ----
inline constexpr const char* networkHeartbeat = "app.kestrinhq.Kestrin.networkHeartbeat";
inline constexpr const char* networkDelegate = "app.kestrinhq.Kestrin.networkDelegate";
inline constexpr const char* networkInterfaces = "app.kestrinhq.Kestrin.networkInterfaces";
inline constexpr const char* udpServer = "app.kestrinhq.Kestrin.UDPServerQueue";
inline constexpr const char* oscBundleProcessing = "app.kestrinhq.Kestrin.oscBundleProcessing";
inline constexpr const char* discoveryService = "app.kestrinhq.Kestrin.discoveryService";
inline constexpr const char* midiDiscoveryHeartbeat = "app.kestrinhq.Kestrin.midiDiscoveryHeartbeat";
inline constexpr const char* midiDiscoveryDelegate = "app.kestrinhq.Kestrin.midiDiscoveryDelegate";
inline constexpr const char* sACNServiceHeartbeat = "app.kestrinhq.Kestrin.sACNServiceHeartbeat";
inline constexpr const char* sACNConnectionHandler = "app.kestrinhq.Kestrin.sACNConnectionHandler";
inline constexpr const char* sACNSource = "app.kestrinhq.Kestrin.sACNSource";

// ---- network/connections ----
inline constexpr const char* absoluteConnectionHandler = "app.kestrinhq.Kestrin.AbsoluteConnectionHandler";
inline constexpr const char* customOSCConnectionHandler = "app.kestrinhq.Kestrin.CustomOSCConnectionHandler";
// One queue per engine and per store, all under these labels.
inline constexpr const char* digicoConsoleEngine = "app.kestrinhq.Kestrin.DiGiCoConsoleEngine";
inline constexpr const char* digicoStore = "app.kestrinhq.Kestrin.DiGiCoStore";
inline constexpr const char* disguiseConnectionHandler = "app.kestrinhq.Kestrin.DisguiseConnectionHandler";
inline constexpr const char* emtechConnectionHandler = "app.kestrinhq.Kestrin.EmtechConnectionHandler";
inline constexpr const char* eosConnectionHandler = "app.kestrinhq.Kestrin.EosConnectionHandler";
inline constexpr const char* eosConnectionHandlerKeepAlive = "app.kestrinhq.Kestrin.EosConnectionHandlerKeepAlive";
inline constexpr const char* eosDiscoveryHeartbeat = "app.kestrinhq.Kestrin.eosDiscoveryHeartbeat";
inline constexpr const char* eosDiscoveryDelegate = "app.kestrinhq.Kestrin.eosDiscoveryDelegate";
inline constexpr const char* etcResponseConnectionHandler = "app.kestrinhq.Kestrin.ETCResponseConnectionHandler";
inline constexpr const char* hudsonConnectionHandler = "app.kestrinhq.Kestrin.HudsonConnectionHandler";
inline constexpr const char* psnConnectionHandler = "app.kestrinhq.Kestrin.PSNConnectionHandler";
inline constexpr const char* otpConnectionHandler = "app.kestrinhq.Kestrin.OTPConnectionHandler";
inline constexpr const char* otpProducerNames = "app.kestrinhq.Kestrin.producerNameQueue";
inline constexpr const char* sacnInputHandler = "app.kestrinhq.Kestrin.SACNConnectionHandler";
inline constexpr const char* cueLightConnectionHandler = "app.kestrinhq.Kestrin.CueLightConnectionHandler";
inline constexpr const char* ma2ConnectionHandler = "app.kestrinhq.Kestrin.grandMA2ConnectionHandler";
inline constexpr const char* ma3ConnectionHandler = "app.kestrinhq.Kestrin.grandMA3ConnectionHandler";
inline constexpr const char* midiConnectionHandler = "app.kestrinhq.Kestrin.MIDIConnectionHandler";
inline constexpr const char* prgConnectionHandler = "app.kestrinhq.Kestrin.PRGConnectionHandler";
inline constexpr const char* qLabConnectionHandler = "app.kestrinhq.Kestrin.QLabConnectionHandler";
inline constexpr const char* qLabWorkspace = "app.kestrinhq.Kestrin.QLabWorkspace";
inline constexpr const char* qLabWorkspaceHeartbeat = "app.kestrinhq.Kestrin.QLabWorkspaceHeartbeat";
inline constexpr const char* qLabServer = "app.kestrinhq.Kestrin.QLabServer";
inline constexpr const char* qLabServiceHeartbeat = "app.kestrinhq.Kestrin.QLabServiceHeartbeat";
inline constexpr const char* showMotionConnectionHandler = "app.kestrinhq.Kestrin.ShowMotionConnectionHandler";
inline constexpr const char* stsConnectionHandler = "app.kestrinhq.Kestrin.STSConnectionHandler";

// ---- actions ----
inline constexpr const char* oscActionsProcessor = "app.kestrinhq.Kestrin.OSCActionsProcessor";
inline constexpr const char* oscActionsConnectionHandler = "app.kestrinhq.Kestrin.OSCActionsConnectionHandler";
inline constexpr const char* midiActionsProcessor = "app.kestrinhq.Kestrin.MIDIActionsProcessor";
inline constexpr const char* midiActionsConnectionHandler = "app.kestrinhq.Kestrin.MIDIActionsConnectionHandler";
inline constexpr const char* timecodeActionsProcessor = "app.kestrinhq.Kestrin.TimecodeActionsProcessor";

// ---- layout ----
inline constexpr const char* widgetHandler = "app.kestrinhq.Kestrin.WidgetHandlerQueue";
inline constexpr const char* dateTimeHeartbeat = "app.kestrinhq.Kestrin.DateTimeHeartbeat";
inline constexpr const char* staticImageLoading = "app.kestrinhq.Kestrin.StaticImageLoading";

// ---- recording ----
inline constexpr const char* videoCapture = "app.kestrinhq.Kestrin.videoCapture";
// Timecode audio on its way to the timecode readers, from a capture card and
// from the linear-timecode connections' own inputs; the label keeps the name
// of the linear-timecode handlers' class queue.
inline constexpr const char* timecodeAudio = "app.kestrinhq.Kestrin.LTCConnectionHandler";
inline constexpr const char* movieWriter = "app.kestrinhq.Kestrin.movieWriter";
// The writer's own encoding thread (no queue).
inline constexpr const char* movieEncoder = "app.kestrinhq.Kestrin.movieEncoder";
inline constexpr const char* recordingHeartbeat = "app.kestrinhq.Kestrin.recordingHeartbeat";
inline constexpr const char* storageHeartbeat = "app.kestrinhq.Kestrin.storageHeartbeat";
inline constexpr const char* storageMeasure = "app.kestrinhq.Kestrin.storageMeasure";

// ---- settings ----
inline constexpr const char* portableSettingsPersistIO = "app.kestrinhq.Kestrin.portableSettingsPersistIO";
inline constexpr const char* portableSettingsImport = "app.kestrinhq.Kestrin.portableSettingsImport";

} // namespace kestrin::QueueLabels
