#pragma once

#include "platform/Failure.h"

namespace larkspan {

// An office failure that may mean the connection itself is gone (the office
// ended): only the office process can tell.
class BridgeFailure : public Failure {
public:
    using Failure::Failure;
};

}  // namespace larkspan
