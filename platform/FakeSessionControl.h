#pragma once

#include "platform/SessionControl.h"

#include <functional>
#include <vector>

// Records the requests, and runs onRequest at each (to look at what was
// saved by then).
class FakeSessionControl final : public SessionControl {
public:
    std::vector<Request> requests;
    std::function<void(Request)> onRequest;

    void request(Request r) override
    {
        requests.push_back(r);
        if (onRequest)
            onRequest(r);
    }
};
