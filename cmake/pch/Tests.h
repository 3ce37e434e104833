// GoogleTest for the test programs; see Core.h.
#include <gtest/gtest.h>
