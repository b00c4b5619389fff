program DateParsing;
uses SysUtils;

procedure Check(const S: string);
var
  D: TDateTime;
begin
  Write('[', S, '] ');
  if TryStrToDate(S, D) then Write(DateToStr(D)) else Write('-');
  Write(' ');
  if TryStrToTime(S, D) then Write(TimeToStr(D)) else Write('-');
  Write(' ');
  if TryStrToDateTime(S, D) then WriteLn(DateTimeToStr(D)) else WriteLn('-');
end;

begin
  Check('05/03/2024');
  Check(' 05/03/2024');
  Check('05/03/2024 ');
  Check('5/3/24');
  Check('31/02/2024');
  Check('05-03-2024');
  Check('2024/03/05');
  Check('05/03/2024 14:07');
  Check('05/03/2024 14:07:09');
  Check('14:07');
  Check('14:07:09 ');
  Check('25:00');
  Check('');
  WriteLn(DateToStr(StrToDateDef('x', EncodeDate(2000, 1, 1))), ' ',
    TimeToStr(StrToTimeDef('x', EncodeTime(1, 2, 3, 0))), ' ',
    DateTimeToStr(StrToDateTimeDef('01/02/2003 04:05:06', 0)));
  try
    StrToDate('30/02/2024');
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
  try
    EncodeDate(2023, 2, 29);
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
  try
    EncodeTime(24, 0, 0, 0);
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
end.
