program Ticks;
uses SysUtils, Math;
var
  T: Cardinal;
  Q, R: Word;
begin
  T := GetTickCount;
  Sleep(30);
  WriteLn(BoolToStr(GetTickCount - T >= 20, True));
  Sleep(0);
  DivMod(47, 5, Q, R);
  WriteLn(Q, ' ', R, ' ', Copy('abcdef', 3), ' ', Copy('abc', 2, 1));
end.
