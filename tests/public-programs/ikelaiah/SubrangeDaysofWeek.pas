// Source: github.com/ikelaiah/free-pascal-snippets, src/Subrange/SubrangeDaysofWeek/SubrangeDaysofWeek.lpr (MIT)
program SubrangeDaysofWeek;

  {$mode objfpc}{$H+}{$J-}

type
  // Define a subrange type for days of the week (1 = Sunday, 7 = Saturday)
  TDayOfWeek = 1..7;

var
  day: TDayOfWeek;

  { Main Block }
begin
  day := 3;  // 3 represents Tuesday
  WriteLn('Day of the week is: ', day);

  WriteLn('Press enter key to quit');
  ReadLn;
end.
