#include "reports/stop_request.h"

#include "script/script.h"

namespace qv::report {

void StopCheck::AtPage() { script::CheckStopRequest(); }

}  // namespace qv::report
