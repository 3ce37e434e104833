/*
 * Tests fill a table of controls with add(), and call() answers the code under test from it,
 * handing back 0 or an errno value directly. A set that is taken changes the value the next G_CTRL
 * reads, while sets keeps the attempts in order. Nothing is locked here, so one thread at a time
 * may use it.
 */
#pragma once

#include "platform/V4L2Camera.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kestrin::test {

// A video device's driver controls, answered from a table: QUERYCTRL,
// QUERYMENU, G_CTRL and S_CTRL. Every S_CTRL is recorded, also a refused one.
class FakeV4L2Controls : public V4L2Ioctl {
public:
    struct Control {
        v4l2_queryctrl query{};
        std::int32_t value = 0;
        // Indexes QUERYMENU accepts; a menu may have gaps, such as 1 and 3 without 2.
        std::set<std::uint32_t> menu;
    };
    std::map<std::uint32_t, Control> controls;
    std::vector<std::pair<std::uint32_t, std::int32_t>> sets;
    int refuseSets = 0; // errno for every S_CTRL, 0 to take them

    Control& add(std::uint32_t id, std::int32_t minimum, std::int32_t maximum, std::int32_t step = 1,
                 std::uint32_t flags = 0, std::uint32_t type = V4L2_CTRL_TYPE_INTEGER) {
        // An id added twice keeps its menu but has its query and value overwritten. The returned
        // reference stays valid as others are added, since map nodes do not move.
        Control& control = controls[id];
        control.query.id = id;
        control.query.type = type;
        control.query.minimum = minimum;
        control.query.maximum = maximum;
        control.query.step = step;
        control.query.flags = flags;
        std::strncpy(reinterpret_cast<char*>(control.query.name), "control", sizeof control.query.name - 1);
        control.value = minimum;
        return control;
    }

    int call(unsigned long request, void* argument) override {
        switch (request) {
        case VIDIOC_QUERYCTRL: {
            auto* query = static_cast<v4l2_queryctrl*>(argument);
            const auto found = controls.find(query->id);
            if (found == controls.end()) return EINVAL;
            *query = found->second.query;
            return 0;
        }
        case VIDIOC_QUERYMENU: {
            auto* menu = static_cast<v4l2_querymenu*>(argument);
            const auto found = controls.find(menu->id);
            return found != controls.end() && found->second.menu.count(menu->index) ? 0 : EINVAL;
        }
        case VIDIOC_G_CTRL: {
            auto* control = static_cast<v4l2_control*>(argument);
            const auto found = controls.find(control->id);
            if (found == controls.end()) return EINVAL;
            control->value = found->second.value;
            return 0;
        }
        case VIDIOC_S_CTRL: {
            auto* control = static_cast<v4l2_control*>(argument);
            // Recorded before either check, so an unknown id shows up too; that one answers EINVAL
            // even when refuseSets is set. A value that is taken is stored unclamped: 300 on a
            // control of 0 to 255 reads back as 300.
            sets.emplace_back(control->id, control->value);
            const auto found = controls.find(control->id);
            if (found == controls.end()) return EINVAL;
            if (refuseSets) return refuseSets;
            found->second.value = control->value;
            return 0;
        }
        default: return ENOTTY;
        }
    }
};

} // namespace kestrin::test
