#include "foundation/AppSymbol.h"

#include <map>

namespace kestrin {

const char* systemName(AppSymbol role) {
    switch (role) {
    case AppSymbol::actions: return "wand.and.stars";
    case AppSymbol::actionsTimecodeRange: return "ellipsis.curlybraces";
    case AppSymbol::actionsTimecodeRanges: return "timer";
    case AppSymbol::actionSourceGeneric: return "app.connected.to.app.below.fill";
    case AppSymbol::commonAbout: return "info";
    case AppSymbol::commonAdd: return "plus";
    case AppSymbol::commonAddDiscovered: return "plus.magnifyingglass";
    case AppSymbol::commonAlignLeft: return "align.horizontal.left";
    case AppSymbol::commonAlignCenter: return "align.horizontal.center";
    case AppSymbol::commonAlignRight: return "align.horizontal.right";
    case AppSymbol::commonAlignTop: return "align.vertical.top";
    case AppSymbol::commonAlignMiddle: return "align.vertical.center";
    case AppSymbol::commonAlignBottom: return "align.vertical.bottom";
    case AppSymbol::commonChevronForward: return "chevron.forward";
    case AppSymbol::commonChevronUpDown: return "chevron.up.chevron.down";
    case AppSymbol::commonComponentRemove: return "minus.circle";
    case AppSymbol::commonCopy: return "doc.on.doc";
    case AppSymbol::commonDelete: return "trash";
    case AppSymbol::commonDevice: return "display";
    case AppSymbol::commonDiscovery: return "magnifyingglass";
    case AppSymbol::commonDismiss: return "xmark";
    case AppSymbol::commonDistributeHorizontally: return "distribute.horizontal";
    case AppSymbol::commonDistributeVertically: return "distribute.vertical";
    case AppSymbol::commonDrive: return "externaldrive";
    case AppSymbol::commonDuplicate: return "plus.square.on.square";
    case AppSymbol::commonFileMore: return "doc.badge.ellipsis";
    case AppSymbol::commonFolder: return "folder";
    case AppSymbol::commonFolderNew: return "folder.badge.plus";
    case AppSymbol::commonFolderParent: return "arrow.up.folder";
    case AppSymbol::commonFontSize: return "textformat.size";
    case AppSymbol::commonGeneral: return "gearshape";
    case AppSymbol::commonLocked: return "lock.fill";
    case AppSymbol::commonImportPhoto: return "plus.circle.fill";
    case AppSymbol::commonImportPhotoClear: return "xmark.circle.fill";
    case AppSymbol::commonImportPhotoFiles: return "folder";
    case AppSymbol::commonImportPhotoPhotos: return "photo.on.rectangle";
    case AppSymbol::commonImportPhotoSwap: return "arrow.up.arrow.down.circle.fill";
    case AppSymbol::commonInfo: return "info";
    case AppSymbol::commonInspector: return "sidebar.trailing";
    case AppSymbol::commonMore: return "ellipsis";
    case AppSymbol::commonMove: return "arrow.up.and.down.and.arrow.left.and.right";
    case AppSymbol::commonNew: return "plus";
    case AppSymbol::commonOpen: return "arrow.up.right";
    case AppSymbol::commonOrderBack: return "chevron.down.2";
    case AppSymbol::commonOrderBackward: return "chevron.down";
    case AppSymbol::commonOrderForward: return "chevron.up";
    case AppSymbol::commonOrderFront: return "chevron.up.2";
    case AppSymbol::commonRefresh: return "arrow.clockwise";
    case AppSymbol::commonReset: return "arrow.counterclockwise";
    case AppSymbol::commonRemove: return "minus";
    case AppSymbol::commonReorderHandle: return "line.3.horizontal";
    case AppSymbol::commonSave: return "square.and.arrow.down";
    case AppSymbol::commonSaveAs: return "square.and.arrow.down.on.square";
    case AppSymbol::commonSearch: return "magnifyingglass";
    case AppSymbol::commonSelected: return "checkmark";
    case AppSymbol::commonSizing: return "square.resize";
    case AppSymbol::commonSortAscending: return "arrow.up";
    case AppSymbol::commonSortDescending: return "arrow.down";
    case AppSymbol::commonUnlocked: return "lock.open.fill";
    case AppSymbol::commonUseDiscovered: return "arrow.triangle.2.circlepath";
    case AppSymbol::commonWarning: return "exclamationmark.triangle.fill";
    case AppSymbol::commonZoomIn: return "plus.magnifyingglass";
    case AppSymbol::commonZoomOut: return "minus.magnifyingglass";
    case AppSymbol::commonZoomReset: return "square.arrowtriangle.4.outward";
    case AppSymbol::commonZoomSliderMin: return "minus";
    case AppSymbol::commonZoomSliderMax: return "plus";
    case AppSymbol::compositionActive: return "checkmark.circle.fill";
    case AppSymbol::compositionInactive: return "circle";
    case AppSymbol::compositionMakeActive: return "rectangle.and.hand.point.up.left.filled";
    case AppSymbol::compositions: return "paintbrush.pointed";
    case AppSymbol::compositionsExit: return "xmark.circle";
    case AppSymbol::connectionCuePhoto: return "camera";
    case AppSymbol::connectionGeneric: return "app.connected.to.app.below.fill";
    case AppSymbol::connectionMulticastStatus: return "dot.radiowaves.left.and.right";
    case AppSymbol::connectionPreview: return "viewfinder";
    case AppSymbol::connectionStatus: return "circle.fill";
    case AppSymbol::connections: return "app.connected.to.app.below.fill";
    case AppSymbol::fileProviderAuthorize: return "safari";
    case AppSymbol::fileProviderNoUploads: return "icloud.slash";
    case AppSymbol::layout: return "dot.squareshape.split.2x2";
    case AppSymbol::layoutExit: return "xmark.circle";
    case AppSymbol::onboardingEula: return "doc.text";
    case AppSymbol::onboardingEulaClose: return "xmark.circle.fill";
    case AppSymbol::onboardingNetwork: return "network";
    case AppSymbol::onboardingPermissionDenied: return "xmark.circle.fill";
    case AppSymbol::onboardingPermissionGranted: return "checkmark.circle.fill";
    case AppSymbol::onboardingPermissionProgress: return "ellipsis";
    case AppSymbol::onboardingPermissions: return "hand.raised";
    case AppSymbol::onboardingMailingList: return "envelope";
    case AppSymbol::onboardingPhotos: return "photo.on.rectangle.angled";
    case AppSymbol::recording: return "record.circle";
    case AppSymbol::recordingAudio: return "mic";
    case AppSymbol::recordingCapture: return "display.and.arrow.down";
    case AppSymbol::recordingCaptureDeviceInfo: return "info.circle";
    case AppSymbol::recordingCaptureDeviceOptions: return "slider.horizontal.3";
    case AppSymbol::recordingFlashActive: return "bolt.fill";
    case AppSymbol::recordingFlashInactive: return "bolt.slash.fill";
    case AppSymbol::recordingFrameworkAVFAudio: return "mic";
    case AppSymbol::recordingFrameworkAVFAudioFill: return "mic.fill";
    case AppSymbol::recordingFrameworkAVFVideo: return "camera";
    case AppSymbol::recordingFrameworkAVFVideoFill: return "camera.fill";
    case AppSymbol::recordingFrameworkBlackmagic: return "cable.connector";
    case AppSymbol::recordingMenuButtonSnapshot: return "camera";
    case AppSymbol::recordingMenuButtonStart: return "record.circle";
    case AppSymbol::recordingMenuButtonStop: return "stop";
    case AppSymbol::recordingMenuButtonToggle: return "playpause";
    case AppSymbol::recordingOutput: return "tray.and.arrow.down";
    case AppSymbol::recordingOverlayButtonActive: return "stop.circle.fill";
    case AppSymbol::recordingOverlayButtonChange: return "circle.dotted.circle";
    case AppSymbol::recordingOverlayButtonInactive: return "record.circle.fill";
    case AppSymbol::recordingSnapshot: return "camera.shutter.button";
    case AppSymbol::recordingSourceLost: return "exclamationmark.triangle.fill";
    case AppSymbol::recordingToolbarButtonActive: return "stop.circle";
    case AppSymbol::recordingToolbarButtonChange: return "circle.dotted.circle";
    case AppSymbol::recordingToolbarButtonInactive: return "record.circle";
    case AppSymbol::recordingVideo: return "camera";
    case AppSymbol::settings: return "gear";
    case AppSymbol::settingsAdjustments: return "slider.horizontal.3";
    case AppSymbol::settingsGeneral: return "gear";
    case AppSymbol::settingsGeneralSACN: return "lightbulb";
    case AppSymbol::settingsGeneralShow: return "info";
    case AppSymbol::settingsRecordingGeneral: return "gear";
    case AppSymbol::settingsRoot: return "gear";
    case AppSymbol::settingsSupport: return "questionmark.circle";
    case AppSymbol::adjustmentsCamera: return "camera";
    case AppSymbol::adjustmentsFocus: return "dot.circle.viewfinder";
    case AppSymbol::adjustmentsExposure: return "camera.aperture";
    case AppSymbol::adjustmentsWhiteBalance: return "thermometer.medium";
    case AppSymbol::adjustmentsLight: return "sun.max";
    case AppSymbol::adjustmentsColor: return "paintpalette";
    case AppSymbol::adjustmentsEffects: return "sparkles";
    case AppSymbol::adjustmentsFraming: return "photo.artframe";
    case AppSymbol::adjustmentsFocusExposureLock: return "lock";
    case AppSymbol::adjustmentsFocusExposureTracking: return "dot.viewfinder";
    case AppSymbol::adjustmentsGestureLock: return "lock.circle.dotted";
    case AppSymbol::adjustmentsLock: return "lock.fill";
    case AppSymbol::adjustmentsPin: return "pin";
    case AppSymbol::contact: return "mail";
    case AppSymbol::events: return "clock";
    case AppSymbol::exportLogs: return "square.and.arrow.up";
    case AppSymbol::help: return "lightbulb";
    case AppSymbol::updates: return "arrow.down.circle";
    case AppSymbol::widgetColor: return "paintpalette";
    case AppSymbol::widgetConfig: return "wrench.and.screwdriver";
    case AppSymbol::widgetCueLightBlank: return "squareshape";
    case AppSymbol::widgetCueLightGroup: return "squares.below.rectangle";
    case AppSymbol::widgetCueLightLayout: return "square.grid.3x2";
    case AppSymbol::widgetCueLightSlot: return "dot.squareshape";
    case AppSymbol::widgetFormat: return "textformat";
    case AppSymbol::widgetDiGiCoStripBlank: return "squareshape";
    case AppSymbol::widgetDiGiCoStripChannel: return "inset.filled.topthird.rectangle";
    case AppSymbol::widgetDiGiCoStripDrawer: return "inset.filled.bottomthird.rectangle";
    case AppSymbol::widgetDiGiCoStripFader: return "slider.vertical.3";
    case AppSymbol::widgetDiGiCoStripLayout: return "square.grid.3x2";
    case AppSymbol::widgetDiGiCoStripSlot: return "lightswitch.on.square";
    case AppSymbol::widgets: return "square.grid.3x2";
    case AppSymbol::widgetWarning: return "exclamationmark.triangle.fill";
    case AppSymbol::eventsError: return "xmark.octagon";
    case AppSymbol::eventsInfo: return "info.circle";
    case AppSymbol::eventsWarning: return "exclamationmark.triangle";
    }
    return "questionmark";
}

QString freedesktopIconName(std::string_view symbolName) {
    // By the symbol's name, so that roles sharing a symbol draw one icon.
    static const std::map<std::string_view, const char*> names{
        {"align.horizontal.center", "format-justify-center"},
        {"align.horizontal.left", "format-justify-left"},
        {"align.horizontal.right", "format-justify-right"},
        {"app.connected.to.app.below.fill", "network-wired"},
        {"arrow.clockwise", "view-refresh"},
        {"arrow.counterclockwise", "edit-undo"},
        {"arrow.down", "view-sort-descending"},
        {"arrow.triangle.2.circlepath", "view-refresh"},
        {"arrow.up", "view-sort-ascending"},
        {"arrow.up.and.down.and.arrow.left.and.right", "view-fullscreen"},
        {"arrow.up.folder", "go-up"},
        {"arrow.up.right", "document-open"},
        {"cable.connector", "network-wired"},
        {"camera", "camera-photo"},
        {"camera.fill", "camera-photo"},
        {"camera.shutter.button", "camera-photo"},
        {"checkmark", "object-select"},
        {"checkmark.circle.fill", "object-select"},
        {"chevron.down", "go-down"},
        {"chevron.down.2", "go-bottom"},
        {"chevron.forward", "go-next"},
        {"chevron.up", "go-up"},
        {"chevron.up.2", "go-top"},
        {"clock", "document-open-recent"},
        {"display", "video-display"},
        {"display.and.arrow.down", "video-display"},
        {"doc.on.doc", "edit-copy"},
        {"doc.text", "text-x-generic"},
        {"dot.squareshape", "checkbox-checked"},
        {"ellipsis", "view-more-horizontal"},
        {"ellipsis.curlybraces", "view-more-horizontal"},
        {"envelope", "mail-unread"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"externaldrive", "drive-harddisk"},
        {"folder", "folder"},
        {"folder.badge.plus", "folder-new"},
        {"gear", "preferences-system"},
        {"gearshape", "emblem-system"},
        {"hand.raised", "security-high"},
    // The desktop theme draws "help-about" as the letter i in a circle and
    // "dialog-information" as a light bulb.
        {"info", "help-about"},
        {"info.circle", "help-about"},
        {"inset.filled.bottomthird.rectangle", "go-bottom"},
        {"inset.filled.topthird.rectangle", "go-top"},
        {"lightbulb", "dialog-information"},
        {"lightswitch.on.square", "checkbox-checked"},
        {"line.3.horizontal", "list-drag-handle"},
        {"lock.fill", "changes-prevent"},
        {"lock.open.fill", "changes-allow"},
        {"magnifyingglass", "edit-find"},
        {"mail", "mail-message-new"},
        {"mic", "audio-input-microphone"},
        {"minus", "list-remove"},
        {"minus.circle", "list-remove"},
        {"minus.magnifyingglass", "zoom-out"},
        {"network", "network-wired"},
        {"note.text", "text-x-generic"},
        {"paintbrush.pointed", "view-grid"},
        {"paintpalette", "color-select-symbolic"},
        {"photo.artframe", "image-x-generic"},
        {"plus", "list-add"},
        {"plus.magnifyingglass", "zoom-in"},
        {"questionmark.circle", "help-browser"},
        {"record.circle", "media-record"},
        {"sidebar.trailing", "sidebar-show-right"},
        {"slider.horizontal.3", "preferences-system"},
        {"slider.vertical.3", "view-continuous"},
        {"sparkles", "starred"},
        {"square.and.arrow.down", "document-save"},
        {"square.and.arrow.down.on.square", "document-save-as"},
        {"square.and.arrow.up", "document-send"},
        {"square.arrowtriangle.4.outward", "zoom-original"},
        {"square.grid.3x2", "view-grid"},
        {"square.resize", "zoom-fit-best"},
        {"square.stack.3d.up", "view-paged"},
        {"squares.below.rectangle", "view-paged"},
        {"squareshape", "checkbox"},
        {"stop", "media-playback-stop"},
        {"textformat", "font-select-symbolic"},
        {"textformat.size", "format-text-plaintext-symbolic"},
        {"timer", "appointment-soon"},
    // "edit-delete" is drawn as a cross in a circle; the trash is the can.
        {"trash", "user-trash"},
        {"tray.and.arrow.down", "media-record"},
        {"video.badge.plus", "camera-web"},
        {"viewfinder", "find-location"},
        {"wand.and.stars", "starred"},
        {"wrench.and.screwdriver", "applications-engineering"},
        {"xmark", "window-close"},
    };
    const auto found = names.find(symbolName);
    return found == names.end() ? QString() : QString::fromLatin1(found->second);
}

QString freedesktopIconName(AppSymbol role) { return freedesktopIconName(std::string_view(systemName(role))); }

} // namespace kestrin
