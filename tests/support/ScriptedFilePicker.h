#pragma once

#include "models/device/FilePicker.h"

#include <deque>
#include <functional>
#include <vector>

namespace kestrin {

// A picker without windows, for tests and headless runs: records each request
// and answers it with the next scripted response (cancel when none is left),
// or holds it until answer() when holding is on.
class ScriptedFilePicker : public FilePicker {
public:
    std::vector<PanelRequest> requests;
    std::deque<PanelResponse> responses;
    bool holding = false;

    void present(const PanelRequest& request, std::function<void(PanelResponse)> completion) override {
        requests.push_back(request);
        if (holding) {
            pending_.push_back(std::move(completion));
            return;
        }
        completion(next());
    }

    // Answers the oldest held request.
    void answer(const PanelResponse& response) {
        if (pending_.empty()) {
            return;
        }
        auto completion = std::move(pending_.front());
        pending_.pop_front();
        completion(response);
    }
    // Lets go of every held request without answering, as a closed window would.
    void dropPending() { pending_.clear(); }

    static PanelResponse confirm(std::vector<QUrl> urls) { return {true, std::move(urls)}; }
    static PanelResponse cancel() { return {}; }

private:
    PanelResponse next() {
        if (responses.empty()) {
            return cancel();
        }
        PanelResponse response = responses.front();
        responses.pop_front();
        return response;
    }

    std::deque<std::function<void(PanelResponse)>> pending_;
};

} // namespace kestrin
