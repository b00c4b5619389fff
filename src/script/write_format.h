#pragma once
// How Write, WriteLn and Str turn a value into text, as Pascal writes it: a field width pads
// on the left (x:8), a real with decimals is written in fixed notation (x:10:2), a real without
// them in the exponent form (" 1.5000000000000000E+000", as many digits as the width allows),
// a Boolean as TRUE or FALSE.
#include <cstdint>
#include <string>

#include "script/node_impl.h"

namespace qv::script {

// Text right-aligned in `width` characters (code points); never cut.
std::string PadToWidth(std::string text, int64_t width);
// The exponent form of a Double; width < 0: the default width (17 significant digits).
std::string RealExponentText(double v, int64_t width);
// Fixed notation with `decimals` digits after the point, rounded half away from zero on the
// value's 15 significant digits.
std::string RealFixedText(double v, int64_t decimals);

// One argument of Write or Str with its width and decimals (nullptr when not written); its
// value is the text written. With a target (Str), the text goes into it instead.
struct WriteFieldExpr final : ExprOf<ExprKind::WriteField> {
    ExprP e, width, decimals, target;
    Value Eval(Frame& f) override;
    std::string Text(Frame& f);
};

}  // namespace qv::script
