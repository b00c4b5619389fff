#pragma once
// Internal to src/db: Firebird status vectors to exceptions, and Firebird's date and time
// encodings to and from TDateTime.
#include <ibase.h>

#include <string>

#include "platform/datetime.h"

namespace qv::fb {

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int), "handle type changed");

// Firebird's own message lines for the status, joined by line feeds.
std::string StatusText(const ISC_STATUS* status);
// Raises EDatabaseError with StatusText when status holds an error.
void Check(const ISC_STATUS* status);

TDateTime FromIscDate(ISC_DATE d);
TDateTime FromIscTime(ISC_TIME t);
TDateTime FromIscTimestamp(const ISC_TIMESTAMP& ts);
ISC_DATE ToIscDate(TDateTime v);
ISC_TIME ToIscTime(TDateTime v);
ISC_TIMESTAMP ToIscTimestamp(TDateTime v);

}  // namespace qv::fb
