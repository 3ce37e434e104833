#pragma once

// The Eos tests count the edits a connection hands to its document.
#include "support/CountingDocument.h"
