// expected output worked out by hand
// Dates far outside the years 1 to 9999 fail as the platform's time stamps do: a value that
// is no time stamp at all raises EInvalidOp, a result that leaves the calendar EConvertError.
program DateRange;
uses SysUtils, DateUtils;
var
  D: TDateTime;
begin
  try
    WriteLn(YearOf(1E300));
  except
    on E: EInvalidOp do WriteLn(E.ClassName);
  end;
  try
    D := IncHour(EncodeDate(2024, 1, 1), 9223372036854775807);
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
  try
    D := IncYear(EncodeDate(2024, 1, 1), 9000);
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
  try
    D := IncMonth(EncodeDate(2024, 1, 1), -2147483647);
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
  WriteLn(DateToStr(IncYear(EncodeDate(2024, 2, 29), 7975)));
end.
