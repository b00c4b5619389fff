program DateUtilsSpans;
uses SysUtils, DateUtils;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

var
  A, C: TDateTime;
begin
  A := EncodeDateTime(2024, 1, 31, 10, 0, 0, 0);
  WriteLn(DateTimeToStr(IncYear(A)), ' | ', DateTimeToStr(IncYear(EncodeDate(2024, 2, 29), -1)),
    ' | ', DateTimeToStr(IncMonth(A)), ' | ', DateTimeToStr(IncMonth(A, -2)));
  WriteLn(DateTimeToStr(IncWeek(A, 2)), ' | ', DateTimeToStr(IncDay(A, -31)), ' | ',
    DateTimeToStr(IncHour(A, 15)), ' | ', DateTimeToStr(IncMinute(A, -61)), ' | ',
    DateTimeToStr(IncSecond(A, 3600 * 24 + 1)));
  C := IncHour(A, 3);
  WriteLn(HoursBetween(A, C), ' ', HoursBetween(C, A), ' ', MinutesBetween(A, C), ' ',
    SecondsBetween(A, C), ' ', MilliSecondsBetween(A, IncMilliSecond(A, 1500)));
  C := EncodeDateTime(2024, 3, 15, 9, 59, 59, 0);
  WriteLn(DaysBetween(A, C), ' ', WeeksBetween(A, C), ' ', MonthsBetween(A, C), ' ',
    YearsBetween(A, IncYear(A, 3)), ' ', YearsBetween(A, EncodeDate(2025, 1, 30)));
  WriteLn(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2023, 12, 31)), ' ',
    HoursBetween(EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), EncodeDateTime(2024, 1, 1, 23, 59, 59, 999)),
    ' ', FloatToStr(DaySpan(A, IncHour(A, 36))), ' ', FloatToStr(HourSpan(A, IncMinute(A, 90))));
  WriteLn(CompareDate(A, IncHour(A, 1)), ' ', CompareDate(A, IncDay(A)), ' ',
    CompareDate(IncDay(A), A), ' ', CompareDateTime(A, IncHour(A, 1)), ' ',
    CompareDateTime(A, A), ' ', CompareTime(A, IncDay(A)), ' ', CompareTime(IncHour(A, 1), A));
  WriteLn(B(SameDate(A, IncHour(A, 1))), ' ', B(SameDateTime(A, IncSecond(A))), ' ',
    B(SameTime(A, IncDay(A))), ' ', B(IsSameDay(A, IncHour(A, 13))));
  WriteLn(DateTimeToUnix(EncodeDate(2024, 1, 1)), ' ', DateTimeToStr(UnixToDateTime(1700000000)));
end.
