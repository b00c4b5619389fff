program MathFunctions;
uses SysUtils, Math;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

function F(V: Double): string;
begin
  Result := FloatToStr(V);
end;

begin
  WriteLn(Min(3, 5), ' ', Max(3, 5), ' ', F(Min(2.5, 1)), ' ', F(Max(-2.5, -3)), ' ',
    Min(-7, 2), ' ', F(Max(1.5, 1.25)));
  WriteLn(Floor(2.7), ' ', Floor(-2.1), ' ', Ceil(2.1), ' ', Ceil(-2.7), ' ', Floor(3), ' ',
    Ceil(3.0));
  WriteLn(F(Power(2, 10)), ' ', F(Power(2, -1)), ' ', F(Power(9, 0.5)), ' ', F(Power(0, 3)), ' ',
    F(Power(5, 0)), ' ', F(Power(-2, 3)));
  WriteLn(F(IntPower(2, 10)), ' ', F(IntPower(2, -2)), ' ', F(IntPower(-3, 3)), ' ',
    F(IntPower(1.5, 0)));
  WriteLn(F(Log10(1000)), ' ', F(Log2(8)), ' ', F(LogN(3, 81)), ' ', F(Ln(1)), ' ', F(Exp(0)),
    ' ', F(Exp(1)));
  WriteLn(F(Sin(0)), ' ', F(Cos(0)), ' ', F(Tan(0)), ' ', F(ArcTan(1) * 4), ' ', F(ArcSin(1)),
    ' ', F(ArcCos(1)), ' ', F(ArcTan2(1, 1)));
  WriteLn(F(Hypot(3, 4)), ' ', F(DegToRad(180)), ' ', F(RadToDeg(Pi)), ' ', F(Sqrt(2)), ' ',
    F(Sqr(1.5)), ' ', Sqr(7), ' ', Abs(-7), ' ', F(Abs(-2.5)));
  WriteLn(Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Round(2.51), ' ', Trunc(-2.7), ' ',
    F(Int(-2.7)), ' ', F(Frac(2.75)));
  WriteLn(Sign(-3.5), ' ', Sign(0), ' ', Sign(2), ' ', B(IsZero(0)), ' ', B(IsZero(1E-20)), ' ',
    B(SameValue(0.1 + 0.2, 0.3)), ' ', B(SameValue(1, 1.001)), ' ', B(SameValue(1, 1.001, 0.01)));
  WriteLn(CompareValue(1, 2), ' ', CompareValue(2.5, 2.5), ' ', CompareValue(3.5, 2), ' ',
    B(InRange(5, 1, 10)), ' ', B(InRange(11, 1, 10)), ' ', B(InRange(2.5, 2.5, 3)), ' ',
    EnsureRange(15, 1, 10), ' ', EnsureRange(-5, 1, 10), ' ', F(EnsureRange(2.5, 3, 4)));
  WriteLn(IfThen(True, 1, 2), ' ', IfThen(False, 1, 2), ' ', IfThen(False, 7), ' ',
    F(IfThen(True, 1.5, 2)), ' ', F(IfThen(False, 1.5)));
  WriteLn(B(Odd(3)), ' ', B(Odd(-4)), ' ', F(Sinh(0)), ' ', F(Cosh(0)), ' ', F(Tanh(0)));
end.
