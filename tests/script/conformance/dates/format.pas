program DateFormats;
uses SysUtils;
var
  D: TDateTime;
  Y, M, Dd, H, N, S, Ms: Word;
begin
  D := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  WriteLn(DateToStr(D), ' ', TimeToStr(D), ' ', DateTimeToStr(D));
  WriteLn(FormatDateTime('dddd, d "de" mmmm "de" yyyy', D));
  WriteLn(FormatDateTime('ddd dd/mm/yy hh:nn:ss', D));
  WriteLn(DateTimeToStr(EncodeDate(2024, 12, 31)));
  DecodeDate(D, Y, M, Dd);
  DecodeTime(D, H, N, S, Ms);
  WriteLn(Y, '-', M, '-', Dd, ' ', H, ':', N, ':', S, '.', Ms);
  WriteLn(DayOfWeek(D), ' ', BoolToStr(IsLeapYear(2024), True), ' ', BoolToStr(IsLeapYear(1900), True));
  WriteLn(DateToStr(StrToDate('29/02/2024')), ' ', DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)));
end.
