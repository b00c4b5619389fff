program Rounding;
uses SysUtils, Math;

procedure Show(V: Double);
begin
  WriteLn(FloatToStr(V), ': ', FloatToStr(RoundTo(V, -2)), ' ', FloatToStr(RoundTo(V, 0)), ' ',
    FloatToStr(RoundTo(V, 2)), ' | ', FloatToStr(SimpleRoundTo(V)), ' ',
    FloatToStr(SimpleRoundTo(V, 0)), ' ', FloatToStr(SimpleRoundTo(V, 1)));
end;

begin
  Show(1234.567);
  Show(-1234.567);
  Show(2.5);
  Show(3.5);
  Show(-2.5);
  Show(0.125);
  Show(1.005);
  Show(150);
  Show(249.99);
end.
