#pragma once
// The ERP-side exception classes: a TQor_GenericException carries a message that is already
// final (built by a layer's GerarExcecao or raised by a layer's own checks).
#include "platform/exception.h"

namespace qv {

QV_DECLARE_EXCEPTION(TQor_GenericException, Exception);
QV_DECLARE_EXCEPTION(TQor_ExceptionCompilador, TQor_GenericException);

}  // namespace qv
