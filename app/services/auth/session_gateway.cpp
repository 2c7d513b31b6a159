#include "services/auth/session_gateway.h"

// Out of line, so the interface has one home for its type information across the library boundary.
SessionGateway::~SessionGateway() = default;
