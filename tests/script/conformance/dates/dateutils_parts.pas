program DateUtilsParts;
uses SysUtils, DateUtils;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

var
  D: TDateTime;
  Y, M, Dd, H, N, S, Ms: Word;
begin
  D := EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
  WriteLn(YearOf(D), ' ', MonthOf(D), ' ', DayOf(D), ' ', HourOf(D), ' ', MinuteOf(D), ' ',
    SecondOf(D), ' ', MilliSecondOf(D));
  DecodeDateTime(D, Y, M, Dd, H, N, S, Ms);
  WriteLn(Y, '/', M, '/', Dd, ' ', H, ':', N, ':', S, '.', Ms);
  WriteLn(DateTimeToStr(DateOf(D)), ' ', TimeToStr(TimeOf(D)));
  WriteLn(DayOfTheWeek(D), ' ', DayOfWeek(D), ' ', DayOfTheYear(D), ' ', DayOfTheMonth(D), ' ',
    WeekOf(D), ' ', WeekOfTheYear(EncodeDate(2021, 1, 3)), ' ', WeekOf(EncodeDate(2024, 12, 30)));
  WriteLn(DaysInMonth(D), ' ', DaysInAMonth(2023, 2), ' ', DaysInYear(D), ' ', DaysInAYear(1900),
    ' ', B(IsLeapYear(2000)), ' ', B(IsLeapYear(2100)), ' ', B(IsInLeapYear(D)));
  WriteLn(DateTimeToStr(StartOfTheMonth(D)), ' | ', DateTimeToStr(EndOfTheMonth(D)), ' | ',
    FormatDateTime('dd/mm/yyyy hh:nn:ss.zzz', EndOfTheMonth(D)));
  WriteLn(DateTimeToStr(StartOfTheYear(D)), ' | ', DateTimeToStr(EndOfTheYear(D)), ' | ',
    DateTimeToStr(StartOfTheWeek(D)), ' | ', DateTimeToStr(EndOfTheWeek(D)));
  WriteLn(DateTimeToStr(StartOfTheDay(D)), ' | ', DateTimeToStr(EndOfTheDay(D)), ' | ',
    DateTimeToStr(StartOfAMonth(2023, 12)), ' | ', DateTimeToStr(EndOfAMonth(2023, 2)));
  WriteLn(B(IsValidDate(2023, 2, 29)), ' ', B(IsValidDate(2024, 2, 29)), ' ',
    B(IsValidTime(24, 0, 0, 0)), ' ', B(IsValidTime(23, 59, 59, 999)), ' ', B(IsPM(D)));
  try
    EncodeDateTime(2023, 2, 29, 0, 0, 0, 0);
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
end.
