// expected output worked out by hand
// The platform traps every invalid floating-point operation and overflow; Free Pascal leaves
// some of them masked and gives NaN or infinity.
program MathTraps;
uses SysUtils, Math;
var
  X, Y: Double;
begin
  Y := 0;
  try
    X := Sqrt(-1);
    WriteLn(FloatToStr(X));
  except
    on E: EInvalidOp do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    X := Exp(1000);
    WriteLn(FloatToStr(X));
  except
    on E: EOverflow do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    X := Ln(-1);
    WriteLn(FloatToStr(X));
  except
    on E: EInvalidOp do WriteLn(E.ClassName);
  end;
  try
    X := Log10(Y);
    WriteLn(FloatToStr(X));
  except
    on E: EZeroDivide do WriteLn(E.ClassName);
  end;
  try
    X := Power(-8, 1 / 3);
    WriteLn(FloatToStr(X));
  except
    on E: EInvalidOp do WriteLn(E.ClassName);
  end;
  try
    X := IntPower(10, 400);
    WriteLn(FloatToStr(X));
  except
    on E: EOverflow do WriteLn(E.ClassName);
  end;
  try
    WriteLn(Trunc(1E30));
  except
    on E: EInvalidOp do WriteLn(E.ClassName);
  end;
end.
