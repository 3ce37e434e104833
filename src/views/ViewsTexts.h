#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the camera view, the log export, the crash feedback and
// the document open; English texts in
// resources/localizable/views.json.
// clang-format off
#define KESTRIN_VIEWS_TEXTS(X) \
    X(TEXT,      cameraViewEditCompositionLayoutInfo, "CAMERA_VIEW_EDIT_COMPOSITION_LAYOUT_INFO") \
    X(TEXT_TEXT, cameraViewInvalidCompositionWarning, "CAMERA_VIEW_INVALID_COMPOSITION_WARNING") \
    X(INT,       exportLogsAnalysisInProgressLabel,   "EXPORT_LOGS_ANALYSIS_IN_PROGRESS_LABEL") \
    X(INT,       exportLogsSystemBootTimeInfo,        "EXPORT_LOGS_SYSTEM_BOOT_TIME_INFO") \
    X(INT,       exportLogsStorageInfo,               "EXPORT_LOGS_STORAGE_INFO") \
    X(TEXT,      crashFeedbackNoEndpointReportKept,   "CRASH_FEEDBACK_NO_ENDPOINT_REPORT_KEPT_INFO") \
    X(TEXT,      mainHelpNotOpenedInfo,               "MAIN_HELP_NOT_OPENED_INFO") \
    X(TEXT,      mainContactNotOpenedInfo,            "MAIN_CONTACT_NOT_OPENED_INFO")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_VIEWS_TEXTS)
} // namespace kestrin::Texts
