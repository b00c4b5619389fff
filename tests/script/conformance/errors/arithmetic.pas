program ArithmeticErrors;
uses SysUtils, Math;
var
  I, Z: Integer;
  X, Y: Double;
begin
  Z := 0;
  Y := 0;
  try
    I := 10 div Z;
    WriteLn(I);
  except
    on E: EDivByZero do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    I := 10 mod Z;
    WriteLn(I);
  except
    on E: EIntError do WriteLn(E.ClassName, ' (EIntError): ', E.Message);
  end;
  try
    X := 1 / Y;
    WriteLn(FloatToStr(X));
  except
    on E: EZeroDivide do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    X := Y / Y;
    WriteLn(FloatToStr(X));
  except
    on E: EInvalidOp do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    X := Ln(Y);
    WriteLn(FloatToStr(X));
  except
    on E: EMathError do WriteLn(E.ClassName);
  end;
  try
    X := ArcSin(2);
    WriteLn(FloatToStr(X));
  except
    on E: EInvalidOp do WriteLn(E.ClassName);
  end;
  try
    X := Power(0, -1);
    WriteLn(FloatToStr(X));
  except
    on E: EZeroDivide do WriteLn(E.ClassName);
  end;
  try
    I := StrToInt('12 ');
    WriteLn(I);
  except
    on E: EConvertError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    X := StrToFloat('2.5');
    WriteLn(FloatToStr(X));
  except
    on E: EConvertError do WriteLn(E.ClassName, ': ', E.Message);
  end;
end.
