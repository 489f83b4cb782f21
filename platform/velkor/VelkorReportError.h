#pragma once
// The report engine's failures; the server hands their text to the caller as EServerError.
#include "platform/runtime/zebException.h"

namespace zeb::velkor {

ZEB_DECLARE_EXCEPTION(EReportError, Exception);

}  // namespace zeb::velkor
